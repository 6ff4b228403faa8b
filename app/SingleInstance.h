#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QSocketNotifier;

// One running copy of the program per user and display. The first copy holds a lock file, which a crash
// leaves stale and the next start takes over, and listens on a Unix-domain socket beside it; a later copy
// asks it through the socket to bring its window back, and ends. Two copies would each save at close, and the
// last would undo what the user did in the other.
// Plain sockets rather than Qt Network: the resident bar would otherwise map Qt Network and the Kerberos and
// proxy libraries it brings, for one line each way.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,        // this is the one copy: go on starting
        HandedOver,   // the running copy was asked to come forward: end now
        NotAnswering, // a copy runs but does not answer (hung): end without touching anything
    };

    // `folder` holds the lock and the socket and belongs to the user; `key` names what copies may run side by
    // side (the display).
    SingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome Claim(std::chrono::milliseconds answerTimeout = std::chrono::seconds(2));

    // The user's runtime folder, and the display this process shows its windows on.
    static QString UserFolder();
    static QString DisplayKey();

signals:
    // A later copy asked this one to come forward.
    void ActivationRequested();

private:
    enum class Asked { Answered, NotAnswered, NoOneListening };

    bool TakeLock();
    void Serve();
    void Accept();
    void Answer(int client, QSocketNotifier* notifier);
    Asked AskRunningCopy(std::chrono::milliseconds timeout) const;

    QString folder_;
    QString socketPath_;
    QLockFile lock_;
    int listening_ = -1;
};
