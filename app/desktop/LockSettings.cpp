/*
 * Builds the lock settings by asking the user's store first, then the installation's settings, and
 * keeping the struct's own default when neither helps. Flags and minutes are parsed at each level,
 * so an unreadable value falls through to the next one; the key's text is taken as found and only
 * trimmed.
 */
#include "LockSettings.h"

#include "AppInfo.h"
#include "InstallationSettings.h"
#include "Services.h"
#include "SettingsStore.h"

#include <optional>

namespace {
// The first value present wins, without a look at its content, unlike in Flag() and Minutes().
std::optional<QString> Given(const QString& key)
{
    if (auto own = Services::Settings().ReadSetting(AppInfo::Title, LockSettings::Section, key))
        return own;
    return Services::Installation().Value(LockSettings::Section + QLatin1Char('/') + key);
}

std::optional<bool> AsBool(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("1") || word == QLatin1String("yes"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("0") || word == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// The user's value when it reads as a truth value, else the installation's, else the default.
bool Flag(const QString& key, bool fallback)
{
    if (auto own = Services::Settings().ReadSetting(AppInfo::Title, LockSettings::Section, key))
        if (auto value = AsBool(*own))
            return *value;
    // Reached also when the user's value exists but can't be read, such as "maybe".
    if (auto installed = Services::Installation().Value(LockSettings::Section + QLatin1Char('/') + key))
        if (auto value = AsBool(*installed))
            return *value;
    return fallback;
}
std::optional<int> AsMinutes(const QString& text)
{
    // A day at most: longer is no idle lock at all.
    constexpr int LongestMinutes = 24 * 60;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Accepts 1 to 1440. "0", "-5", "1441" and "10m" all count as not given.
    if (!ok || value <= 0 || value > LongestMinutes)
        return std::nullopt;
    return value;
}

// Like Flag(), for a number of minutes.
int Minutes(const QString& key, int fallback)
{
    if (auto own = Services::Settings().ReadSetting(AppInfo::Title, LockSettings::Section, key))
        if (auto value = AsMinutes(*own))
            return *value;
    if (auto installed = Services::Installation().Value(LockSettings::Section + QLatin1Char('/') + key))
        if (auto value = AsMinutes(*installed))
            return *value;
    return fallback;
}
} // namespace

LockSettings LockSettings::Read()
{
    // The member initialisers supply the fallbacks passed below, so the defaults are written only
    // in the header.
    LockSettings settings;
    settings.whenIdle = Flag(WhenIdleKey, settings.whenIdle);
    settings.beforeSleep = Flag(BeforeSleepKey, settings.beforeSleep);
    if (auto key = Given(KeyKey))
        settings.key = key->trimmed();
    settings.idleMinutes = Minutes(IdleMinutesKey, settings.idleMinutes);
    return settings;
}
