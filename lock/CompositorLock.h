#pragma once

#include "AppSingleton.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Lock {
class SessionLockLink;

// The session locked through the compositor, from the bar's side: starts the lock process, waits until the
// compositor has locked, and counts the session locked until the process says the user unlocked it. Should
// the process die while the session is locked, the compositor keeps it locked and a new lock process is
// started to take it back.
class CompositorLock : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Locked,
        Failed,      // not locked; the reason says why, for the user
        Unsupported, // the compositor offers no session lock
    };

    // How long the lock process may take to say that the compositor locked: it gives the compositor 5 s, and
    // starting it comes on top.
    static inline int LockPatienceMs = 8000;
    // The spare lock process is started this long after the bar, off its start-up's way, and this long after
    // each lock.
    static inline int SpareDelayMs = 3000;
    static inline int NextSpareDelayMs = 1000;

    static CompositorLock& Instance();
    // The program started with the lock process's option; the running program where empty.
    static void SetProgram(const QString& program);

    // Starts a lock process ahead of need, soon, so that the next lock does not wait for it to load: it waits
    // for the word to lock, and ends with the bar. Again after each lock.
    void PrepareSpareSoon();

    // Returns once the compositor has locked the session, or it is clear that it will not. Input to the bar's
    // windows waits meanwhile.
    Outcome Engage(QString* problem);
    bool IsEngaged() const { return state_ == State::Locked || state_ == State::Retaking; }

private:
    friend CompositorLock& ::AppSingleton<CompositorLock>();
    CompositorLock() = default;

    enum class State { Off, Starting, Locked, Retaking };
    void PrepareSpare();
    void StartProcess();
    void OnLocked();
    void OnEnded(bool said);
    void OnFailed(const QString& problem);
    void GiveUpRetaking();
    void End();

    State state_ = State::Off;
    QPointer<SessionLockLink> link_;
    QPointer<SessionLockLink> spare_;
    QString problem_;
    bool unsupported_ = false;
    bool sparesWanted_ = false;
    int retakes_ = 0;
    QElapsedTimer lockedFor_;
};
} // namespace Lock
