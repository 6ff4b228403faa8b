#include "ProgramIcons.h"

#include "IconPicture.h"
#include "ProgramIconNames.h"
#include "SharpPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ProgramIcons {
namespace {
// Full themes a bare window manager's user may have installed, the most common first.
const QLatin1StringView FullThemes[] = {"Adwaita"_L1,    "breeze"_L1, "Papirus"_L1,
                                        "elementary"_L1, "gnome"_L1,  "Tango"_L1};
const auto Hicolor = "hicolor"_L1;

bool ThemeInstalled(const QString& name, const QStringList& searchPaths)
{
    return std::any_of(searchPaths.begin(), searchPaths.end(), [&](const QString& folder) {
        return QFileInfo::exists(folder + u'/' + name + "/index.theme"_L1);
    });
}

// Where freedesktop icon themes are kept (~/.icons, then the data folders' icons), for platforms that name
// no folders.
QStringList StandardThemeFolders()
{
    QStringList folders;
    const QString home = QDir::homePath() + "/.icons"_L1;
    if (QFileInfo(home).isDir())
        folders << home;
    folders << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s,
                                         QStandardPaths::LocateDirectory);
    return folders;
}

// The folders of unthemed icons, where many programs put their only icon.
QStringList PixmapFolders()
{
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"pixmaps"_s,
                                                    QStandardPaths::LocateDirectory);
    const QString usual = u"/usr/share/pixmaps"_s;
    if (!folders.contains(usual) && QFileInfo(usual).isDir())
        folders << usual;
    return folders;
}

// On a bare window manager Qt's theme is empty or hicolor alone, which holds few icons: take a full theme
// that is installed. A theme the desktop chose is left alone.
void SetUpTheme()
{
    QStringList searchPaths = QIcon::themeSearchPaths();
    const bool noFolders = std::all_of(searchPaths.begin(), searchPaths.end(),
                                       [](const QString& path) { return path.startsWith(u':'); });
    if (noFolders) {
        searchPaths = StandardThemeFolders() + searchPaths;
        QIcon::setThemeSearchPaths(searchPaths);
    }
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == Hicolor) {
        const auto* full =
            std::find_if(std::begin(FullThemes), std::end(FullThemes),
                         [&](QLatin1StringView name) { return ThemeInstalled(name, searchPaths); });
        if (full != std::end(FullThemes))
            QIcon::setThemeName(*full);
        else if (current.isEmpty())
            QIcon::setThemeName(Hicolor); // with no theme at all Qt would not even look in hicolor
    }
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(Hicolor);
    QStringList unthemed = QIcon::fallbackSearchPaths();
    const qsizetype before = unthemed.size();
    for (const QString& folder : PixmapFolders())
        if (!unthemed.contains(folder))
            unthemed << folder;
    if (unthemed.size() != before)
        QIcon::setFallbackSearchPaths(unthemed);
}

// The set-up in force: its serial number, and the theme it left.
quint64 setUpSerial = 0;
quint64 lastSerial = 0;
QString setUpTheme;

// The theme's icon of this name; with `exact`, not one of a shorter name ("a-b" may give "a").
QIcon ThemeIcon(const QString& name, bool exact)
{
    if (!ProgramIconNames::IsThemeName(name))
        return {};
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() || (exact && icon.name() != name))
        return {};
    return icon;
}

// The icon of a name guessed from a command, which most often has none: asked of Qt only when `known` (if
// given) has it.
QIcon GuessedIcon(const QString& name, const InstalledIconNames* known)
{
    if (!known)
        return ThemeIcon(name, true);
    if (!ProgramIconNames::IsThemeName(name) || !known->Has(name))
        return {};
    // Only among the unthemed files: Qt would search every theme folder first to come to the same file.
    if (!known->Themed(name))
        return QIcon(known->Unthemed(name));
    return ThemeIcon(name, true);
}

// A stored icon is always asked of Qt, as the theme has it now: it was found when it was chosen, perhaps
// after this run's look at the theme folders.
QIcon StoredIcon(const QString& stored)
{
    if (stored.startsWith(u'/'))
        return IconPictureFile(stored);
    QIcon icon = ThemeIcon(stored, false);
    // Some entries name a theme icon with a file suffix, which a theme name has not.
    if (icon.isNull() && ProgramIconNames::HasPictureSuffix(stored))
        icon = ThemeIcon(QFileInfo(stored).completeBaseName(), false);
    return icon;
}
} // namespace

quint64 ThemeSetUpInForce()
{
    return setUpSerial != 0 && QIcon::themeName() == setUpTheme ? setUpSerial : 0;
}

quint64 EnsureThemeSetUp()
{
    if (ThemeSetUpInForce() != 0)
        return setUpSerial;
    SetUpTheme();
    setUpTheme = QIcon::themeName();
    setUpSerial = ++lastSerial;
    return setUpSerial;
}

void ForgetThemeSetUp()
{
    setUpSerial = 0;
}

IconFolders CurrentFolders()
{
    return {QIcon::themeSearchPaths(),
            {QIcon::themeName(), QIcon::fallbackThemeName(), Hicolor},
            QIcon::fallbackSearchPaths()};
}

QIcon Resolve(const QString& stored, const QStringList& names, const InstalledIconNames* known)
{
    QIcon icon = stored.isEmpty() ? QIcon() : StoredIcon(stored);
    for (qsizetype i = 0; icon.isNull() && i < names.size(); ++i)
        icon = GuessedIcon(names[i], known);
    return icon.isNull() ? Generic() : icon;
}

QString ChoiceFor(const QString& entryIcon, const QString& command)
{
    if (!entryIcon.isEmpty())
        return entryIcon;
    if (QCoreApplication::instance())
        EnsureThemeSetUp();
    // Asked of Qt directly: the program may have been installed since this run looked at the theme folders.
    for (const QString& name : ProgramIconNames::NamesForCommand(command))
        if (!ThemeIcon(name, true).isNull())
            return name;
    return {};
}

QIcon Generic()
{
    return SharpIcon(u":/pictures/program.png"_s);
}
} // namespace ProgramIcons
