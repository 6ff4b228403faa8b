#pragma once

#include "AppSingleton.h"

#include <QObject>
#include <QString>

class DesktopLocker;

namespace Lock {
// The lock of a Wayland desktop whose compositor offers programs no session lock (GNOME, KDE Plasma 5,
// weston): the desktop's own locker, asked through the login manager, with the desktop's own lock and
// password. Counted locked only once the session says so (LockedHint); Orvane never says it for the desktop.
class DesktopLock : public QObject {
    Q_OBJECT
public:
    static DesktopLock& Instance();

    // Empty once the desktop has locked the session; otherwise why the screen is not locked, for the user.
    // Input to the bar's windows waits meanwhile.
    QString Engage();
    bool IsEngaged() const;
    // Orvane has asked the desktop's locker this run: the session's lock requests are then the locker's.
    bool WasAsked() const { return asked_; }

private:
    friend DesktopLock& ::AppSingleton<DesktopLock>();
    DesktopLock() = default;

    DesktopLocker* Locker();

    DesktopLocker* locker_ = nullptr;
    bool asked_ = false;
};
} // namespace Lock
