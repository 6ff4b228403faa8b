#pragma once

#include <QString>

// The program's identity: the store's application name, the bar's caption and every untitled message box's
// title. The version is ProgramVersion.h, which CMake writes from project().
namespace AppInfo {
inline const QString Title = QStringLiteral("Orvane");
// Who made it, as the splash says. Names are never translated.
inline const QString Maker = QStringLiteral("Harlowe");
inline const QString SettingsSection = QStringLiteral("Settings");
} // namespace AppInfo
