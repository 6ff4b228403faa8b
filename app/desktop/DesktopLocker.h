#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class LoginManager;

// Hands the screen lock to the desktop's own locker, for sessions where the program cannot hold the screen
// itself: asks the login manager to lock this program's session and counts it locked only once the session's
// LockedHint says so. The desktop's locker sets that hint, never this class.
class DesktopLocker : public QObject {
    Q_OBJECT
public:
    // How long the desktop's locker has to say it has locked. Its lock is up well within a second where it
    // answers at all; beyond a few seconds the user would take the silence for a lock.
    static constexpr std::chrono::milliseconds Patience{5000};

    explicit DesktopLocker(LoginManager& login, QObject* parent = nullptr);

    // Asks for the lock and then tells Locked() or Failed(), once. A call while one waits is answered by it.
    void Lock();
    // Whether the lock this class was told of is still up: false once the desktop has unlocked the session.
    bool IsLocked() const { return state_ == State::Locked; }

signals:
    void Locked();
    // Why the screen is not locked, in words for the user.
    void Failed(const QString& reason);
    // The desktop has unlocked the session after Locked().
    void Unlocked();

private:
    enum class State { Idle, Waiting, Locked };

    static QString NoSessionReason();
    void GoOn();
    void OnSessionLocked(bool locked);
    void Succeed();
    void Fail(const QString& reason);
    void GiveUp();

    LoginManager& login_;
    QTimer patience_;
    State state_ = State::Idle;
    // Counts the waits, so a refusal of an earlier one never ends a later one.
    quint64 wait_ = 0;
    bool asked_ = false;
};
