#include "SingleInstance.h"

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
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr QByteArrayView ActivateRequest = "activate";
constexpr QByteArrayView LockRequest = "lock";
constexpr QByteArrayView ActivateReply = "ok";
constexpr QByteArrayView LockedReply = "locked";
// Followed by a blank and the reason, on the one line.
constexpr QByteArrayView NotLockedReply = "not-locked";
// The longest line either side sends but a reason; a peer that sends more is not one of ours.
constexpr qsizetype LongestRequest = 16;
constexpr qsizetype LongestReply = 1024;
// How long to wait between tries while the running copy is still starting to listen or is ending.
constexpr std::chrono::milliseconds RetryPause(50);
// How long the listener rests when the process is out of descriptors, rather than being woken again at once.
constexpr std::chrono::milliseconds OutOfDescriptorsPause(250);
constexpr int Backlog = 8;
constexpr mode_t PrivateFolder = S_IRWXU;

bool IsNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

QString BaseName(const QString& key)
{
    QString safe = key;
    for (QChar& c : safe) {
        if (!IsNameCharacter(c))
            c = u'_';
    }
    return QStringLiteral("orvane-") + safe;
}

bool AllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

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

// Why a folder may not hold the lock and the socket: it must be a real folder of the user's, closed to
// others.
QString FolderProblem(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    if (S_ISLNK(info.st_mode))
        return QCoreApplication::translate("SingleInstance", "it is a symbolic link");
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    if (!S_ISDIR(info.st_mode))
        return QCoreApplication::translate("SingleInstance", "it is not a folder");
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    if (info.st_uid != ::geteuid())
        return QCoreApplication::translate("SingleInstance", "it belongs to another user");
    //: Follows the path of a folder that cannot hold the lock that keeps the program from running twice.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QCoreApplication::translate("SingleInstance", "others may use it");
    return {};
}

// The program's own folder under the user's cache folder, made private if it is not there yet.
QString MadePrivateFolder(QString* problem)
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/orvane");
    QDir().mkpath(cache);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), PrivateFolder) != 0 && errno != EEXIST) {
        *problem = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (const QString why = FolderProblem(path); !why.isEmpty()) {
        *problem = folder + QStringLiteral(": ") + why;
        return {};
    }
    return folder;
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
                                   : QDir(folder).filePath(BaseName(key) + QStringLiteral(".socket"))),
      lock_(folder.isEmpty() ? QString() : QDir(folder).filePath(BaseName(key) + QStringLiteral(".lock")))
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
}

QString SingleInstance::UserFolder(QString* problem)
{
    QString unused;
    QString& why = problem ? *problem : unused;
    why.clear();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && FolderProblem(QFile::encodeName(runtime)).isEmpty())
        return runtime;
    return MadePrivateFolder(&why);
}

QString SingleInstance::DisplayKey()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // ":0" and ":0.0" are the same display, whose screens one bar serves.
        const qsizetype colon = value.lastIndexOf(u':');
        const qsizetype dot = value.lastIndexOf(u'.');
        if (colon >= 0 && dot > colon && AllDigits(QStringView(value).sliced(colon + 1, dot - colon - 1)) &&
            AllDigits(QStringView(value).sliced(dot + 1)))
            value.truncate(dot);
        return value;
    }
    return QStringLiteral("default");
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
    const auto address = Address(socketPath_);
    const int socket = address ? NewSocket() : -1;
    if (socket < 0)
        return Asked::NoOneListening;
    const QDeadlineTimer deadline(timeout);
    Asked asked = Asked::NotAnswered;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        !Send(socket, request == Request::Lock ? LockRequest : ActivateRequest)) {
        asked = Asked::NoOneListening;
    } else {
        QByteArray reply;
        while (!reply.contains('\n') && reply.size() <= LongestReply) {
            pollfd readable{socket, POLLIN, 0};
            const int ready = ::poll(&readable, 1, int(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char buffer[256];
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                break;
            if (got > 0)
                reply.append(buffer, got);
        }
        const qsizetype end = reply.indexOf('\n');
        const QByteArray line = end >= 0 ? reply.left(end) : QByteArray();
        if (request == Request::Activate && line == ActivateReply) {
            asked = Asked::Answered;
        } else if (request == Request::Lock && line == LockedReply) {
            lockRefusal_.clear();
            asked = Asked::Answered;
        } else if (request == Request::Lock && line.startsWith(NotLockedReply)) {
            lockRefusal_ = QString::fromUtf8(line.sliced(NotLockedReply.size()).trimmed());
            asked = Asked::Answered;
        }
    }
    ::close(socket);
    return asked;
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
    char buffer[LongestRequest + 1];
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
        if (peer->received.size() > LongestRequest) {
            peer->Drop();
            return;
        }
    }
}

void SingleInstance::Dispatch(Peer* peer, const QByteArray& line)
{
    peer->Hold();
    QPointer<Peer> guard(peer);
    if (line == ActivateRequest) {
        emit ActivationRequested();
        if (guard)
            Send(peer->Socket(), ActivateReply);
    } else if (line == LockRequest) {
        // Printed by the later start on its error output, so it stays untranslated.
        QString refusal =
            lockHandler_ ? lockHandler_() : QStringLiteral("This copy of Orvane cannot lock the screen.");
        if (guard) {
            refusal.replace(u'\n', u' ');
            const QByteArray reply = refusal.isEmpty()
                                         ? LockedReply.toByteArray()
                                         : QByteArray(NotLockedReply.toByteArray() + ' ' + refusal.toUtf8());
            Send(peer->Socket(), reply);
        }
    }
    // One request a connection.
    if (guard)
        peer->Drop();
}
