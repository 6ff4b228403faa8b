// orvane-watcher: starts one program for the bar, tells the bar whether the program ended early and with what
// error, and passes the program's error output on to its own until nothing writes to it any more. A program
// of its own, without Qt: it may live for hours beside the bar and holds nothing of it but the pipe it was
// given (WatcherChannel.h says what goes over it).

#include "WatcherChannel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using WatcherChannel::Report;
using WatcherChannel::ReportFd;
using WatcherChannel::Started;

namespace {
// How much of the error output is passed on at a time.
constexpr size_t PassChunkBytes = 4096;
// How long the watcher waits on the error output before it looks again whether the program has ended.
constexpr int EndCheckMs = 20;
// The watcher's own exit codes, read by nobody but the bar's waitpid(); a failure should not look like
// success.
constexpr int WatcherDone = 0;
constexpr int WatcherForkFailed = 1;
constexpr int WatcherMisused = 2;
// FOLDER and PROGRAM come after the watcher's own name.
constexpr int LeastArguments = 3;
constexpr long long MsPerSecond = 1000;
constexpr long long NsPerMs = 1000000;

// The kernel's struct sigaction, which glibc's wraps.
struct KernelSigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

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

// One value from a pipe, read again when a signal interrupts; returns what read() last returned.
template <class T> ssize_t ReadValue(int fd, T& value)
{
    ssize_t got;
    while ((got = ::read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return got;
}

// Whatever the bar left open without close-on-exec goes: the one-copy socket, the X connection, another
// program's pipe. The standard three are kept, and made to exist, so the pipes below never take their
// numbers.
void KeepOnlyTheChannel()
{
    if (::close_range(ReportFd + 1, ~0U, 0) != 0) {
        const long openMax = ::sysconf(_SC_OPEN_MAX);
        for (long fd = ReportFd + 1; fd < openMax; ++fd)
            ::close(int(fd));
    }
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0)
            ::open("/dev/null", O_RDWR);
    }
    // The program never gets the bar's channel.
    ::fcntl(ReportFd, F_SETFD, FD_CLOEXEC);
}

// The watcher leaves the bar's session, so that neither it nor the program ends with it. It and the program
// start from the default signal handling, whatever the bar's threads blocked or ignored, but for a reader
// that has gone: a failed write for the watcher, not its end.
void Detach()
{
    ::setsid();
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Through the kernel's own call: glibc's posix_spawn() hands its two internal signals (32 and 33) to the
    // new process ignored, its sigaction() refuses to touch them, and an ignored signal stays so across exec.
    const KernelSigaction standard{SIG_DFL, 0, nullptr, 0};
    for (int number = 1; number < NSIG; ++number)
        ::syscall(SYS_rt_sigaction, number, &standard, nullptr, sizeof standard.mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

// Tells the watcher why the program could not run, and ends as a shell would.
[[noreturn]] void FailToRun(int execWrite)
{
    const int error = errno;
    WriteAll(execWrite, &error, sizeof error);
    ::_exit(WatcherChannel::CannotRunExitCode);
}

// The program's process: default signal handling, its error output into the pipe, then the program itself.
[[noreturn]] void RunProgram(const char* folder, char* const* argv, int errorWrite, int execWrite)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    ::dup2(errorWrite, STDERR_FILENO);
    if (folder[0] != '\0' && ::chdir(folder) != 0)
        FailToRun(execWrite);
    ::execv(argv[0], argv);
    FailToRun(execWrite);
}

// Starts the program with its error output into errorWrite; the program's id and why it could not run.
Started Start(const char* folder, char* const* argv, int errorWrite)
{
    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0)
        return {-1, errno};
    const pid_t child = ::fork();
    if (child == 0)
        RunProgram(folder, argv, errorWrite, execPipe[1]);
    const int forkError = errno;
    ::close(execPipe[1]);
    Started started{child, child < 0 ? forkError : 0};
    // Either nothing comes (the program runs: its exec closed the pipe) or why it could not run.
    if (child > 0 && ReadValue(execPipe[0], started.error) != sizeof started.error)
        started.error = 0;
    ::close(execPipe[0]);
    return started;
}

// The program's error output as the watcher reads it.
struct ErrorOutput {
    int fd;
    // False once the program and all it started have closed it.
    bool open = true;
};

// Copies what is readable now from the program's error output to the watcher's, keeping the first part in the
// report. Marks the output closed at its end.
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

// Passes the error output on until the program ends or the watch period is over. True when it ended, with its
// wait status in `status`.
bool WaitForEarlyEnd(pid_t child, ErrorOutput& output, Report& report, int& status)
{
    const long long end = NowMs() + WatcherChannel::WatchMs;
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : WatcherChannel::SignalExitBase + WTERMSIG(status);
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
} // namespace

int main(int argc, char** argv)
{
    if (argc < LeastArguments || ::fcntl(ReportFd, F_GETFD) < 0)
        return WatcherMisused;
    KeepOnlyTheChannel();
    Detach();

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        const Started none{-1, errno};
        WriteAll(ReportFd, &none, sizeof none);
        return WatcherForkFailed;
    }
    const Started started = Start(argv[1], argv + 2, errorPipe[1]);
    ::close(errorPipe[1]);
    WriteAll(ReportFd, &started, sizeof started);
    if (started.pid < 0)
        return WatcherForkFailed;

    ErrorOutput output{errorPipe[0]};
    Report report{};
    int status = 0;
    report.ended = WaitForEarlyEnd(started.pid, output, report, status);
    if (report.ended) {
        report.exitCode = ShellExitCode(status);
        PassWhatIsLeft(output, report);
    }
    // The channel stays open until the watcher ends: its end tells the bar to collect it.
    WriteAll(ReportFd, &report, sizeof report);

    PassUntilClosed(output);
    if (!report.ended)
        ::waitpid(started.pid, &status, 0);
    return WatcherDone;
}
