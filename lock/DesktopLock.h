#pragma once

#include "AppSingleton.h"

#include <QObject>
#include <QPointer>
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
    // The locker that asks the login manager, made by whoever holds the login manager; none: no login
    // manager.
    void SetLocker(DesktopLocker* locker);

    // Empty once the desktop has locked the session; otherwise why the screen is not locked, for the user.
    // Input to the bar's windows waits meanwhile.
    QString Engage();
    bool IsEngaged() const;
    // Orvane has asked the desktop's locker this run: the session's lock requests are then the locker's.
    bool WasAsked() const { return asked_; }

private:
    friend DesktopLock& ::AppSingleton<DesktopLock>();
    DesktopLock() = default;

    QPointer<DesktopLocker> locker_;
    bool asked_ = false;
};
} // namespace Lock
