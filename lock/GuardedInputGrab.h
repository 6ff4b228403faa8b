#pragma once

#include "InputGrab.h"

#include <QString>

#include <sys/types.h>

namespace Lock {
// The X11 lock's grab held by the lock guard (orvane-lock-guard), a small program of its own, so that the
// lock outlives the bar: the guard takes the keyboard and the pointer, hands their input to the bar's
// windows, and if the bar dies while locked it keeps both, covers the screens and starts the bar again
// locked. Take() finds a guard left by a bar that died, or starts one. Where no guard can be had, the bar's
// own grab serves (the lock holds, but not past a crash of the bar), and that is said once on the error
// output.
class GuardedInputGrab : public InputGrab {
public:
    explicit GuardedInputGrab(InputGrab& fallback);
    ~GuardedInputGrab() override;
    GuardedInputGrab(const GuardedInputGrab&) = delete;
    GuardedInputGrab& operator=(const GuardedInputGrab&) = delete;

    Result Take(QWidget* window) override;
    void Release() override;
    // Starts a guard that waits, holding nothing, for this bar's next lock, so that the lock need not wait
    // for a program to start and reach the display. Nothing where one waits already, a lock is held, or no
    // guard can be had (the lock then says why).
    void StandBy();
    void Prepare() override { StandBy(); }
    void Follow(QWidget* window) override;
    quint32 CoverBelow() const override { return connection_ >= 0 ? cover_ : 0; }

    // Where the guard of this user's display listens; empty where the user has no private folder.
    static QString SocketPath();

private:
    bool Ask(QWidget* window, Result* result, QString* problem);
    int Start(const QByteArray& socket, QString* problem);
    bool GuardAnswers();
    void Close();

    InputGrab& fallback_;
    int connection_ = -1;
    // The connection to a guard standing by, until the lock takes it.
    int standby_ = -1;
    // The guard this bar started, collected once it has ended; a guard left by an earlier bar is not ours.
    pid_t started_ = -1;
    // The guard's cover, as it told it.
    quint32 cover_ = 0;
    bool usingFallback_ = false;
};
} // namespace Lock
