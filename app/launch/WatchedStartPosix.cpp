#include "WatchedStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// How much of the program's error output the report carries: enough for its first line.
constexpr size_t ReportedErrorBytes = 1024;
// How much of the error output is passed on at a time.
constexpr size_t PassChunkBytes = 4096;
// How long the watcher waits on the error output before it looks again whether the program has ended.
constexpr int EndCheckMs = 20;
// The exit codes a shell gives: for a program that could not be run, and 128 + N for one ended by signal N.
constexpr int CannotRunExitCode = 127;
constexpr int SignalExitBase = 128;
// The watcher's own exit codes; nobody reads them, but a failed fork should not look like success.
constexpr int WatcherDone = 0;
constexpr int WatcherForkFailed = 1;
// How far the watcher closes descriptors one by one where the kernel has no close_range().
constexpr int FallbackOpenMax = 65536;
constexpr long long MsPerSecond = 1000;
constexpr long long NsPerMs = 1000000;

// What the watcher tells this program once: whether the program ended within the watch period, its exit code
// and the start of its error output.
struct Report {
    int ended;
    int exitCode;
    int errorLength;
    char error[ReportedErrorBytes];
};

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One value from a pipe, read again when a signal interrupts; returns what read() last returned.
template <class T> ssize_t ReadValue(int fd, T& value)
{
    ssize_t got;
    while ((got = ::read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return got;
}

// The program and its arguments as execv() takes them, made before the fork: the forked side may not
// allocate.
class ExecArguments {
public:
    explicit ExecArguments(const ProgramCall& call) : words_{QFile::encodeName(call.program)}
    {
        for (const QString& argument : call.arguments)
            words_.push_back(argument.toLocal8Bit());
        for (QByteArray& word : words_)
            argv_.push_back(word.data());
        argv_.push_back(nullptr);
    }
    const char* Program() const { return words_.front().constData(); }
    char* const* Argv() { return argv_.data(); }

private:
    std::vector<QByteArray> words_;
    std::vector<char*> argv_;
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
            if (received_ == ssize_t(sizeof report_))
                Tell();
            return;
        }
        if (got < 0 && errno == EINTR)
            return;
        // The watcher has ended: its end closed the pipe.
        CollectWatcher();
    }

    void Tell()
    {
        if (!report_.ended || report_.exitCode == 0 || !onEarlyFailure_)
            return;
        const QString error = QString::fromLocal8Bit(report_.error, report_.errorLength);
        onEarlyFailure_(report_.exitCode, error.section(QLatin1Char('\n'), 0, 0).trimmed());
    }

    void CollectWatcher()
    {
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

// From here on the functions run in the forked watcher and the program's process: only async-signal-safe
// calls, and no allocation.

long long NowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * MsPerSecond + now.tv_nsec / NsPerMs;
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

// The program's error output as the watcher reads it.
struct ErrorOutput {
    int fd;
    // False once the program and all it started have closed it.
    bool open = true;
};

// Copies what is readable now from the program's error output to this process's, keeping the first part in
// the report. Marks the output closed at its end.
void Pass(ErrorOutput& output, Report& report)
{
    char chunk[PassChunkBytes];
    const ssize_t got = ::read(output.fd, chunk, sizeof chunk);
    if (got <= 0) {
        output.open = got < 0 && (errno == EINTR || errno == EAGAIN);
        return;
    }
    WriteAll(STDERR_FILENO, chunk, size_t(got));
    const size_t room = sizeof report.error - size_t(report.errorLength);
    const size_t keep = size_t(got) < room ? size_t(got) : room;
    std::memcpy(report.error + report.errorLength, chunk, keep);
    report.errorLength += int(keep);
}

// Closes the descriptors first to last; close_range() where the kernel has it.
void CloseFrom(int first, int last, int openMax)
{
    if (first > last)
        return;
    if (::close_range(unsigned(first), unsigned(last), 0) == 0)
        return;
    for (int fd = first; fd <= last && fd < openMax; ++fd)
        ::close(fd);
}

// The watcher leaves this program's session, so that neither it nor the program ends with it, and takes a
// reader that has gone as a failed write, not as its own end.
void DetachWatcher()
{
    ::setsid();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

// The watcher is a copy of the whole program that runs as long as the started program's error output is open:
// it keeps only its pipes and the standard three. Else it would hold the program's one-copy socket and X
// connection for hours, and the next start of Orvane would find a copy that never answers.
void KeepOnly(int a, int b, int c, int d, int openMax)
{
    int keep[] = {a, b, c, d};
    std::sort(std::begin(keep), std::end(keep));
    int from = STDERR_FILENO + 1;
    for (int fd : keep) {
        if (fd > from)
            CloseFrom(from, fd - 1, openMax);
        from = std::max(from, fd + 1);
    }
    CloseFrom(from, openMax - 1, openMax);
}

// Tells the starting side why the program could not run, and ends as a shell would.
[[noreturn]] void FailToRun(int execWrite)
{
    const int error = errno;
    WriteAll(execWrite, &error, sizeof error);
    ::_exit(CannotRunExitCode);
}

// The program's process: default signal handling, its error output into the pipe, then the program itself.
[[noreturn]] void RunProgram(const char* program, char* const* argv, const char* folder, int errorWrite,
                             int execWrite)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(errorWrite, STDERR_FILENO);
    if (folder && ::chdir(folder) != 0)
        FailToRun(execWrite);
    ::execv(program, argv);
    FailToRun(execWrite);
}

// Passes the error output on until the program ends or the watch period is over. True when it ended, with
// its wait status in `status`.
bool WaitForEarlyEnd(pid_t child, ErrorOutput& output, Report& report, int& status)
{
    const long long end = NowMs() + EarlyExitWatchMs;
    for (;;) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return true;
        const long long left = end - NowMs();
        if (left <= 0)
            return false;
        pollfd wait{output.fd, POLLIN, 0};
        // With the output closed there is nothing to wait on but the program's end.
        const int ready = ::poll(output.open ? &wait : nullptr, output.open ? 1 : 0,
                                 int(left < EndCheckMs ? left : EndCheckMs));
        if (ready > 0)
            Pass(output, report);
    }
}

int ShellExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : SignalExitBase + WTERMSIG(status);
}

// What the program wrote just before it ended, without waiting for more.
void PassWhatIsLeft(ErrorOutput& output, Report& report)
{
    ::fcntl(output.fd, F_SETFL, ::fcntl(output.fd, F_GETFL) | O_NONBLOCK);
    pollfd wait{output.fd, POLLIN, 0};
    while (output.open && ::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN))
        Pass(output, report);
    ::fcntl(output.fd, F_SETFL, ::fcntl(output.fd, F_GETFL) & ~O_NONBLOCK);
}

// The pipe stays open for as long as the program or what it started writes to it; keep it flowing.
void PassUntilClosed(ErrorOutput& output)
{
    Report unused{};
    while (output.open) {
        Pass(output, unused);
        unused.errorLength = 0;
    }
}

// The watcher, in the forked child: starts the program, reports its early end and then passes its error
// output on until nothing writes to it.
[[noreturn]] void Watch(const char* program, char* const* argv, const char* folder, int errorRead,
                        int errorWrite, int execWrite, int reportWrite, int openMax)
{
    KeepOnly(errorRead, errorWrite, execWrite, reportWrite, openMax);
    DetachWatcher();
    const pid_t child = ::fork();
    if (child == 0)
        RunProgram(program, argv, folder, errorWrite, execWrite);
    ::close(errorWrite);
    ::close(execWrite);
    WriteAll(reportWrite, &child, sizeof child);
    if (child < 0)
        ::_exit(WatcherForkFailed);

    ErrorOutput output{errorRead};
    Report report{};
    int status = 0;
    report.ended = WaitForEarlyEnd(child, output, report, status);
    if (report.ended) {
        report.exitCode = ShellExitCode(status);
        PassWhatIsLeft(output, report);
    }
    WriteAll(reportWrite, &report, sizeof report);

    PassUntilClosed(output);
    if (!report.ended)
        ::waitpid(child, &status, 0);
    ::_exit(WatcherDone);
}

} // namespace

StartOutcome StartWatched(const ProgramCall& call, const QString& workingFolder, int,
                          EarlyFailureHandler onEarlyFailure)
{
    ExecArguments exec(call);
    const QByteArray folder = QFile::encodeName(workingFolder);

    // A failed pipe2() leaves its pair as it was: -1, which closing after the failure leaves alone.
    int errorPipe[2], execPipe[2] = {-1, -1}, reportPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return {std::nullopt, SystemError(errno)};
    if (::pipe2(execPipe, O_CLOEXEC) != 0 || ::pipe2(reportPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {errorPipe[0], errorPipe[1], execPipe[0], execPipe[1]})
            ::close(fd);
        return {std::nullopt, SystemError(error)};
    }
    const long openMaxLimit = ::sysconf(_SC_OPEN_MAX);
    const int openMax =
        openMaxLimit > 0 && openMaxLimit < FallbackOpenMax ? int(openMaxLimit) : FallbackOpenMax;
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        Watch(exec.Program(), exec.Argv(), workingFolder.isEmpty() ? nullptr : folder.constData(),
              errorPipe[0], errorPipe[1], execPipe[1], reportPipe[1], openMax);
    }
    const int forkError = errno;
    for (int fd : {errorPipe[0], errorPipe[1], execPipe[1], reportPipe[1]})
        ::close(fd);
    if (watcher < 0) {
        ::close(execPipe[0]);
        ::close(reportPipe[0]);
        return {std::nullopt, SystemError(forkError)};
    }

    // Both answers come at once: the program's id, then either nothing (it runs) or why it could not run.
    pid_t child = -1;
    const ssize_t got = ReadValue(reportPipe[0], child);
    int execError = 0;
    const bool cannotRun = ReadValue(execPipe[0], execError) == sizeof execError;
    ::close(execPipe[0]);

    // It outlives this call: it tells of an early end, then collects the watcher; the application deletes it
    // if this program ends first.
    new WatcherReader(watcher, reportPipe[0], cannotRun ? EarlyFailureHandler() : std::move(onEarlyFailure));
    if (got != sizeof child || child <= 0)
        //: A reason for "Cannot start %1: %2.".
        return {std::nullopt,
                QCoreApplication::translate("WatchedStart", "the system could not start another process")};
    if (cannotRun) {
        if (execError == ENOENT)
            return {std::nullopt,
                    //: A reason for "Cannot start %1: %2."; "its first line" is the "#!" line of a script.
                    QCoreApplication::translate(
                        "WatchedStart", "the program or the interpreter its first line names is missing")};
        return {std::nullopt, SystemError(execError)};
    }
    return {qint64(child), {}};
}
