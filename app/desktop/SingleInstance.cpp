#include "SingleInstance.h"

#include "OneCopyChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
namespace Channel = OneCopyChannel;
// How long to wait between tries while the running copy is still starting to listen or is ending.
constexpr std::chrono::milliseconds RetryPause(50);
// How long the listener rests when the process is out of descriptors, rather than being woken again at once.
constexpr std::chrono::milliseconds OutOfDescriptorsPause(250);
constexpr int Backlog = 8;

std::optional<sockaddr_un> Address(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool Send(int socket, QByteArrayView line)
{
    const QByteArray text = line.toByteArray() + '\n';
    return ::send(socket, text.constData(), size_t(text.size()), MSG_NOSIGNAL) == ssize_t(text.size());
}

// Why a folder may not hold the lock and the socket, for the user.
QString FolderProblem(const Channel::FolderCheck& check)
{
    switch (check.fault) {
    case Channel::FolderFault::None:
        break;
    case Channel::FolderFault::Unreadable:
        return QString::fromLocal8Bit(std::strerror(check.error));
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    case Channel::FolderFault::SymbolicLink:
        return QCoreApplication::translate("SingleInstance", "it is a symbolic link");
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    case Channel::FolderFault::NotAFolder:
        return QCoreApplication::translate("SingleInstance", "it is not a folder");
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    case Channel::FolderFault::OtherOwner:
        return QCoreApplication::translate("SingleInstance", "it belongs to another user");
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    case Channel::FolderFault::OpenToOthers:
        return QCoreApplication::translate("SingleInstance", "others may use it");
    }
    return {};
}

QString FileName(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The start gate a start handed this copy: held until this copy listens, so that the next start waits for it.
int AdoptStartGate()
{
    const QByteArray text = qgetenv(Channel::StartGateVariable);
    qunsetenv(Channel::StartGateVariable);
    bool number = false;
    const int gate = text.toInt(&number);
    // Kept from the programs this copy starts, which would hold the gate for as long as they run.
    if (!number || gate < 0 || ::fcntl(gate, F_SETFD, FD_CLOEXEC) != 0)
        return -1;
    return gate;
}
} // namespace

// One connection of a later start (or of any local program): what it sent so far, and its deadline.
class SingleInstance::Peer : public QObject {
public:
    Peer(int socket, SingleInstance* owner)
        : owner_(owner), socket_(socket), notifier_(qintptr(socket), QSocketNotifier::Read)
    {
        owner_->peers_.append(this);
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { owner_->Read(this); });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { Drop(); });
        deadline_.start(PeerDeadline);
    }
    ~Peer() override { Close(); }
    // Closes the connection at once and the object once the handler that dropped it has returned; it no
    // longer counts among the peers.
    void Drop()
    {
        Close();
        owner_->peers_.removeOne(this);
        deleteLater();
    }
    // While its request is answered the peer is neither read again nor dropped.
    void Hold()
    {
        busy_ = true;
        notifier_.setEnabled(false);
        deadline_.stop();
    }
    int Socket() const { return socket_; }
    bool Busy() const { return busy_; }
    QByteArray received;

private:
    void Close()
    {
        deadline_.stop();
        notifier_.setEnabled(false);
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
    }

    SingleInstance* owner_;
    int socket_;
    QSocketNotifier notifier_;
    QTimer deadline_;
    bool busy_ = false;
};

SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent), folder_(folder),
      socketPath_(folder.isEmpty() ? QString()
                                   : FileName(Channel::SocketPath(QFile::encodeName(folder).toStdString(),
                                                                  key.toStdString()))),
      lock_(folder.isEmpty() ? QString()
                             : FileName(Channel::LockFilePath(QFile::encodeName(folder).toStdString(),
                                                              key.toStdString()))),
      startGate_(AdoptStartGate())
{
    // Only a dead owner on this machine makes the lock stale: a copy that has run for days still holds it,
    // and one on another machine that shares the folder cannot be checked.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // Deleting a peer closes its socket.
    qDeleteAll(std::exchange(peers_, {}));
    delete listener_;
    if (listening_ >= 0) {
        ::close(listening_);
        QFile::remove(socketPath_);
    }
    if (lock_.isLocked())
        lock_.unlock();
    ReleaseStartGate();
}

void SingleInstance::ReleaseStartGate()
{
    if (startGate_ >= 0)
        ::close(std::exchange(startGate_, -1));
}

QString SingleInstance::UserFolder(QString* problem)
{
    const Channel::UserFolder found = Channel::FindUserFolder();
    if (problem)
        *problem = found.folder.empty()
                       ? FileName(found.refused) + QStringLiteral(": ") + FolderProblem(found.check)
                       : QString();
    return FileName(found.folder);
}

QString SingleInstance::DisplayKey()
{
    return QString::fromStdString(Channel::DisplayKey());
}

bool SingleInstance::TakeLock()
{
    if (!lock_.tryLock(0))
        return false;
    Bind();
    return true;
}

SingleInstance::Outcome SingleInstance::Claim(Request request, std::chrono::milliseconds answerTimeout)
{
    // Where no lock can be kept at all, running unguarded beats not running.
    if (folder_.isEmpty() || !QDir().mkpath(folder_))
        return Outcome::First;
    if (answerTimeout <= std::chrono::milliseconds::zero())
        answerTimeout = request == Request::Lock ? LockTimeout : ActivateTimeout;
    const QDeadlineTimer deadline(answerTimeout);
    while (true) {
        if (TakeLock())
            return Outcome::First;
        if (lock_.error() != QLockFile::LockFailedError)
            return Outcome::First;
        // Another copy holds the lock. It may not listen yet (just started) or any more (ending), or have no
        // room for another peer: try again.
        switch (AskRunningCopy(request, std::chrono::milliseconds(deadline.remainingTime()))) {
        case Asked::Answered:
            return Outcome::HandedOver;
        case Asked::NotAnswered:
            return Outcome::NotAnswering;
        case Asked::NoOneListening:
            break;
        }
        if (deadline.hasExpired())
            return Outcome::NotAnswering;
        QThread::msleep(RetryPause.count());
    }
}

SingleInstance::Asked SingleInstance::AskRunningCopy(Request request, std::chrono::milliseconds timeout)
{
    std::string line;
    const auto answer =
        Channel::Ask(QFile::encodeName(socketPath_).toStdString(),
                     request == Request::Lock ? Channel::LockRequest : Channel::ActivateRequest,
                     int(timeout.count()), &line);
    if (answer == Channel::Answer::NoOneListening)
        return Asked::NoOneListening;
    if (answer == Channel::Answer::NotAnswered)
        return Asked::NotAnswered;
    const std::string_view reply = line;
    const std::string_view notLocked = Channel::NotLockedReply;
    if (request == Request::Activate && reply == Channel::ActivateReply)
        return Asked::Answered;
    if (request == Request::Lock && reply == Channel::LockedReply) {
        lockRefusal_.clear();
        return Asked::Answered;
    }
    if (request == Request::Lock && reply.substr(0, notLocked.size()) == notLocked) {
        lockRefusal_ = QString::fromUtf8(reply.substr(notLocked.size())).trimmed();
        return Asked::Answered;
    }
    return Asked::NotAnswered;
}

void SingleInstance::Bind()
{
    const auto address = Address(socketPath_);
    const int socket = address ? NewSocket() : -1;
    // A socket left by a copy that crashed would keep the name taken; this copy holds the lock.
    QFile::remove(socketPath_);
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket, Backlog) != 0) {
        const char* reason = address ? std::strerror(errno) : "the socket's path is too long";
        qWarning("Orvane: later starts cannot reach this copy: %s", reason);
        if (socket >= 0)
            ::close(socket);
        return;
    }
    listening_ = socket;
}

void SingleInstance::Listen()
{
    if (listening_ < 0 || listener_)
        return;
    listener_ = new QSocketNotifier(qintptr(listening_), QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    acceptPause_ = new QTimer(this);
    acceptPause_->setSingleShot(true);
    connect(acceptPause_, &QTimer::timeout, this, [this] {
        listener_->setEnabled(true);
        Accept();
    });
    // Peers that connected before the event loop ran wait in the backlog.
    Accept();
    // The next start may come in now: it will be answered.
    ReleaseStartGate();
}

void SingleInstance::PauseAccepting()
{
    listener_->setEnabled(false);
    acceptPause_->start(OutOfDescriptorsPause);
}

void SingleInstance::Accept()
{
    while (true) {
        const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseAccepting();
            return;
        }
        // The longest-waiting idle peer makes room: a program that holds connections open cannot keep a later
        // start out.
        if (peers_.size() >= MostPeers) {
            const auto idle = std::find_if(peers_.begin(), peers_.end(), [](Peer* p) { return !p->Busy(); });
            if (idle == peers_.end()) {
                ::close(client);
                continue;
            }
            (*idle)->Drop();
        }
        auto* peer = new Peer(client, this);
        // A later start sends its request with the connection; it may be there already.
        Read(peer);
    }
}

void SingleInstance::Read(Peer* peer)
{
    char buffer[Channel::LongestRequest + 1];
    while (true) {
        const ssize_t got = ::recv(peer->Socket(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            // Closed before its request was whole, or broken.
            peer->Drop();
            return;
        }
        peer->received.append(buffer, got);
        if (const qsizetype end = peer->received.indexOf('\n'); end >= 0) {
            Dispatch(peer, peer->received.left(end));
            return;
        }
        if (peer->received.size() > qsizetype(Channel::LongestRequest)) {
            peer->Drop();
            return;
        }
    }
}

void SingleInstance::Dispatch(Peer* peer, const QByteArray& line)
{
    peer->Hold();
    QPointer<Peer> guard(peer);
    if (line == Channel::ActivateRequest) {
        emit ActivationRequested();
        if (guard)
            Send(peer->Socket(), Channel::ActivateReply);
    } else if (line == Channel::LockRequest) {
        // The lock waits for the screen in an event loop of its own, where the next request may come in: it
        // is answered once the first is, by a lock that is up or has failed, never by one on its way.
        waitingLocks_.append(guard);
        if (servingLocks_)
            return;
        ServeLocks();
        return;
    }
    // One request a connection.
    if (guard)
        peer->Drop();
}

void SingleInstance::ServeLocks()
{
    servingLocks_ = true;
    while (!waitingLocks_.isEmpty()) {
        const QPointer<Peer> peer = waitingLocks_.takeFirst();
        if (!peer)
            continue;
        // Printed by the later start on its error output, so it stays untranslated.
        QString refusal =
            lockHandler_ ? lockHandler_() : QStringLiteral("This copy of Orvane cannot lock the screen.");
        if (!peer)
            continue;
        refusal.replace(u'\n', u' ');
        const QByteArray reply = refusal.isEmpty()
                                     ? QByteArray(Channel::LockedReply)
                                     : QByteArray(Channel::NotLockedReply) + ' ' + refusal.toUtf8();
        Send(peer->Socket(), reply);
        peer->Drop();
    }
    servingLocks_ = false;
}
