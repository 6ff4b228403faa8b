#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// The files are named orvane_<language>.qm.
constexpr char FilePrefix[] = "orvane";

bool LoadInto(QCoreApplication& application, const QLocale& locale, const QString& name,
              const QString& folder)
{
    // Owned by the application, so it lives exactly as long as the texts it translates.
    auto* translator = new QTranslator(&application);
    if (translator->load(locale, name, QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}
} // namespace

namespace Translations {
QString Folder()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(QStringLiteral("translations"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(programDir.filePath(QStringLiteral("../share/orvane/translations")));
}

void Install(QCoreApplication& application)
{
    // The system locale reads LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG.
    const QLocale locale;
    // Only where the program speaks the language are Qt's own buttons ("OK", "Cancel") translated too, so a
    // dialog never mixes two languages.
    if (LoadInto(application, locale, QLatin1String(FilePrefix), Folder()))
        LoadInto(application, locale, QStringLiteral("qtbase"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool InstallLanguage(QCoreApplication& application, const QString& language)
{
    return LoadInto(application, QLocale(language), QLatin1String(FilePrefix), Folder());
}
} // namespace Translations
