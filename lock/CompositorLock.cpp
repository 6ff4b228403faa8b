/*
 * Locks the session through a separate lock process, reached over a SessionLockLink. Engage starts
 * the process, or uses a spare loaded earlier, and runs the event loop until a signal of the link
 * moves the state on from starting. If the process dies while it holds the lock, the state goes to
 * retaking and a new process is started, up to a limit. End leads back to off from either of these
 * states, and is where the held messages are released.
 */
#include "CompositorLock.h"

#include "LockEvents.h"
#include "MessageService.h"
#include "Module1.h"
#include "SessionLockLink.h"
#include "SessionLockMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

namespace Lock {
namespace {
constexpr int WaitPollMs = 10;
// A lock process that dies again and again while taking the session back is not started for ever; one that
// held the lock this long before it died counts as a first death again.
constexpr int MostRetakes = 3;
constexpr int SteadyLockMs = 30000;

// Empty until SetProgram is called; the lock process is then this application's own executable.
QString& Program()
{
    static QString program;
    return program;
}

QString FailureText(const QByteArray& reason)
{
    const auto is = [&reason](std::string_view word) {
        return reason == QByteArrayView(word.data(), qsizetype(word.size()));
    };
    if (is(SessionLockMessages::NoCompositor))
        return QCoreApplication::translate("CompositorLock",
                                           "The screen is not locked: the Wayland compositor could not be "
                                           "reached.");
    if (is(SessionLockMessages::NoOutput))
        return QCoreApplication::translate("CompositorLock",
                                           "The screen is not locked: the Wayland compositor shows no screen "
                                           "to lock.");
    if (is(SessionLockMessages::NoAnswer))
        return QCoreApplication::translate("CompositorLock",
                                           "The screen is not locked: the Wayland compositor did not answer "
                                           "the request to lock the session.");
    return QCoreApplication::translate("CompositorLock",
                                       "The screen is not locked: the Wayland compositor refused to lock the "
                                       "session (another screen lock may hold it).");
}
} // namespace

CompositorLock& CompositorLock::Instance()
{
    return AppSingleton<CompositorLock>();
}

void CompositorLock::SetProgram(const QString& program)
{
    Program() = program;
}

CompositorLock::Outcome CompositorLock::Engage(QString* problem)
{
    if (IsEngaged())
        return Outcome::Locked;
    if (state_ == State::Off) {
        problem_.clear();
        unsupported_ = false;
        retakes_ = 0;
        // Set before StartProcess: a start that fails at once turns it back to off in OnFailed, so
        // the wait below is skipped and the reason is returned straight away.
        state_ = State::Starting;
        StartProcess();
    }
    const QDeadlineTimer deadline(LockPatienceMs);
    while (state_ == State::Starting && !deadline.hasExpired()) {
        // The link's signals arrive in here. Clicks and keys stay queued meanwhile, but timers can
        // run and call Engage again; that call finds the state starting and waits for the same
        // process.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, WaitPollMs);
        QThread::msleep(1);
    }
    if (IsEngaged())
        return Outcome::Locked;
    if (unsupported_)
        return Outcome::Unsupported;
    if (state_ == State::Starting) {
        // Too slow to count: whatever it says later is not a lock the user was told of.
        state_ = State::Off;
        // A late Locked must not reach OnLocked. The link's own deleteLater has the link as
        // receiver, so this leaves it in place.
        if (link_)
            link_->disconnect(this);
        problem_ = FailureText(SessionLockMessages::NoAnswer.data());
    }
    *problem = problem_;
    return Outcome::Failed;
}

void CompositorLock::PrepareSpare()
{
    if (spare_)
        return;
    auto* spare =
        new SessionLockLink(Program().isEmpty() ? QCoreApplication::applicationFilePath() : Program(), this);
    QString problem;
    if (!spare->Start(&problem)) {
        // Started when needed instead, which says why it cannot be.
        delete spare;
        return;
    }
    spare_ = spare;
    connect(spare, &SessionLockLink::Ended, spare, &QObject::deleteLater);
}

void CompositorLock::PrepareSpareSoon()
{
    const int delay = sparesWanted_ ? NextSpareDelayMs : SpareDelayMs;
    sparesWanted_ = true;
    QTimer::singleShot(delay, this, [this] {
        // A lock may have begun during the delay; End asks for the next spare once it is over.
        if (state_ == State::Off)
            PrepareSpare();
    });
}

void CompositorLock::StartProcess()
{
    // A spare already loaded locks sooner; one that died meanwhile is left to its end.
    SessionLockLink* link = spare_;
    spare_ = nullptr;
    if (link && !link->AskToLock())
        link = nullptr;
    if (!link) {
        link = new SessionLockLink(Program().isEmpty() ? QCoreApplication::applicationFilePath() : Program(),
                                   this);
        QString problem;
        if (!link->Start(&problem) || !link->AskToLock()) {
            delete link;
            //: %1 is the system's reason, such as "No such file or directory".
            OnFailed(QCoreApplication::translate("CompositorLock",
                                                 "The screen is not locked: the screen lock's process could "
                                                 "not be started (%1).")
                         .arg(problem));
            return;
        }
        // Only for a new link: a spare got this connection in PrepareSpare.
        connect(link, &SessionLockLink::Ended, link, &QObject::deleteLater);
    }
    link_ = link;
    connect(link, &SessionLockLink::Locked, this, &CompositorLock::OnLocked);
    connect(link, &SessionLockLink::Unlocked, this, &CompositorLock::End);
    connect(link, &SessionLockLink::PasswordChanged, this, [] { Module1::LoadPassword(); });
    connect(link, &SessionLockLink::Unsupported, this, [this] {
        unsupported_ = true;
        OnFailed(QString());
    });
    connect(link, &SessionLockLink::Failed, this,
            [this](const QByteArray& reason) { OnFailed(FailureText(reason)); });
    connect(link, &SessionLockLink::Ended, this, &CompositorLock::OnEnded);
}

void CompositorLock::OnLocked()
{
    const bool retaken = state_ == State::Retaking;
    state_ = State::Locked;
    lockedFor_.start();
    // The messages are still held and Engaged was sent at the first lock; as End comes once for
    // the whole time, neither may be repeated.
    if (retaken)
        return;
    MessageHold::Begin();
    emit LockEvents::Instance().Engaged();
}

void CompositorLock::OnFailed(const QString& problem)
{
    // A refusal ends the retaking at once, even with tries left, and its reason gives way to the
    // message shown there.
    if (state_ == State::Retaking) {
        GiveUpRetaking();
        return;
    }
    if (state_ == State::Starting)
        state_ = State::Off;
    problem_ = problem;
}

void CompositorLock::OnEnded(bool said)
{
    switch (state_) {
    case State::Locked:
    case State::Retaking:
        // Died with the session locked: the compositor holds it; a new lock process takes it back.
        if (said)
            break;
        // Only from the locked state: while retaking, the clock still runs from the last lock, so
        // processes that die before locking could clear the count each time and be started for
        // ever.
        if (state_ == State::Locked && lockedFor_.hasExpired(SteadyLockMs))
            retakes_ = 0;
        state_ = State::Retaking;
        // Deaths in quick succession count 1, 2, 3 and each starts a process; the fourth gives up.
        // After a steady lock the count is 0 again, so that death is the first.
        if (++retakes_ > MostRetakes)
            GiveUpRetaking();
        else
            StartProcess();
        break;
    case State::Starting:
        if (!said)
            OnFailed(FailureText(SessionLockMessages::NoAnswer.data()));
        break;
    case State::Off:
        break;
    }
}

void CompositorLock::GiveUpRetaking()
{
    // Called while the state is still retaking, or End would return at once and leave the messages
    // held.
    End();
    // Seen once the session is open again, which is the first the user can see of the bar.
    QTimer::singleShot(0, this, [] {
        ShowMessage(QCoreApplication::translate(
            "CompositorLock",
            "Orvane's screen lock ended unexpectedly, and the Wayland compositor did not let a new one take "
            "the locked session back. Lock the screen again to be safe."));
    });
}

void CompositorLock::End()
{
    // A second call does nothing, which keeps one MessageHold::End to each Begin.
    if (state_ != State::Locked && state_ != State::Retaking)
        return;
    state_ = State::Off;
    MessageHold::End();
    emit LockEvents::Instance().Ended();
    if (sparesWanted_)
        PrepareSpareSoon();
}
} // namespace Lock
