#pragma once

#include <QString>

// The program's identity: the store's application name, the bar's caption and every untitled message box's
// title.
namespace AppInfo {
inline const QString Title = QStringLiteral("Orvane");
inline const QString SettingsSection = QStringLiteral("Settings");
inline constexpr int VersionMajor = 3;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 4;
} // namespace AppInfo
