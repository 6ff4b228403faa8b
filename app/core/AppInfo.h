#pragma once

#include <QString>

// The program's identity: the store's application name, the bar's caption and every untitled message box's
// title.
namespace AppInfo {
inline const QString Title = QStringLiteral("Orvane");
// Who made it, as the splash says. Names are never translated.
inline const QString Maker = QStringLiteral("Harlowe");
inline const QString SettingsSection = QStringLiteral("Settings");
inline constexpr int VersionMajor = 3;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 4;
} // namespace AppInfo
