#pragma once

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

// The lock's texts in German, whose words run longer than the English ones, for as long as it lives: a
// translator as a translation file would give it, so that what the windows show is what a German user sees.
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
    static const QHash<QString, QString>& Table()
    {
        static const QHash<QString, QString> german = {
            {QStringLiteral("The screen is locked"), QStringLiteral("Der Bildschirm ist gesperrt")},
            {QStringLiteral("Relock"), QStringLiteral("Erneut sperren")},
            {QStringLiteral("Unlock"), QStringLiteral("Entsperren")},
            {QStringLiteral("change Password"), QStringLiteral("Passwort ändern")},
            {QStringLiteral("Password"), QStringLiteral("Passwort")},
            {QStringLiteral("&Password:"), QStringLiteral("&Passwort:")},
            {QStringLiteral("OK"), QStringLiteral("OK")},
            {QStringLiteral("Cancel"), QStringLiteral("Abbrechen")},
            {QStringLiteral("Change Password"), QStringLiteral("Passwort ändern")},
            {QStringLiteral("&New Password"), QStringLiteral("&Neues Passwort")},
            {QStringLiteral("&Confirm Password"), QStringLiteral("Passwort &bestätigen")},
            {QStringLiteral("Wait 1 second before the next try."),
             QStringLiteral("Warten Sie 1 Sekunde bis zum nächsten Versuch.")},
            {QStringLiteral("Wait %n seconds before the next try."),
             QStringLiteral("Warten Sie %n Sekunden bis zum nächsten Versuch.")},
            {QStringLiteral("Checking the password..."), QStringLiteral("Das Passwort wird geprüft …")},
            {QStringLiteral("Setting the new password..."),
             QStringLiteral("Das neue Passwort wird festgelegt …")},
        };
        return german;
    }
};

// Whether a text drawn in the font fits the room: every word whole within its width (wrapped), or the whole
// line (not wrapped), and every line within its height.
inline bool TextFits(const QString& text, const QFont& font, const QRect& room, bool wrap, const QWidget* on)
{
    const QFontMetrics metrics(font, on);
    QString shown = text;
    shown.remove(QLatin1Char('&')); // an access key's mark is drawn as an underline
    const QStringList pieces = wrap ? shown.split(QLatin1Char(' ')) : QStringList{shown};
    for (const QString& piece : pieces) {
        if (metrics.horizontalAdvance(piece) > room.width())
            return false;
    }
    const int flags = wrap ? int(Qt::TextWordWrap) : 0;
    return metrics.boundingRect(room, flags, shown).height() <= room.height();
}
