#include "SessionLockLink.h"

#include "SessionLockMessages.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace Lock {
namespace {
// After its output has closed, the process is ending: looked at this often until it has.
constexpr int ReapIntervalMs = 10;
constexpr int ReadChunk = 1024;
} // namespace

SessionLockLink::SessionLockLink(const QString& program, QObject* parent) : QObject(parent), program_(program)
{
    reaper_.setInterval(ReapIntervalMs);
    connect(&reaper_, &QTimer::timeout, this, &SessionLockLink::Reap);
}

SessionLockLink::~SessionLockLink()
{
    // A lock process not yet asked to lock ends when its input closes; one that locks goes on.
    if (request_ >= 0)
        close(request_);
    if (fd_ >= 0)
        close(fd_);
    // Reaped if it has ended; otherwise it goes on, and init reaps it once the bar is gone.
    if (pid_ > 0 && !ended_)
        waitpid(pid_, nullptr, WNOHANG);
}

bool SessionLockLink::Start(QString* problem)
{
    int output[2];
    int input[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (pipe2(input, O_CLOEXEC) != 0) {
        *problem = QString::fromLocal8Bit(std::strerror(errno));
        close(output[0]);
        close(output[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Out of the bar's session and process group: a terminal's hang-up or Ctrl+C meant for the bar leaves it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray program = QFile::encodeName(program_);
    std::vector<char*> arguments{const_cast<char*>(program.constData()),
                                 const_cast<char*>(SessionLockMessages::Option), nullptr};
    const int started =
        posix_spawn(&pid_, program.constData(), &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(output[1]);
    close(input[0]);
    if (started != 0) {
        close(output[0]);
        close(input[1]);
        pid_ = -1;
        *problem = QString::fromLocal8Bit(std::strerror(started));
        return false;
    }
    fd_ = output[0];
    request_ = input[1];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionLockLink::Read);
    return true;
}

bool SessionLockLink::AskToLock()
{
    if (request_ < 0)
        return false;
    const std::string_view line = SessionLockMessages::Lock;
    const std::string request = std::string(line) + '\n';
    // A few bytes into an empty pipe: written at once, or the process is gone.
    const bool sent = write(request_, request.data(), request.size()) == ssize_t(request.size());
    // Nothing more is asked of it: its end of the pipe closing is no news to it.
    close(request_);
    request_ = -1;
    return sent;
}

void SessionLockLink::Read()
{
    char chunk[ReadChunk];
    for (;;) {
        const ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got > 0) {
            pending_.append(chunk, got);
            qsizetype end = 0;
            while ((end = pending_.indexOf('\n')) >= 0) {
                const QByteArray line = pending_.left(end);
                pending_.remove(0, end + 1);
                Handle(line);
            }
            // Our process never says this much without a line's end; what does is not ours to keep.
            if (pending_.size() > SessionLockMessages::LongestLine)
                pending_.clear();
            continue;
        }
        if (got < 0 && (errno == EINTR))
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        // Its end of the pipe closed: it is ending.
        notifier_->setEnabled(false);
        close(fd_);
        fd_ = -1;
        reaper_.start();
        Reap();
        return;
    }
}

void SessionLockLink::Handle(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = (space < 0 ? line : line.first(space)).trimmed();
    const auto is = [&word](std::string_view message) {
        return word == QByteArrayView(message.data(), qsizetype(message.size()));
    };
    if (is(SessionLockMessages::Locked)) {
        emit Locked();
    } else if (is(SessionLockMessages::Unlocked)) {
        said_ = true;
        emit Unlocked();
    } else if (is(SessionLockMessages::PasswordChanged)) {
        emit PasswordChanged();
    } else if (is(SessionLockMessages::Unsupported)) {
        said_ = true;
        emit Unsupported();
    } else if (is(SessionLockMessages::Failed)) {
        said_ = true;
        emit Failed(space < 0 ? QByteArray() : line.mid(space + 1).trimmed());
    }
}

void SessionLockLink::Reap()
{
    if (ended_ || pid_ <= 0)
        return;
    const pid_t reaped = waitpid(pid_, nullptr, WNOHANG);
    if (reaped == 0)
        return;
    reaper_.stop();
    ended_ = true;
    emit Ended(said_);
}
} // namespace Lock
