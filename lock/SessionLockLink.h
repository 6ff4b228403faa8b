#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

class QSocketNotifier;

namespace Lock {
// The bar's end of one lock process (`orvane --session-lock`): starts it and reads what it says. The process
// lives on its own, in a session of its own: the bar's end, by a crash or a close, never ends the lock, so
// nothing here kills it.
class SessionLockLink : public QObject {
    Q_OBJECT
public:
    explicit SessionLockLink(const QString& program, QObject* parent = nullptr);
    ~SessionLockLink() override;
    SessionLockLink(const SessionLockLink&) = delete;
    SessionLockLink& operator=(const SessionLockLink&) = delete;

    // False, with the reason, where the process could not be started. It waits, connected to nothing, until
    // AskToLock(); it ends when the link goes before.
    bool Start(QString* problem);
    // False where the process is gone.
    bool AskToLock();
    pid_t ProcessId() const { return pid_; }

signals:
    void Locked();
    void Unlocked();
    void PasswordChanged();
    void Unsupported();
    // The session was not locked; `reason` is one of the lock process's reason words.
    void Failed(const QByteArray& reason);
    // The process has ended; `said` tells whether it said how first (Unlocked, Unsupported or Failed).
    void Ended(bool said);

private:
    void Read();
    void Handle(const QByteArray& line);
    void Reap();

    QString program_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int request_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
    QTimer reaper_;
    bool said_ = false;
    bool ended_ = false;
};
} // namespace Lock
