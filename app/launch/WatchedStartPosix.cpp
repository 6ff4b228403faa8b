#include "WatchedStart.h"

#include "ProgramModules.h"
#include "WatcherChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using WatcherChannel::Report;
using WatcherChannel::Started;

namespace {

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

// The watcher's command line as posix_spawn() takes it: the watcher, the folder, the program and its
// arguments.
class WatcherArguments {
public:
    WatcherArguments(const QString& watcher, const QString& folder, const ProgramCall& call)
        : words_{QFile::encodeName(watcher), QFile::encodeName(folder), QFile::encodeName(call.program)}
    {
        for (const QString& argument : call.arguments)
            words_.push_back(argument.toLocal8Bit());
        for (QByteArray& word : words_)
            argv_.push_back(word.data());
        argv_.push_back(nullptr);
    }
    const char* Watcher() const { return words_.front().constData(); }
    char* const* Argv() { return argv_.data(); }

private:
    std::vector<QByteArray> words_;
    std::vector<char*> argv_;
};

// Runs the watcher with the pipe's writing end as its channel; the watcher's process id, or the error. A
// channel that is descriptor 3 already loses its close-on-exec flag all the same (glibc, as POSIX now asks).
int SpawnWatcher(WatcherArguments& arguments, int channel, pid_t& watcher)
{
    posix_spawn_file_actions_t actions;
    if (const int error = ::posix_spawn_file_actions_init(&actions))
        return error;
    int error = ::posix_spawn_file_actions_adddup2(&actions, channel, WatcherChannel::ReportFd);
    if (!error)
        error = ::posix_spawn(&watcher, arguments.Watcher(), &actions, nullptr, arguments.Argv(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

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
        const int length = std::clamp(report_.errorLength, 0, int(sizeof report_.error));
        const QString error = QString::fromLocal8Bit(report_.error, length);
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

} // namespace

StartOutcome StartWatched(const ProgramCall& call, const QString& workingFolder, int,
                          EarlyFailureHandler onEarlyFailure)
{
    const QStringList places = ProgramModulePaths(QLatin1String(WatcherChannel::ProgramName));
    const QString watcherPath = FindProgramModule(places);
    if (watcherPath.isEmpty())
        //: A reason for "Cannot start %1: %2."; %1 is the helper's file name, %2 the places it was looked
        //: for.
        return {std::nullopt,
                QCoreApplication::translate("WatchedStart",
                                            "the helper program %1, which starts programs, is "
                                            "missing (looked for as %2)")
                    .arg(QLatin1String(WatcherChannel::ProgramName), places.join(QLatin1String(", ")))};
    WatcherArguments arguments(watcherPath, workingFolder, call);

    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return {std::nullopt, SystemError(errno)};
    pid_t watcher = -1;
    const int spawnError = SpawnWatcher(arguments, channel[1], watcher);
    ::close(channel[1]);
    if (spawnError) {
        ::close(channel[0]);
        return {std::nullopt, SystemError(spawnError)};
    }

    // The watcher answers once the program runs or has failed to: its id, and why it could not run.
    Started started{-1, 0};
    const ssize_t got = ReadValue(channel[0], started);
    const bool cannotRun = got == sizeof started && started.pid > 0 && started.error != 0;
    // It outlives this call: it tells of an early end, then collects the watcher; the application deletes it
    // if this program ends first.
    new WatcherReader(watcher, channel[0], cannotRun ? EarlyFailureHandler() : std::move(onEarlyFailure));
    if (got != sizeof started || started.pid <= 0)
        //: A reason for "Cannot start %1: %2.".
        return {std::nullopt,
                QCoreApplication::translate("WatchedStart", "the system could not start another process")};
    if (cannotRun) {
        if (started.error == ENOENT)
            return {std::nullopt,
                    //: A reason for "Cannot start %1: %2."; "its first line" is the "#!" line of a script.
                    QCoreApplication::translate(
                        "WatchedStart", "the program or the interpreter its first line names is missing")};
        return {std::nullopt, SystemError(started.error)};
    }
    return {qint64(started.pid), {}};
}
