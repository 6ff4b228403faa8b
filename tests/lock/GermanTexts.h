#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QTranslator>
#include <QWidget>
#include <QXmlStreamReader>

// The lock's texts in the German that ships with the program, whose words run longer than the English ones,
// for as long as it lives, so that what the windows show is what a German user sees.
class GermanTexts : public QTranslator {
public:
    GermanTexts() { QCoreApplication::installTranslator(this); }
    ~GermanTexts() override { QCoreApplication::removeTranslator(this); }
    GermanTexts(const GermanTexts&) = delete;
    GermanTexts& operator=(const GermanTexts&) = delete;

    bool isEmpty() const override { return false; }

    QString translate(const char*, const char* source, const char*, int) const override
    {
        return Of(QString::fromUtf8(source));
    }

    // The German of an English text; empty for a text the table does not hold.
    static QString Of(const QString& english) { return Table().value(english); }
    // Whether a text is one of the German ones.
    static bool IsGerman(const QString& text) { return Table().values().contains(text); }

private:
    // The German translation that ships with the program, read from its source in the tree. A numerus text
    // takes its plural form.
    static const QHash<QString, QString>& Table()
    {
        static const QHash<QString, QString> german =
            Read(QStringLiteral(ORVANE_SOURCE_DIR "/translations/orvane_de.ts"));
        return german;
    }

    static QHash<QString, QString> Read(const QString& path)
    {
        QHash<QString, QString> table;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the German translation %s cannot be read", qPrintable(path));
        QXmlStreamReader xml(&file);
        QString source;
        bool numerus = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("message"))
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if ((xml.name() == QLatin1String("translation") && !numerus) ||
                     xml.name() == QLatin1String("numerusform"))
                table.insert(source, xml.readElementText());
        }
        return table;
    }
};

// Whether a text drawn in the font fits the room: every word whole within its width (wrapped), or the whole
// line (not wrapped), and every line within its height.
inline bool TextFits(const QString& text, const QFont& font, const QRect& room, bool wrap, const QWidget* on)
{
    const QFontMetrics metrics(font, on);
    QString shown = text;
    shown.remove(QLatin1Char('&')); // an access key's mark is drawn as an underline
    QStringList pieces = wrap ? shown.split(QLatin1Char(' ')) : QStringList{shown};
    // A soft hyphen is where a long word may break, shown then as a hyphen at the line's end.
    constexpr QChar SoftHyphen(0x00AD);
    if (wrap) {
        QStringList parts;
        for (const QString& piece : std::as_const(pieces)) {
            const QStringList syllables = piece.split(SoftHyphen);
            for (qsizetype i = 0; i < syllables.size(); ++i)
                parts.append(syllables[i] + (i + 1 < syllables.size() ? QStringLiteral("-") : QString()));
        }
        pieces = parts;
    }
    for (const QString& piece : std::as_const(pieces)) {
        if (metrics.horizontalAdvance(piece) > room.width())
            return false;
    }
    const int flags = wrap ? int(Qt::TextWordWrap) : 0;
    return metrics.boundingRect(room, flags, shown).height() <= room.height();
}
