#pragma once

#include <QIcon>
#include <QString>

#include <optional>

// The icons "User ToolBar" shows, kept for the run: reopening the window looks nothing up again. The lookup
// itself is ProgramIcons::Resolve, spared by one read of the installed icon names.
namespace ShownIcons {
// The icon a button with this stored icon and command shows (ProgramIcons::Resolve), kept for the run. The
// theme is set up first when it has not been or has changed since.
QIcon For(const QString& stored, const QString& command);

// The icon For() gave for the same two before, without looking anything up; nothing when it has not been
// asked yet. Lets the window show what is known at once and look up the rest after it is on the screen.
std::optional<QIcon> Known(const QString& stored, const QString& command);

// Drops the kept answers; the next lookup sets the theme up again. For when the icon folders change under
// a running program. A change of QIcon::themeName() is noticed without it.
void Forget();
} // namespace ShownIcons
