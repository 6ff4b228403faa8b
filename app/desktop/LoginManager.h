#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;

// The login manager on the system bus (org.freedesktop.login1): it says when the machine is about to sleep
// and waits for a program holding a delay inhibitor, and it asks the program's session to lock or unlock.
class LoginManager : public QObject {
    Q_OBJECT
public:
    explicit LoginManager(QObject* parent = nullptr);
    ~LoginManager() override;

    // Listens to the login manager and looks up this program's session. False where there is no system bus;
    // a bus without a login manager simply never says anything.
    bool Start();

    // Asks for a sleep inhibitor in delay mode: the machine waits with sleeping until ReleaseSleepDelay(), or
    // until the login manager's patience runs out.
    void TakeSleepDelay();
    void ReleaseSleepDelay();
    bool HoldsSleepDelay() const { return sleepDelay_ >= 0; }
    // Tells the session whether its screen is locked.
    void SetLockedHint(bool locked);

signals:
    // True just before the machine sleeps, false once it has woken.
    void PrepareForSleep(bool start);
    void LockRequested();
    void UnlockRequested();

private:
    void Ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered);
    void FindSession();
    void FindSessionByProcess();
    void UseSession(const QString& path);
    void SendLockedHint();

    int sleepDelay_ = -1;
    // Counts requests, so an inhibitor that arrives after its release was asked for is let go at once.
    quint64 delayRequests_ = 0;
    bool delayAsked_ = false;
    QString session_;
    // What the session is told once it is known.
    std::optional<bool> lockedHint_;
};
