#include "LockTriggers.h"

#include "AppInfo.h"
#include "GlobalKey.h"
#include "LockScreen.h"
#include "LoginManager.h"
#include "MessageService.h"
#include "ScreenSaverWatch.h"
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
        connect(login_, &LoginManager::LockRequested, this, &LockTriggers::Engage, Qt::QueuedConnection);
        connect(login_, &LoginManager::UnlockRequested, this, &Lock::EndBySession, Qt::QueuedConnection);
        connect(login_, &LoginManager::PrepareForSleep, this, &LockTriggers::OnPrepareForSleep,
                Qt::QueuedConnection);
        connect(&Lock::LockEvents::Instance(), &Lock::LockEvents::Engaged, login_,
                [this] { login_->SetLockedHint(true); });
        connect(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended, login_,
                [this] { login_->SetLockedHint(false); });
        if (settings_.beforeSleep)
            login_->TakeSleepDelay();
    }
    if (settings_.whenIdle) {
        saver_ = new ScreenSaverWatch(this);
        connect(saver_, &ScreenSaverWatch::Activated, this, &LockTriggers::Engage, Qt::QueuedConnection);
        saver_->Start();
    }
    if (!settings_.key.isEmpty())
        StartKey();
}

LockTriggers::~LockTriggers() = default;

void LockTriggers::StartKey()
{
    const QString where = QStringLiteral(" Choose another key as ") + LockSettings::KeyKey +
                          QStringLiteral(" in the [") + LockSettings::Section +
                          QStringLiteral("] section of ") + Services::Settings().Location(AppInfo::Title) +
                          QStringLiteral(", or leave it empty.");
    const auto chord = KeyText::Parse(settings_.key);
    if (!chord) {
        Tell(settings_.key +
             QStringLiteral(" cannot lock the screen: it is not a key Orvane knows, or it would "
                            "take a key that types text from every program.") +
             where);
        return;
    }
    key_ = new GlobalKey(this);
    connect(key_, &GlobalKey::Pressed, this, &LockTriggers::Engage, Qt::QueuedConnection);
    switch (key_->Grab(*chord)) {
    case GlobalKey::Outcome::Taken:
        Tell(settings_.key + QStringLiteral(" cannot lock the screen: another program uses that key.") +
             where);
        break;
    case GlobalKey::Outcome::NoKey:
        Tell(settings_.key + QStringLiteral(" cannot lock the screen: the keyboard has no such key.") +
             where);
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
        ShowMessage(text);
        telling_ = false;
    });
}
