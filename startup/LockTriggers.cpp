#include "LockTriggers.h"

#include "AppInfo.h"
#include "CompositorLock.h"
#include "DesktopLock.h"
#include "DesktopLocker.h"
#include "GlobalKey.h"
#include "InputGrab.h"
#include "LockScreen.h"
#include "LoginManager.h"
#include "MessageService.h"
#include "ScreenSaverWatch.h"
#ifdef ORVANE_HAS_WAYLAND_IDLE
#include "WaylandIdleWatch.h"
#endif
#include "Services.h"
#include "SettingsStore.h"

#include <QTimer>

#include <utility>

LockTriggers::LockTriggers() : settings_(LockSettings::Read())
{
    login_ = new LoginManager(this);
    if (login_->Start()) {
        // Queued: the lock runs its own event loop while it waits for the screen, which a D-Bus delivery or
        // an X event filter must not be inside of.
        connect(
            login_, &LoginManager::LockRequested, this,
            [this] {
                // Where Orvane asked the desktop's locker, the request is the locker's, not a second lock.
                if (Lock::AnswersSessionLock())
                    Engage();
            },
            Qt::QueuedConnection);
        connect(login_, &LoginManager::UnlockRequested, this, &Lock::EndBySession, Qt::QueuedConnection);
        connect(login_, &LoginManager::PrepareForSleep, this, &LockTriggers::OnPrepareForSleep,
                Qt::QueuedConnection);
        // A login manager that comes late or again knows of no sleep under way and of no delay of ours.
        connect(
            login_, &LoginManager::ManagerAppeared, this, [this] { OnPrepareForSleep(false); },
            Qt::QueuedConnection);
        // On X11 a session still marked locked when the bar starts was locked by a bar that died, and nothing
        // covers the screens now unless its lock guard still does (and started this bar locked).
        connect(
            login_, &LoginManager::SessionLockedChanged, this,
            [this](bool locked) {
                // A lock on its way (the bar started with --lock) is the one asked for.
                if (!std::exchange(sessionHeard_, true) && locked &&
                    Lock::CurrentRoute() == Lock::Route::X11Cover && !Lock::IsEngaged() &&
                    !Lock::IsEngaging())
                    Engage();
            },
            Qt::QueuedConnection);
        connect(&Lock::LockEvents::Instance(), &Lock::LockEvents::Engaged, login_,
                [this] { login_->SetLockedHint(true); });
        connect(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended, login_,
                [this] { login_->SetLockedHint(false); });
        if (settings_.beforeSleep)
            login_->TakeSleepDelay();
    }
    // A Wayland desktop whose compositor has no lock for programs is locked by its own locker, asked through
    // the login manager; without one the locker says why not.
    Lock::DesktopLock::Instance().SetLocker(new DesktopLocker(*login_, this));
    if (settings_.whenIdle)
        StartIdleWatch();
    if (Lock::CurrentRoute() == Lock::Route::Wayland)
        Lock::CompositorLock::Instance().PrepareSpareSoon();
    else
        Lock::PrepareInputSoon(Lock::PrepareAfterStartMs);
    // Wayland gives programs no keys meant for others: there the compositor's own key bindings run
    // `orvane --lock`.
    if (!settings_.key.isEmpty() && Lock::CurrentRoute() == Lock::Route::X11Cover)
        StartKey();
}

LockTriggers::~LockTriggers() = default;

void LockTriggers::StartIdleWatch()
{
    // A Wayland session's idle time is the compositor's; the X screen saver of XWayland sees none of it.
    if (Lock::CurrentRoute() == Lock::Route::Wayland) {
#ifdef ORVANE_HAS_WAYLAND_IDLE
        constexpr int MsPerMinute = 60 * 1000;
        auto* idle = new WaylandIdleWatch(this);
        connect(idle, &WaylandIdleWatch::Idle, this, &LockTriggers::Engage, Qt::QueuedConnection);
        if (!idle->Start(settings_.idleMinutes * MsPerMinute))
            delete idle;
#endif
        return;
    }
    saver_ = new ScreenSaverWatch(this);
    connect(saver_, &ScreenSaverWatch::Activated, this, &LockTriggers::Engage, Qt::QueuedConnection);
    saver_->Start();
}

void LockTriggers::StartKey()
{
    //: %1 is the setting's name, %2 its section and %3 the settings file
    const QString where =
        tr("Choose another key as %1 in the [%2] section of %3, or leave it empty.")
            .arg(LockSettings::KeyKey, LockSettings::Section, Services::Settings().Location(AppInfo::Title));
    const auto chord = KeyText::Parse(settings_.key);
    if (!chord) {
        //: %1 is the key as the user wrote it, %2 where to choose another
        Tell(tr("%1 cannot lock the screen: it is not a key Orvane knows, or it would take a key that types "
                "text from every program. %2")
                 .arg(settings_.key, where));
        return;
    }
    key_ = new GlobalKey(this);
    connect(key_, &GlobalKey::Pressed, this, &LockTriggers::Engage, Qt::QueuedConnection);
    switch (key_->Grab(*chord)) {
    case GlobalKey::Outcome::Taken:
        //: %1 is the key as the user wrote it, %2 where to choose another
        Tell(tr("%1 cannot lock the screen: another program uses that key. %2").arg(settings_.key, where));
        break;
    case GlobalKey::Outcome::NoKey:
        //: %1 is the key as the user wrote it, %2 where to choose another
        Tell(tr("%1 cannot lock the screen: the keyboard has no such key. %2").arg(settings_.key, where));
        break;
    case GlobalKey::Outcome::Held:
    case GlobalKey::Outcome::NoDisplay:
        break;
    }
}

void LockTriggers::Engage()
{
    // A second request while the lock is on its way is answered by the first.
    if (engaging_)
        return;
    engaging_ = true;
    const QString problem = Lock::Engage();
    engaging_ = false;
    if (sleeping_) {
        // The machine sleeps only now that the screens are covered and the input held, or it is clear that
        // they will not be.
        login_->ReleaseSleepDelay();
        if (!problem.isEmpty())
            sleepProblem_ = problem;
    } else if (!problem.isEmpty()) {
        Tell(problem);
    }
}

void LockTriggers::OnPrepareForSleep(bool start)
{
    if (!settings_.beforeSleep)
        return;
    if (start) {
        sleeping_ = true;
        if (!engaging_)
            Engage();
        return;
    }
    sleeping_ = false;
    login_->TakeSleepDelay();
    if (!sleepProblem_.isEmpty())
        Tell(std::exchange(sleepProblem_, QString()));
}

void LockTriggers::Tell(const QString& text)
{
    QTimer::singleShot(0, this, [this, text] {
        if (telling_)
            return;
        telling_ = true;
        ShowMessage(MessageKind::Warning, text);
        telling_ = false;
    });
}
