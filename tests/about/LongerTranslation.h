#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>

// Stands in for a translation whose texts run longer than the English ones, as German ones do, by `stretch`
// per cent. It knows the texts lupdate finds in the About window's, the browser's and the start-up's sources,
// each under the context lupdate finds it in, and answers only for those, as a translation made from them
// would: a text that lupdate cannot extract, or that is asked for under another context than the one it was
// marked with, stays English. Each text it answers reads as the English one with a word of as many letters as
// it runs longer, after it or (so that an access key comes late) before it.
class LongerTranslation : public QTranslator {
public:
    static constexpr int GermanStretch = 50;
    enum class Added { After, Before };

    explicit LongerTranslation(int stretch = GermanStretch, Added added = Added::After)
        : stretch_(stretch), added_(added)
    {
        QCoreApplication::installTranslator(this);
    }
    ~LongerTranslation() override { QCoreApplication::removeTranslator(this); }

    // Why no text could be extracted; empty when lupdate ran.
    static QString Problem() { return Extracted().problem; }

    // What `english` reads in this translation.
    QString Of(const QString& english) const
    {
        const QString word(std::max(1, int(english.size()) * stretch_ / 100), u'ä');
        return added_ == Added::After ? english + QLatin1Char(' ') + word : word + QLatin1Char(' ') + english;
    }

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        const QString english = QString::fromUtf8(sourceText);
        if (!Extracted().texts.contains(Key(QString::fromUtf8(context), english)))
            return {};
        return Of(english);
    }

private:
    struct Extraction {
        QSet<QString> texts; // Key(context, source)
        QString problem;
    };

    static QString Key(const QString& context, const QString& source)
    {
        return context + QChar(u'\x04') + source;
    }

    static const Extraction& Extracted()
    {
        static const Extraction extraction = Extract();
        return extraction;
    }

    static Extraction Extract()
    {
        constexpr int LupdateWaitMs = 60000;
        const QDir root(QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                                        QStringLiteral("/../..")));
        QString lupdate =
            QDir(QLibraryInfo::path(QLibraryInfo::BinariesPath)).filePath(QStringLiteral("lupdate"));
        if (!QFileInfo(lupdate).isExecutable())
            lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
        if (lupdate.isEmpty())
            return {{}, QStringLiteral("lupdate (Debian package qt6-l10n-tools) is missing")};
        const QTemporaryDir folder;
        const QString ts = folder.filePath(QStringLiteral("extracted.ts"));
        QProcess run;
        run.start(lupdate, {root.filePath(QStringLiteral("about")), root.filePath(QStringLiteral("browser")),
                            root.filePath(QStringLiteral("startup")), QStringLiteral("-locations"),
                            QStringLiteral("none"), QStringLiteral("-ts"), ts});
        if (!run.waitForFinished(LupdateWaitMs) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0)
            return {{},
                    QStringLiteral("lupdate failed: ") + run.errorString() + QLatin1Char(' ') +
                        QString::fromLocal8Bit(run.readAllStandardError())};
        QFile file(ts);
        if (!file.open(QIODevice::ReadOnly))
            return {{}, QStringLiteral("lupdate wrote no ") + ts};
        Extraction extraction;
        QXmlStreamReader xml(&file);
        QString context;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"name")
                context = xml.readElementText();
            else if (xml.name() == u"source")
                extraction.texts.insert(Key(context, xml.readElementText()));
        }
        if (xml.hasError() || extraction.texts.isEmpty())
            extraction.problem =
                QStringLiteral("no texts in lupdate's ") + ts + QLatin1Char(' ') + xml.errorString();
        return extraction;
    }

    int stretch_;
    Added added_;
};

// A control's text as a screen reader or the eye takes it: without the ampersand that marks its access key.
inline QString WithoutAccessKey(const QString& text)
{
    return QString(text).remove(QLatin1Char('&'));
}
