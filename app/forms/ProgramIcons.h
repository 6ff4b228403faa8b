#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

// The icons the user buttons show, from the freedesktop icon theme.
namespace ProgramIcons {
// The icon theme name for a command's program: the program's file name ("firefox" for
// "firefox --private-window", "gimp" for "/usr/bin/gimp %f"). Wrappers that only change how a program runs
// are looked through ("env A=1 prog" is prog's); "xdg-open <file>" and "gio open <file>" stand for the
// file's type ("application-pdf", "folder"). Empty when the command names no program.
QString NameForCommand(const QString& command);

// Every theme name that may stand for a command, best first: for "xdg-open report.pdf" the file type's
// icon, its generic one ("x-office-document"), then "xdg-open"; for other commands NameForCommand alone.
QStringList NamesForCommand(const QString& command);

// What a button stores as its icon when it is added or modified: `entryIcon` (the Icon of the desktop
// entry the command came from) when not empty; else the theme name of the command's program when the
// theme has that icon; else empty (the generic program picture is shown).
QString ChoiceFor(const QString& entryIcon, const QString& command);

// The icon a button shows: `stored` (an icon theme name, or an absolute path of a picture file, as a
// desktop entry's Icon key gives it) when it can be found; else the theme icon named after the command's
// program; else the generic program picture (never a null icon). Each answer is kept for the run, so
// reopening the window looks nothing up again.
QIcon For(const QString& stored, const QString& command);

// The icon For() gave for the same two before, without looking anything up; nothing when it has not been
// asked yet. Lets a window show what is known at once and look up the rest after it is on the screen.
std::optional<QIcon> Known(const QString& stored, const QString& command);

// The generic program picture.
QIcon Generic();

// Drops the kept answers; the next lookup sets the theme up again. For when the icon folders change under
// a running program. A change of QIcon::themeName() is noticed without it.
void Forget();
} // namespace ProgramIcons
