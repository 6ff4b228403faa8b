#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusMessage;

// The login manager on the system bus (org.freedesktop.login1): it says when the machine is about to sleep
// and waits for a program holding a delay inhibitor, it asks the program's session to lock or unlock, and it
// passes a lock asked for by the program on to the desktop's own locker.
class LoginManager : public QObject {
    Q_OBJECT
public:
    enum class SessionSearch { Looking, Found, NotFound };
    // Why the login manager refused to lock the session (a D-Bus error name), told once the reply comes.
    using LockRefused = std::function<void(const QString& error)>;

    explicit LoginManager(QObject* parent = nullptr);
    ~LoginManager() override;

    // Listens to the login manager and looks up this program's session. False where there is no system bus;
    // a bus without a login manager simply never says anything until one comes: whenever the login manager
    // appears on the bus (late at start, or restarted) the session is looked up again and told its
    // LockedHint again, and ManagerAppeared() says so.
    bool Start();

    // Asks for a sleep inhibitor in delay mode: the machine waits with sleeping until ReleaseSleepDelay(), or
    // until the login manager's patience runs out.
    void TakeSleepDelay();
    void ReleaseSleepDelay();
    bool HoldsSleepDelay() const { return sleepDelay_ >= 0; }
    // Tells the session whether its screen is locked.
    void SetLockedHint(bool locked);

    // Whether this program's session is known yet, and whether the login manager knows one.
    SessionSearch Session() const { return search_; }
    // The session's LockedHint as the login manager last told it; empty until it has.
    std::optional<bool> SessionLocked() const { return sessionLocked_; }
    // Asks the login manager to lock this program's session: it tells the session's locker, whoever that is,
    // which says it has locked by setting the session's LockedHint.
    void LockSession(LockRefused refused);

signals:
    // A login manager has come onto the bus after Start(): one that had gone forgot the sleep delay it held.
    void ManagerAppeared();
    // True just before the machine sleeps, false once it has woken.
    void PrepareForSleep(bool start);
    void LockRequested();
    void UnlockRequested();
    // The search for this program's session has ended, found or not.
    void SessionSearchEnded();
    // The session's LockedHint, when the login manager first tells it and whenever it changes.
    void SessionLockedChanged(bool locked);

private slots:
    void OnSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    void WatchManager();
    void OnManagerAppeared();
    void OnManagerGone();
    void Ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered);
    void FindSession();
    void FindSessionByProcess();
    void UseSession(const QString& path);
    void ListenToSession(const QString& path, bool listen);
    void SendLockedHint();
    void EndSearch(SessionSearch result);
    void ReadSessionLocked();
    void TakeSessionLocked(const QVariant& value);

    int sleepDelay_ = -1;
    // Counts requests, so an inhibitor that arrives after its release was asked for is let go at once.
    quint64 delayRequests_ = 0;
    bool delayAsked_ = false;
    QString session_;
    // What the session was last told, told again to a login manager that comes back.
    std::optional<bool> lockedHint_;
    // Readings of the session's LockedHint that failed in a row.
    int unanswered_ = 0;
    SessionSearch search_ = SessionSearch::Looking;
    std::optional<bool> sessionLocked_;
};
