#include "GuardedInputGrab.h"

#include "GuardChannel.h"
#include "LockScreen.h"
#include "ProgramModules.h"
#include "SingleInstance.h"
#include "X11Connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace Lock {
namespace {
// The guard's descriptor for the socket it listens on.
constexpr int GuardListens = 3;
constexpr int Backlog = 4;
// Beyond the patience the guard has for the grabs: its start and one answer.
constexpr int AnswerMarginMs = 3000;
// The guard lets go of everything and ends at once when told the lock has ended.
constexpr int EndPatienceMs = 1000;
constexpr int ReapPollMs = 10;
// The guard's cover shows alone only for the moment between a bar's death and the next bar's lock window. The
// lock's surround carries its picture's edges on, no one colour: black is nearest its dark ground.
constexpr char CoverColour[] = "000000";

bool IsNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

bool SocketAddress(const QByteArray& path, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

int ConnectTo(const QByteArray& path)
{
    sockaddr_un address;
    if (!SocketAddress(path, &address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the guard at the other end of a connection that carries nothing yet is still there.
bool StillOpen(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0)
        return true;
    char byte;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool SendLine(int fd, const QByteArray& line)
{
    const QByteArray text = line + '\n';
    return send(fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL) == text.size();
}

// One line from the guard within the time, without its end; empty on silence, a closed connection or too
// much.
QByteArray ReadLine(int fd, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray received;
    while (received.size() <= GuardChannel::LongestLine) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char chunk[GuardChannel::LongestLine + 1];
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return {};
        received.append(chunk, got);
        if (const qsizetype end = received.indexOf('\n'); end >= 0)
            return received.left(end);
    }
    return {};
}

void SayOnce(const QString& problem)
{
    static bool said = false;
    if (std::exchange(said, true))
        return;
    std::fprintf(stderr, "orvane: the lock will not outlive a crash of the bar: %s\n", qPrintable(problem));
}
} // namespace

InputGrab& DefaultInputGrab()
{
    static GuardedInputGrab grab(OwnInputGrab());
    return grab;
}

GuardedInputGrab::GuardedInputGrab(InputGrab& fallback) : fallback_(fallback) {}

// A lock still held at the program's end stays held by the guard, as after a crash.
GuardedInputGrab::~GuardedInputGrab() = default;

QString GuardedInputGrab::SocketPath()
{
    const QString folder = SingleInstance::UserFolder();
    if (folder.isEmpty())
        return {};
    QString display = SingleInstance::DisplayKey();
    for (QChar& c : display) {
        if (!IsNameCharacter(c))
            c = u'_';
    }
    return QDir(folder).filePath(QStringLiteral("orvane-") + display + QStringLiteral(".guard"));
}

InputGrab::Result GuardedInputGrab::Take(QWidget* window)
{
#ifdef ORVANE_HAS_XCB
    if (!X11::Connection())
        return Result::NotSupported;
    if (usingFallback_)
        return fallback_.Take(window);
    // Asked again every moment while locked: a guard that still answers holds everything.
    if (connection_ >= 0) {
        if (GuardAnswers())
            return Result::Held;
        std::fputs("orvane: the lock guard has ended while the screen is locked; starting another\n", stderr);
        Close();
    }
    Result result = Result::NotSupported;
    QString problem;
    if (Ask(window, &result, &problem))
        return result;
    SayOnce(problem);
    usingFallback_ = true;
    return fallback_.Take(window);
#else
    return fallback_.Take(window);
#endif
}

bool GuardedInputGrab::Ask(QWidget* window, Result* result, QString* problem)
{
    const QByteArray socketPath = QFile::encodeName(SocketPath());
    sockaddr_un address;
    if (!SocketAddress(socketPath, &address)) {
        *problem = QStringLiteral("no private folder for the lock guard's socket");
        return false;
    }
    // A guard standing by for this bar, else one left by a bar that died, which holds the lock still and
    // serves this bar, else a new one.
    int fd = std::exchange(standby_, -1);
    if (fd >= 0 && !StillOpen(fd)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0)
        fd = ConnectTo(socketPath);
    if (fd < 0)
        fd = Start(socketPath, problem);
    if (fd < 0)
        return false;
    const QByteArray request = QByteArray(GuardChannel::Lock) + ' ' + QByteArray::number(GrabPatienceMs) +
                               ' ' + QByteArray::number(quint64(window->winId()));
    const QByteArray answer =
        SendLine(fd, request) ? ReadLine(fd, GrabPatienceMs + AnswerMarginMs) : QByteArray();
    connection_ = fd;
    if (const QList<QByteArray> words = answer.split(' ');
        words.size() == 2 && words[0] == GuardChannel::Held && words[1].toUInt()) {
        cover_ = words[1].toUInt();
        *result = Result::Held;
        return true;
    }
    Close();
    if (answer == GuardChannel::FailedKeyboard || answer == GuardChannel::FailedPointer) {
        *result = answer == GuardChannel::FailedKeyboard ? Result::KeyboardTaken : Result::PointerTaken;
        return true;
    }
    *problem = answer.isEmpty() ? QStringLiteral("the lock guard did not answer")
                                : QStringLiteral("the lock guard answered ") + QString::fromLatin1(answer);
    return false;
}

int GuardedInputGrab::Start(const QByteArray& socketPath, QString* problem)
{
    const QString program =
        FindProgramModule(ProgramModulePaths(QString::fromLatin1(GuardChannel::ProgramName)));
    if (program.isEmpty()) {
        *problem = QStringLiteral("the helper program %1 is missing (looked for as %2)")
                       .arg(QString::fromLatin1(GuardChannel::ProgramName),
                            ProgramModulePaths(QString::fromLatin1(GuardChannel::ProgramName))
                                .join(QStringLiteral(", ")));
        return -1;
    }
    sockaddr_un address;
    SocketAddress(socketPath, &address);
    // No guard answers there: what is left is a dead one's socket.
    struct stat left {};
    if (lstat(socketPath.constData(), &left) == 0 && S_ISSOCK(left.st_mode))
        unlink(socketPath.constData());
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Descriptor 3 would stay close-on-exec through the move to itself.
    if (listener == GuardListens) {
        const int moved = fcntl(listener, F_DUPFD_CLOEXEC, GuardListens + 1);
        close(listener);
        listener = moved;
    }
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, Backlog) != 0) {
        *problem = QStringLiteral("no socket for the lock guard at %1: %2")
                       .arg(QFile::decodeName(socketPath), QString::fromLocal8Bit(std::strerror(errno)));
        if (listener >= 0)
            close(listener);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, listener, GuardListens);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Out of the bar's session and process group: a terminal's hang-up or a kill of the bar's group leaves
    // it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray guard = QFile::encodeName(program);
    const QByteArray bar = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray colour = CoverColour;
    std::vector<char*> arguments{
        const_cast<char*>(guard.constData()), const_cast<char*>(socketPath.constData()),
        const_cast<char*>(bar.constData()), const_cast<char*>(colour.constData()), nullptr};
    pid_t pid = -1;
    const int started =
        posix_spawn(&pid, guard.constData(), &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(listener);
    if (started != 0) {
        unlink(socketPath.constData());
        *problem = QStringLiteral("%1 could not start: %2")
                       .arg(program, QString::fromLocal8Bit(std::strerror(started)));
        return -1;
    }
    started_ = pid;
    // Already listening: the guard took the socket as it was bound.
    const int fd = ConnectTo(socketPath);
    if (fd < 0)
        *problem = QStringLiteral("the lock guard's socket takes no connection");
    return fd;
}

bool GuardedInputGrab::GuardAnswers()
{
    pollfd watched{connection_, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0)
        return true;
    char chunk[GuardChannel::LongestLine];
    // Nothing is expected from the guard now; what comes is read and left, and only its end counts.
    const ssize_t got = recv(connection_, chunk, sizeof chunk, MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
}

void GuardedInputGrab::Follow(QWidget* window)
{
    if (connection_ >= 0 && window)
        SendLine(connection_,
                 QByteArray(GuardChannel::Window) + ' ' + QByteArray::number(quint64(window->winId())));
    else if (usingFallback_)
        fallback_.Follow(window);
}

void GuardedInputGrab::StandBy()
{
#ifdef ORVANE_HAS_XCB
    if (!X11::Connection() || standby_ >= 0 || connection_ >= 0 || usingFallback_)
        return;
    const QByteArray socketPath = QFile::encodeName(SocketPath());
    sockaddr_un address;
    if (!SocketAddress(socketPath, &address))
        return;
    // A guard that answers there already belongs to a lock of a bar that died: this bar's lock will find it.
    if (const int answering = ConnectTo(socketPath); answering >= 0) {
        close(answering);
        return;
    }
    QString problem;
    const int fd = Start(socketPath, &problem);
    if (fd < 0)
        return;
    if (!SendLine(fd, GuardChannel::Standby)) {
        close(fd);
        return;
    }
    standby_ = fd;
#endif
}

void GuardedInputGrab::Release()
{
    if (connection_ >= 0) {
        // Answered by the guard's end, once it has let go of the keyboard and the pointer.
        if (SendLine(connection_, GuardChannel::Unlocked)) {
            while (ReadLine(connection_, EndPatienceMs).size() > 0) {
            }
        }
        Close();
    }
    if (std::exchange(usingFallback_, false))
        fallback_.Release();
}

void GuardedInputGrab::Close()
{
    if (connection_ >= 0)
        close(connection_);
    connection_ = -1;
    if (started_ <= 0)
        return;
    // A guard that has ended is collected; one that holds a lock still goes on, and init collects it.
    const QDeadlineTimer deadline(EndPatienceMs);
    while (waitpid(started_, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired())
            return;
        QThread::msleep(ReapPollMs);
    }
    started_ = -1;
}
} // namespace Lock
