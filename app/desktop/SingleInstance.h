#pragma once

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QSocketNotifier;
class QTimer;

// One running copy of the program per user and display. The first copy holds a lock file, which a crash
// leaves stale and the next start takes over, and listens on a Unix-domain socket beside it; a later copy
// asks it through the socket to bring its window back (or to lock the screen), and ends. Two copies would
// each save at close, and the last would undo what the user did in the other. Plain sockets rather than Qt
// Network: the resident bar would otherwise map Qt Network and the Kerberos and proxy libraries it brings,
// for one line each way. Claiming needs no event loop, so a later start hands over before it builds an
// application object. Any local program of the user's may connect, so the running copy trusts no peer: it
// reads a short line and no more, drops a peer that is silent too long, keeps only a few open at once and
// pauses when the process has no descriptors left.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Request {
        Activate, // bring the bar back
        Lock,     // lock the screen, answered once the lock is up or has failed
    };
    enum class Outcome {
        First,        // this is the one copy (or no copy can be detected): go on starting
        HandedOver,   // the running copy took the request: end now
        NotAnswering, // a copy runs but does not answer (hung): end without touching anything
    };

    static constexpr std::chrono::milliseconds ActivateTimeout = std::chrono::seconds(2);
    // The running copy may wait for another program to let go of the keyboard, then for the lock to show.
    static constexpr std::chrono::milliseconds LockTimeout = std::chrono::seconds(10);
    // How long a peer may take to send its request before it is dropped.
    static inline std::chrono::milliseconds PeerDeadline = std::chrono::seconds(2);
    static constexpr int MostPeers = 4;

    // `folder` holds the lock and the socket and belongs to the user alone; an empty one means no folder
    // could be had, and every claim is First. `key` names what copies may run side by side (the display).
    SingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome Claim(Request request = Request::Activate, std::chrono::milliseconds answerTimeout = {});
    // After a lock request was handed over: why the running copy could not lock, or empty when it did.
    QString LockRefusal() const { return lockRefusal_; }

    // Starts answering later starts, once the event loop's application exists and the bar can serve them; a
    // start gate handed over with the environment is let go then.
    void Listen();
    // Answers a later start's lock request: empty when the screen is locked, else why not.
    void SetLockHandler(std::function<QString()> handler) { lockHandler_ = std::move(handler); }

    // A folder of the user's own for the lock and the socket: the session's runtime folder where it is one
    // (owned by the user, closed to others, not a symlink), else one the program makes under the user's cache
    // folder and checks the same way. Empty, with the reason in `problem`, where none can be had.
    static QString UserFolder(QString* problem = nullptr);
    // The display this process shows its windows on.
    static QString DisplayKey();

signals:
    // A later copy asked this one to come forward.
    void ActivationRequested();

private:
    enum class Asked { Answered, NotAnswered, NoOneListening };
    class Peer;

    bool TakeLock();
    void Bind();
    void Accept();
    void PauseAccepting();
    void Read(Peer* peer);
    void Dispatch(Peer* peer, const QByteArray& line);
    void ServeLocks();
    Asked AskRunningCopy(Request request, std::chrono::milliseconds timeout);
    void ReleaseStartGate();

    QString folder_;
    QString socketPath_;
    QLockFile lock_;
    int listening_ = -1;
    QList<Peer*> peers_; // oldest first
    QSocketNotifier* listener_ = nullptr;
    QTimer* acceptPause_ = nullptr;
    std::function<QString()> lockHandler_;
    QString lockRefusal_;
    int startGate_ = -1;
    QList<QPointer<Peer>> waitingLocks_;
    bool servingLocks_ = false;
};
