/*
 * Turns the locker's answer, which comes as a signal, into a return value. Engage asks for the
 * lock, then runs the event loop until Locked or Failed arrives, the locker is destroyed or the
 * deadline passes. With no locker set it returns a reason at once.
 */
#include "DesktopLock.h"

#include "DesktopLocker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace Lock {
namespace {
constexpr int WaitPollMs = 10;
// The locker's own patience decides; this only bounds the wait should its answer never come.
constexpr int SpareMs = 1000;
} // namespace

DesktopLock& DesktopLock::Instance()
{
    return AppSingleton<DesktopLock>();
}

void DesktopLock::SetLocker(DesktopLocker* locker)
{
    locker_ = locker;
}

QString DesktopLock::Engage()
{
    asked_ = true;
    if (!locker_)
        return QCoreApplication::translate("DesktopLock",
                                           "The screen is not locked: this desktop offers programs no secure "
                                           "screen lock, and without the login manager its own locker cannot "
                                           "be asked. Lock with the desktop's own lock.");
    if (locker_->IsLocked())
        return {};
    bool answered = false;
    QString problem;
    // Connected before Lock() is called, so that an answer given during that call is not missed.
    const auto locked = connect(locker_, &DesktopLocker::Locked, this, [&answered] { answered = true; });
    const auto failed = connect(locker_, &DesktopLocker::Failed, this, [&](const QString& reason) {
        problem = reason;
        answered = true;
    });
    locker_->Lock();
    const QDeadlineTimer deadline(std::chrono::milliseconds(DesktopLocker::Patience).count() + SpareMs);
    while (!answered && locker_ && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, WaitPollMs);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would keep a core busy.
        QThread::msleep(1);
    }
    // The lambdas write to this call's local variables, so no later answer may reach them after it
    // returns.
    disconnect(locked);
    disconnect(failed);
    if (!answered)
        problem = QCoreApplication::translate(
            "DesktopLock", "The screen is not locked: this desktop offers programs no secure "
                           "screen lock, and its own locker did not answer. Lock with the "
                           "desktop's own lock.");
    return problem;
}

bool DesktopLock::IsEngaged() const
{
    return locker_ && locker_->IsLocked();
}
} // namespace Lock
