/*
 * Lets one copy run per folder and key, and lets later copies ask it to come forward. Claim tries
 * a lock file first: the copy that gets it listens on a local socket, while one that does not
 * sends a request there and waits for the reply. On the listening side, socket notifiers lead from
 * Accept to Answer, which emits ActivationRequested, so that side needs a running event loop.
 * Claim itself blocks its caller until the matter is settled or the time is up.
 */
#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The newline marks the end of a message in both directions; the reading loops stop on it.
constexpr char ActivateRequest[] = "activate\n";
constexpr char ActivateReply[] = "ok\n";
// How long to wait between tries while the running copy is still starting to listen or is ending.
constexpr std::chrono::milliseconds RetryPause(50);
constexpr int Backlog = 8;

bool IsNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

QString BaseName(const QString& key)
{
    QString safe = key;
    for (QChar& c : safe) {
        // Keeps slashes and colons out of the file name: the key ":0" becomes "orvane-_0".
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
    // A name of exactly the array's size is refused too, which leaves room for the final NUL that
    // the zeroed structure supplies.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

int NewSocket()
{
    // Close-on-exec keeps the socket out of programs started later. Non-blocking mode lets the
    // accept loop end when no connection is waiting.
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool Send(int socket, const char* text)
{
    const size_t length = std::strlen(text);
    // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and could end
    // the process. A partial write counts as failure.
    return ::send(socket, text, length, MSG_NOSIGNAL) == ssize_t(length);
}
} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent), folder_(folder),
      socketPath_(QDir(folder).filePath(BaseName(key) + QStringLiteral(".socket"))),
      lock_(QDir(folder).filePath(BaseName(key) + QStringLiteral(".lock")))
{
    // Only a dead owner makes the lock stale; a copy that has run for days still holds it.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The listening socket and the connections not yet answered.
    for (QSocketNotifier* notifier : findChildren<QSocketNotifier*>())
        ::close(int(notifier->socket()));
    // Removed while the lock is still held; after unlocking, the path could already belong to the
    // next copy's socket.
    if (listening_ >= 0)
        QFile::remove(socketPath_);
    if (lock_.isLocked())
        lock_.unlock();
}

QString SingleInstance::UserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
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
        // The dot must come after the colon with digits on both sides of it, so ":0.1" becomes
        // ":0" while "wayland-0" and a dotted host name stay whole.
        if (colon >= 0 && dot > colon && AllDigits(QStringView(value).sliced(colon + 1, dot - colon - 1)) &&
            AllDigits(QStringView(value).sliced(dot + 1)))
            value.truncate(dot);
        return value;
    }
    return QStringLiteral("default");
}

// Does not wait for the lock. It reports success even if listening fails, since the lock alone
// decides who is first.
bool SingleInstance::TakeLock()
{
    if (!lock_.tryLock(0))
        return false;
    Serve();
    return true;
}

SingleInstance::Outcome SingleInstance::Claim(std::chrono::milliseconds answerTimeout)
{
    // Where no lock can be kept at all, running unguarded beats not running.
    if (!QDir().mkpath(folder_))
        return Outcome::First;
    // One deadline covers all the tries, so each request gets just the time that is left.
    const QDeadlineTimer deadline(answerTimeout);
    while (true) {
        if (TakeLock())
            return Outcome::First;
        // An error other than a held lock, such as a folder without write permission, also lets
        // this copy run unguarded.
        if (lock_.error() != QLockFile::LockFailedError)
            return Outcome::First;
        // Another copy holds the lock. It may not listen yet (just started) or any more (ending): try again.
        switch (AskRunningCopy(std::chrono::milliseconds(deadline.remainingTime()))) {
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

SingleInstance::Asked SingleInstance::AskRunningCopy(std::chrono::milliseconds timeout) const
{
    const auto address = Address(socketPath_);
    const int socket = address ? NewSocket() : -1;
    if (socket < 0)
        return Asked::NoOneListening;
    const QDeadlineTimer deadline(timeout);
    Asked asked = Asked::NotAnswered;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        !Send(socket, ActivateRequest)) {
        // No connection or no request sent leads Claim to try again, whereas silence after a sent
        // request ends the claim.
        asked = Asked::NoOneListening;
    } else {
        QByteArray reply;
        while (!reply.contains('\n')) {
            pollfd readable{socket, POLLIN, 0};
            if (::poll(&readable, 1, int(deadline.remainingTime())) <= 0)
                break;
            char buffer[16];
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            // Zero bytes means that the other side closed. An interrupted or not yet ready read
            // goes back to polling.
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                break;
            if (got > 0)
                reply.append(buffer, got);
        }
        if (reply == ActivateReply)
            asked = Asked::Answered;
    }
    ::close(socket);
    return asked;
}

void SingleInstance::Serve()
{
    const auto address = Address(socketPath_);
    const int socket = address ? NewSocket() : -1;
    // A socket left by a copy that crashed would keep the name taken; this copy holds the lock.
    QFile::remove(socketPath_);
    // The order matters: a missing address leaves socket at -1, so the test stops before the
    // address is used. The mode is narrowed to the owner before listen, and until then no
    // connection is accepted.
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket, Backlog) != 0) {
        const char* reason = address ? std::strerror(errno) : "the socket's path is too long";
        qWarning("Orvane: later starts cannot reach this copy: %s", reason);
        if (socket >= 0)
            ::close(socket);
        return;
    }
    // Set on full success alone, which is how the destructor knows that the socket file is this
    // copy's to remove.
    listening_ = socket;
    auto* notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

void SingleInstance::Accept()
{
    int client;
    // Takes every waiting connection, as several may have queued up behind one notification.
    while ((client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
        auto* notifier = new QSocketNotifier(qintptr(client), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, client, notifier] { Answer(client, notifier); });
    }
}

void SingleInstance::Answer(int client, QSocketNotifier* notifier)
{
    // Looked at without taking it, so a request that arrives in pieces is read once it is whole.
    char line[sizeof ActivateRequest];
    const ssize_t got = ::recv(client, line, sizeof line, MSG_PEEK);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    const char* end = got > 0 ? static_cast<const char*>(std::memchr(line, '\n', size_t(got))) : nullptr;
    // "acti" has no newline yet and fits the buffer, so it stays queued for the next notification.
    // Ten bytes without a newline cannot be the request, and the connection is closed unanswered.
    if (got > 0 && !end && got < ssize_t(sizeof line))
        return;
    if (end && QByteArrayView(line, end + 1 - line) == QByteArrayView(ActivateRequest)) {
        // Emitted before the reply, so directly connected slots have finished by the time the
        // other copy reads "ok".
        emit ActivationRequested();
        Send(client, ActivateReply);
    }
    // Watching stops before the descriptor is closed, because its number may be reused at once.
    notifier->setEnabled(false);
    // No longer among the sockets the destructor closes.
    notifier->setParent(nullptr);
    // Deletion is deferred because this runs inside the notifier's own signal.
    notifier->deleteLater();
    ::close(client);
}
