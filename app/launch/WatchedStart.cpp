#include "WatchedStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#endif

#ifdef Q_OS_WIN
StartOutcome StartWatched(const ProgramCall& call, const QString& workingFolder, int windowStyle,
                          EarlyFailureHandler)
{
    QProcess process;
    process.setProgram(call.program);
    process.setArguments(call.arguments);
    process.setWorkingDirectory(workingFolder);
    process.setCreateProcessArgumentsModifier([windowStyle](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow =
            windowStyle == WindowStyle::MaximizedFocus ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    });
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return {std::nullopt, process.errorString()};
    return {pid, {}};
}
#else
namespace {
// What the watcher tells this program once: whether the program ended within the watch period, its exit code
// and the start of its error output.
struct Report {
    int ended;
    int exitCode;
    int errorLength;
    char error[1024];
};

// Reads the watcher's report, then waits for the watcher's end to collect it.
class WatcherReader : public QObject {
public:
    WatcherReader(pid_t watcher, int fd, EarlyFailureHandler onEarlyFailure)
        : QObject(QCoreApplication::instance()), watcher_(watcher), fd_(fd),
          onEarlyFailure_(std::move(onEarlyFailure)), notifier_(fd, QSocketNotifier::Read, this)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    }
    ~WatcherReader() override
    {
        // This program ends first: the watcher goes on on its own.
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    void Read()
    {
        const ssize_t got =
            ::read(fd_, reinterpret_cast<char*>(&report_) + received_, sizeof report_ - size_t(received_));
        if (got > 0) {
            received_ += got;
            if (received_ == ssize_t(sizeof report_) && report_.ended && report_.exitCode != 0 &&
                onEarlyFailure_) {
                const QString error = QString::fromLocal8Bit(report_.error, report_.errorLength);
                onEarlyFailure_(report_.exitCode, error.section(QLatin1Char('\n'), 0, 0).trimmed());
            }
            return;
        }
        if (got < 0 && errno == EINTR)
            return;
        // The watcher has ended: its end closed the pipe.
        notifier_.setEnabled(false);
        ::close(fd_);
        fd_ = -1;
        int status = 0;
        while (::waitpid(watcher_, &status, 0) < 0 && errno == EINTR) {
        }
        deleteLater();
    }

    pid_t watcher_;
    int fd_;
    EarlyFailureHandler onEarlyFailure_;
    QSocketNotifier notifier_;
    Report report_{};
    ssize_t received_ = 0;
};

long long NowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void WriteAll(int fd, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, at, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        at += done;
        size -= size_t(done);
    }
}

// Copies what is readable now from the program's error output to this process's, keeping the first part in
// the report. Returns false at the end of the output.
bool Pass(int from, Report& report)
{
    char chunk[4096];
    const ssize_t got = ::read(from, chunk, sizeof chunk);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    WriteAll(STDERR_FILENO, chunk, size_t(got));
    const size_t room = sizeof report.error - size_t(report.errorLength);
    const size_t keep = size_t(got) < room ? size_t(got) : room;
    std::memcpy(report.error + report.errorLength, chunk, keep);
    report.errorLength += int(keep);
    return true;
}

// The watcher, in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void Watch(const char* program, char* const* argv, const char* folder, int errorRead,
                        int errorWrite, int execWrite, int reportWrite)
{
    ::setsid();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // The program: default signal handling, its error output into the pipe, then the program itself.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(errorWrite, STDERR_FILENO);
        if (folder && ::chdir(folder) != 0) {
            const int error = errno;
            WriteAll(execWrite, &error, sizeof error);
            ::_exit(127);
        }
        ::execv(program, argv);
        const int error = errno;
        WriteAll(execWrite, &error, sizeof error);
        ::_exit(127);
    }
    ::close(errorWrite);
    ::close(execWrite);
    const pid_t sent = child;
    WriteAll(reportWrite, &sent, sizeof sent);
    if (child < 0)
        ::_exit(1);

    Report report{};
    bool open = true;
    int status = 0;
    const long long end = NowMs() + EarlyExitWatchMs;
    for (;;) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            report.ended = 1;
            break;
        }
        const long long left = end - NowMs();
        if (left <= 0)
            break;
        pollfd wait{errorRead, POLLIN, 0};
        // With the output closed there is nothing to wait on but the program's end.
        const int ready = ::poll(open ? &wait : nullptr, open ? 1 : 0, int(left < 20 ? left : 20));
        if (ready > 0)
            open = Pass(errorRead, report);
    }
    if (report.ended) {
        report.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // What the program wrote just before it ended.
        ::fcntl(errorRead, F_SETFL, ::fcntl(errorRead, F_GETFL) | O_NONBLOCK);
        pollfd wait{errorRead, POLLIN, 0};
        while (open && ::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN))
            open = Pass(errorRead, report);
        ::fcntl(errorRead, F_SETFL, ::fcntl(errorRead, F_GETFL) & ~O_NONBLOCK);
    }
    WriteAll(reportWrite, &report, sizeof report);

    // The pipe stays open for as long as the program or what it started writes to it; keep it flowing.
    Report unused{};
    while (open) {
        open = Pass(errorRead, unused);
        unused.errorLength = 0;
    }
    if (!report.ended)
        ::waitpid(child, &status, 0);
    ::_exit(0);
}
} // namespace

StartOutcome StartWatched(const ProgramCall& call, const QString& workingFolder, int,
                          EarlyFailureHandler onEarlyFailure)
{
    // Everything the forked side needs is made here: it may not allocate.
    const QByteArray program = QFile::encodeName(call.program);
    const QByteArray folder = QFile::encodeName(workingFolder);
    std::vector<QByteArray> words{program};
    for (const QString& argument : call.arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int errorPipe[2], execPipe[2], reportPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(errno))};
    if (::pipe2(execPipe, O_CLOEXEC) != 0 || ::pipe2(reportPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {errorPipe[0], errorPipe[1], execPipe[0], execPipe[1]})
            ::close(fd);
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(error))};
    }
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(reportPipe[0]);
        ::close(execPipe[0]);
        Watch(program.constData(), argv.data(), workingFolder.isEmpty() ? nullptr : folder.constData(),
              errorPipe[0], errorPipe[1], execPipe[1], reportPipe[1]);
    }
    const int forkError = errno;
    for (int fd : {errorPipe[0], errorPipe[1], execPipe[1], reportPipe[1]})
        ::close(fd);
    if (watcher < 0) {
        ::close(execPipe[0]);
        ::close(reportPipe[0]);
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(forkError))};
    }

    // Both answers come at once: the program's id, then either nothing (it runs) or why it could not run.
    pid_t child = -1;
    ssize_t got;
    while ((got = ::read(reportPipe[0], &child, sizeof child)) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t failed;
    while ((failed = ::read(execPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(execPipe[0]);

    auto* reader =
        new WatcherReader(watcher, reportPipe[0],
                          failed == sizeof execError ? EarlyFailureHandler() : std::move(onEarlyFailure));
    Q_UNUSED(reader);
    if (got != sizeof child || child <= 0)
        //: A reason for "Cannot start %1: %2.".
        return {std::nullopt,
                QCoreApplication::translate("WatchedStart", "the system could not start another process")};
    if (failed == sizeof execError) {
        if (execError == ENOENT)
            return {std::nullopt,
                    //: A reason for "Cannot start %1: %2."; "its first line" is the "#!" line of a script.
                    QCoreApplication::translate(
                        "WatchedStart", "the program or the interpreter its first line names is missing")};
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(execError))};
    }
    return {qint64(child), {}};
}
#endif
