#pragma once

#include <QString>
#include <QStringList>

// The rules from a command line to the icon theme names that may stand for its program. Names only: nothing
// here looks at a theme, so it runs without a window system.
namespace ProgramIconNames {
// The icon theme name for a command's program: the program's file name ("firefox" for
// "firefox --private-window", "gimp" for "/usr/bin/gimp %f"). Wrappers that only change how a program runs
// are looked through ("env A=1 prog" is prog's); "xdg-open <file>" and "gio open <file>" stand for the
// file's type ("application-pdf", "folder"). Empty when the command names no program.
QString NameForCommand(const QString& command);

// Every theme name that may stand for a command, best first: for "xdg-open report.pdf" the file type's
// icon, its generic one ("x-office-document"), then "xdg-open"; for other commands NameForCommand alone.
QStringList NamesForCommand(const QString& command);

// A name a theme can be asked for: no path, nothing that climbs out of a theme folder, no resource.
bool IsThemeName(const QString& name);

// Whether a file name ends in the suffix of a picture format an icon comes in.
bool HasPictureSuffix(const QString& path);
} // namespace ProgramIconNames
