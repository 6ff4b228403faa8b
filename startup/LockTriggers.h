#pragma once

#include "LockSettings.h"

#include <QObject>
#include <QString>

class GlobalKey;
class LoginManager;
class ScreenSaverWatch;

// Whatever asks for the lock besides the bar: the X screen saver, the machine going to sleep, the session's
// Lock and Unlock, a session found locked at the start, and a key grabbed on the desktop. Each goes through
// Lock::Engage(); what the system lacks is skipped without a word.
class LockTriggers : public QObject {
    Q_OBJECT
public:
    LockTriggers();
    ~LockTriggers() override;

private:
    void StartIdleWatch();
    void StartKey();
    void Engage();
    void OnPrepareForSleep(bool start);
    // Shows the text once the event loop runs, never two at a time.
    void Tell(const QString& text);

    LockSettings settings_;
    LoginManager* login_ = nullptr;
    ScreenSaverWatch* saver_ = nullptr;
    GlobalKey* key_ = nullptr;
    bool engaging_ = false;
    // Between PrepareForSleep(true) and (false).
    bool sleeping_ = false;
    // Why the lock failed before the machine slept, told once it has woken.
    QString sleepProblem_;
    bool telling_ = false;
    // The session's LockedHint has been heard once: only the first answer, at the start, can lock.
    bool sessionHeard_ = false;
};
