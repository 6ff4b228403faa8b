#pragma once

#include <QString>

// When the lock comes by itself: the [Lock] section of the installation settings, each key overridden by the
// same key in the [Lock] section of the user's own store.
struct LockSettings {
    static inline const QString Section = QStringLiteral("Lock");
    static inline const QString WhenIdleKey = QStringLiteral("WhenIdle");
    static inline const QString BeforeSleepKey = QStringLiteral("BeforeSleep");
    static inline const QString KeyKey = QStringLiteral("Key");
    static inline const QString IdleMinutesKey = QStringLiteral("IdleMinutes");
    static inline const QString DefaultKey = QStringLiteral("Meta+L");

    // When the X screen saver comes on, or in a Wayland session after idleMinutes without input.
    bool whenIdle = true;
    int idleMinutes = 10;
    // Before the machine sleeps.
    bool beforeSleep = true;
    // The key that locks from anywhere on the desktop, as text ("Meta+L"); empty: none.
    QString key = DefaultKey;

    // Read through the installed services. A value that is neither true nor false counts as not given.
    static LockSettings Read();
};
