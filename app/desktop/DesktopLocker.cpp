#include "DesktopLocker.h"

#include "LoginManager.h"

#include <QPointer>

DesktopLocker::DesktopLocker(LoginManager& login, QObject* parent) : QObject(parent), login_(login)
{
    patience_.setSingleShot(true);
    // A coarse timer may end up to a twentieth early.
    patience_.setTimerType(Qt::PreciseTimer);
    patience_.setInterval(Patience);
    connect(&patience_, &QTimer::timeout, this, &DesktopLocker::GiveUp);
    connect(&login_, &LoginManager::SessionSearchEnded, this, &DesktopLocker::GoOn);
    connect(&login_, &LoginManager::SessionLockedChanged, this, &DesktopLocker::OnSessionLocked);
}

QString DesktopLocker::NoSessionReason()
{
    //: Told by the lock button and by --lock where the session cannot be locked through the login manager.
    return tr("The screen is not locked: this desktop offers programs no secure screen lock, and no login "
              "manager knows this session, so its own locker cannot be asked. Lock with the desktop's own "
              "lock.");
}

void DesktopLocker::Lock()
{
    if (state_ == State::Waiting)
        return;
    state_ = State::Waiting;
    asked_ = false;
    ++wait_;
    patience_.start();
    // Never answered inside the call: whoever asked connects and returns first.
    QMetaObject::invokeMethod(this, &DesktopLocker::GoOn, Qt::QueuedConnection);
}

void DesktopLocker::GoOn()
{
    if (state_ != State::Waiting)
        return;
    switch (login_.Session()) {
    case LoginManager::SessionSearch::Looking:
        return; // the search's end comes here again
    case LoginManager::SessionSearch::NotFound:
        Fail(NoSessionReason());
        return;
    case LoginManager::SessionSearch::Found:
        break;
    }
    if (login_.SessionLocked() == true) {
        Succeed();
        return;
    }
    if (asked_)
        return;
    asked_ = true;
    // The refusal may come long after this object has gone.
    login_.LockSession([self = QPointer(this), wait = wait_](const QString&) {
        if (!self || wait != self->wait_ || self->state_ != State::Waiting)
            return;
        //: Told by the lock button and by --lock where the login manager refuses to lock the session.
        self->Fail(tr("The screen is not locked: this desktop offers programs no secure screen lock, and the "
                      "login manager refused to lock this session. Lock with the desktop's own lock."));
    });
}

void DesktopLocker::OnSessionLocked(bool locked)
{
    if (state_ == State::Waiting && locked) {
        Succeed();
    } else if (state_ == State::Locked && !locked) {
        state_ = State::Idle;
        emit Unlocked();
    }
}

void DesktopLocker::GiveUp()
{
    if (login_.Session() != LoginManager::SessionSearch::Found) {
        // Still searching after all this time: the login manager does not answer.
        Fail(NoSessionReason());
        return;
    }
    //: Told by the lock button and by --lock where the desktop's locker does not say it has locked in time.
    Fail(
        tr("The screen is not locked: this desktop offers programs no secure screen lock, and its own locker "
           "did not answer. Lock with the desktop's own lock."));
}

void DesktopLocker::Succeed()
{
    patience_.stop();
    state_ = State::Locked;
    emit Locked();
}

void DesktopLocker::Fail(const QString& reason)
{
    patience_.stop();
    state_ = State::Idle;
    emit Failed(reason);
}
