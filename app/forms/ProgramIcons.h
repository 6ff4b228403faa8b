#pragma once

#include "InstalledIconNames.h"

#include <QIcon>
#include <QString>
#include <QStringList>

// The icons the user buttons show, from the freedesktop icon theme: the theme set up for a bare window
// manager, and the lookup of a button's icon. The names a command may go by are ProgramIconNames'; keeping
// answers for the run is the window's.
namespace ProgramIcons {
// Sets the theme up when it has not been, or QIcon::themeName() changed since: on a bare window manager Qt's
// theme is empty or hicolor alone, which holds few icons, so a full theme that is installed is taken; a theme
// the desktop chose is left alone. Gives the set-up's serial number, which changes with each set-up.
quint64 EnsureThemeSetUp();
// The serial number of the set-up in force; 0 when the theme is not set up, or changed since.
quint64 ThemeSetUpInForce();
// The next EnsureThemeSetUp() sets the theme up again, for when the icon folders change under a running
// program.
void ForgetThemeSetUp();

// Where the set-up theme's icons are looked for.
IconFolders CurrentFolders();

// The icon a button shows: `stored` (an icon theme name, or an absolute path of a picture file, as a
// desktop entry's Icon key gives it) when it can be found; else the first of `names` (guessed from its
// command) that the theme has; else the generic program picture (never a null icon). `known`, when given,
// spares asking the theme for guessed names it does not hold.
QIcon Resolve(const QString& stored, const QStringList& names, const InstalledIconNames* known);

// What a button stores as its icon when it is added or modified: `entryIcon` (the Icon of the desktop
// entry the command came from) when not empty; else the theme name of the command's program when the
// theme has that icon; else empty (the generic program picture is shown).
QString ChoiceFor(const QString& entryIcon, const QString& command);

// The generic program picture.
QIcon Generic();
} // namespace ProgramIcons
