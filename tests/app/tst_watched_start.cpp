#include "ProgramModules.h"
#include "WatchedStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {
// What a link in /proc names, as the kernel writes it ("pipe:[123]" is no path).
QString LinkText(const QString& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QString() : QString::fromLocal8Bit(target, length);
}

// The descriptors a process holds, each with what it points to ("pipe:[123]", "/dev/null").
QMap<int, QString> Descriptors(qint64 pid)
{
    QMap<int, QString> held;
    const QDir folder(u"/proc/%1/fd"_s.arg(pid));
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        held.insert(name.toInt(), LinkText(folder.filePath(name)));
    return held;
}

QString Listed(const QMap<int, QString>& held)
{
    QStringList listed;
    for (auto it = held.begin(); it != held.end(); ++it)
        listed.append(u"%1 %2"_s.arg(it.key()).arg(it.value()));
    return listed.join(u", "_s);
}

// A field of a process's /proc status ("PPid", "SigIgn").
QByteArray StatusField(qint64 pid, const QByteArray& name)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed();
    }
    return {};
}

QString Target(int fd)
{
    return LinkText(u"/proc/self/fd/%1"_s.arg(fd));
}

// The watcher run as the bar runs it, with the channel's reading end in `channel` and its error output into
// `errors`; standard input closed when asked. Its process id, or -1.
pid_t RunWatcher(QList<QByteArray> arguments, int errors, int& channel, bool closedInput = false)
{
    const QString watcher = FindProgramModule(ProgramModulePaths(QLatin1String(WatcherChannel::ProgramName)));
    if (watcher.isEmpty())
        return -1;
    arguments.prepend(QFile::encodeName(watcher));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], WatcherChannel::ReportFd);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    if (closedInput)
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    channel = ends[0];
    return spawned == 0 ? pid : -1;
}

// Whether the process sleeps in nanosleep(): past its loader and its start-up.
bool Asleep(qint64 pid)
{
    QFile wchan(u"/proc/%1/wchan"_s.arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("nanosleep");
}

// Reads until the end of the pipe or the value is whole.
template <class T> bool ReadWhole(int fd, T& value)
{
    size_t have = 0;
    while (have < sizeof value) {
        const ssize_t got = ::read(fd, reinterpret_cast<char*>(&value) + have, sizeof value - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        have += size_t(got);
    }
    return true;
}
} // namespace

// The start of a program through the watcher: the watcher is a program of its own that holds nothing but its
// pipes, and its report carries the program's exit code and the start of its error output.
class TestWatchedStart : public QObject {
    Q_OBJECT
private slots:
    void endedBySignal();
    void watcherHoldsOnlyItsPipes_data();
    void watcherHoldsOnlyItsPipes();
    void closedInputIsFilled();
    void cannotRun_data();
    void cannotRun();
    void reportKeepsTheStartOfTheErrorOutput_data();
    void reportKeepsTheStartOfTheErrorOutput();
};

void TestWatchedStart::endedBySignal()
{
    // A program ended by a signal within the watch period is told with the exit code a shell gives it.
    std::optional<int> told;
    const StartOutcome outcome = StartWatched(
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -TERM $$")}}, QString(),
        WindowStyle::NormalFocus, [&told](int exitCode, const QString&) { told = exitCode; });
    QVERIFY2(outcome.pid.has_value(), qPrintable(outcome.failure));
    QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), EarlyExitWatchMs + 2500);
    QCOMPARE(*told, 128 + SIGTERM);
}

void TestWatchedStart::watcherHoldsOnlyItsPipes_data()
{
    // A descriptor of this program's, as the one-copy socket and the X connection are (closed on exec) or as
    // a library may leave one (inherited): neither the watcher nor the program may hold it, wherever it lies
    // beside the watcher's own.
    QTest::addColumn<bool>("closedOnExec");
    QTest::addColumn<bool>("high");
    QTest::newRow("closed on exec, low") << true << false;
    QTest::newRow("inherited, low") << false << false;
    QTest::newRow("closed on exec, far above") << true << true;
    QTest::newRow("inherited, far above") << false << true;
}

void TestWatchedStart::watcherHoldsOnlyItsPipes()
{
    QFETCH(bool, closedOnExec);
    QFETCH(bool, high);
    int ends[2];
    QCOMPARE(::pipe2(ends, closedOnExec ? O_CLOEXEC : 0), 0);
    if (high) {
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int far = int(std::min<rlim_t>(limit.rlim_cur - 1, 4000));
        QVERIFY(far > 64);
        QCOMPARE(::dup3(ends[1], far, closedOnExec ? O_CLOEXEC : 0), far);
        ::close(ends[1]);
        ends[1] = far;
    }
    const QString ours = Target(ends[1]);
    QVERIFY(ours.startsWith(u"pipe:"_s));

    // As the bar's threads may: a signal ignored, another blocked.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR1, &ignore, &before);
    sigset_t usr2, mask;
    ::sigemptyset(&usr2);
    ::sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, &mask);
    // In the C locale the program opens no locale files while it is looked at.
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    const StartOutcome outcome =
        StartWatched({QStringLiteral("/bin/sleep"), {QStringLiteral("30")}}, QString(),
                     WindowStyle::NormalFocus, [](int, const QString&) {});
    qputenv("LC_ALL", locale);
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGUSR1, &before, nullptr);
    ::close(ends[0]);
    ::close(ends[1]);
    QVERIFY2(outcome.pid.has_value(), qPrintable(outcome.failure));
    const qint64 program = *outcome.pid;
    // Right after its exec the loader still opens the program's libraries; what it holds once it sleeps is
    // what it was given.
    QTRY_VERIFY_WITH_TIMEOUT(Asleep(program), 10000);
    const qint64 watcher = StatusField(program, "PPid").toLongLong();
    const QMap<int, QString> watcherHeld = Descriptors(watcher);
    const QMap<int, QString> programHeld = Descriptors(program);
    const QString watcherFile = LinkText(u"/proc/%1/exe"_s.arg(watcher));
    QFile maps(u"/proc/%1/maps"_s.arg(watcher));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    const pid_t sessions[] = {::getsid(0), ::getsid(pid_t(watcher)), ::getsid(pid_t(program))};
    const QByteArray ignored = StatusField(program, "SigIgn"), blocked = StatusField(program, "SigBlk");
    ::kill(pid_t(program), SIGTERM);

    QCOMPARE(QFileInfo(watcherFile).fileName(), u"orvane-watcher"_s);
    // Nothing of the bar's libraries: no Qt at all.
    QVERIFY2(!mapped.contains("libQt"), mapped.constData());
    // The standard three, the channel to this program and the program's error output: two pipes.
    QVERIFY2(watcherHeld.keys() == (QList<int>{0, 1, 2, 3, watcherHeld.lastKey()}),
             qPrintable(Listed(watcherHeld)));
    QVERIFY(watcherHeld.lastKey() > 3);
    for (int fd : {0, 1}) {
        QCOMPARE(watcherHeld[fd], Target(fd));
        QCOMPARE(programHeld[fd], Target(fd));
    }
    QCOMPARE(watcherHeld[2], Target(2));
    QVERIFY(watcherHeld[3].startsWith(u"pipe:"_s));
    QVERIFY(watcherHeld.last().startsWith(u"pipe:"_s));
    // The program holds the standard three alone, its error output being the watcher's pipe.
    QVERIFY2(programHeld.keys() == (QList<int>{0, 1, 2}), qPrintable(Listed(programHeld)));
    QCOMPARE(programHeld[2], watcherHeld.last());
    QVERIFY(!watcherHeld.values().contains(ours));
    // Neither ends with this program's session, and the program starts with no signal ignored or blocked.
    QVERIFY(sessions[1] != sessions[0]);
    QCOMPARE(sessions[2], sessions[1]);
    QCOMPARE(ignored, QByteArray("0000000000000000"));
    QCOMPARE(blocked, QByteArray("0000000000000000"));
}

void TestWatchedStart::closedInputIsFilled()
{
    // Started with its standard input closed, the watcher takes /dev/null for it, so neither its own pipes
    // nor the program's error output take that number; the program reads nothing from the watcher.
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    int channel = -1;
    const pid_t pid = RunWatcher({QByteArray(), "/bin/sleep", "30"}, STDERR_FILENO, channel, true);
    qputenv("LC_ALL", locale);
    QVERIFY(pid > 0);
    WatcherChannel::Started started{};
    const bool told = ReadWhole(channel, started);
    if (told && started.pid > 0)
        QTRY_VERIFY_WITH_TIMEOUT(Asleep(started.pid), 10000);
    const QMap<int, QString> watcherHeld = Descriptors(pid);
    const QMap<int, QString> programHeld =
        told && started.pid > 0 ? Descriptors(started.pid) : QMap<int, QString>();
    if (told && started.pid > 0)
        ::kill(started.pid, SIGTERM);
    ::close(channel);
    ::waitpid(pid, nullptr, 0);
    QVERIFY(told);
    QCOMPARE(started.error, 0);
    QCOMPARE(watcherHeld.value(0), u"/dev/null"_s);
    QCOMPARE(programHeld.value(0), u"/dev/null"_s);
    QVERIFY2(programHeld.keys() == (QList<int>{0, 1, 2}), qPrintable(Listed(programHeld)));
}

void TestWatchedStart::cannotRun_data()
{
    // Why the system would not run it, from the watcher's exec; nothing told afterwards.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("failure");
    QTest::newRow("missing") << u"/nonexistent/orvane-program"_s
                             << u"the program or the interpreter its first line names is missing"_s;
    QTest::newRow("a folder") << u"/tmp"_s << u"Permission denied"_s;
    QTest::newRow("no program file") << u"@/garbage"_s << u"Exec format error"_s;
}

void TestWatchedStart::cannotRun()
{
    QFETCH(QString, program);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile garbage(dir.filePath(u"garbage"_s));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("\x7f"
                  "ELX not really a program\n");
    garbage.close();
    garbage.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    program.replace(u"@"_s, dir.path());
    bool told = false;
    const StartOutcome outcome = StartWatched({program, {}}, QString(), WindowStyle::NormalFocus,
                                              [&told](int, const QString&) { told = true; });
    QCOMPARE(outcome.pid, std::nullopt);
    QCOMPARE(outcome.failure, failure);
    QTest::qWait(300);
    QVERIFY(!told);
}

void TestWatchedStart::reportKeepsTheStartOfTheErrorOutput_data()
{
    // The watcher run on its own, as the bar runs it: its error output passes everything on, its report keeps
    // the first part, never more than its room.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("late"); // written only after the watch period
    QTest::addColumn<bool>("held"); // the watcher stopped until the program has written and ended
    QTest::newRow("one short line") << 40 << 3 << false << false;
    QTest::newRow("just the report's room") << int(WatcherChannel::ReportedErrorBytes) << 4 << false << false;
    QTest::newRow("a few KiB") << 5000 << 5 << false << false;
    QTest::newRow("more than a pipe holds") << 300000 << 6 << false << false;
    QTest::newRow("ends well") << 100 << 0 << false << false;
    // The report has gone by then; the output still flows.
    QTest::newRow("after the watch period") << 3000 << 7 << true << false;
    // What a program wrote just before its end, all of it waiting in the pipe once the watcher looks.
    QTest::newRow("written just before the end") << 2000 << 8 << false << true;
}

void TestWatchedStart::reportKeepsTheStartOfTheErrorOutput()
{
    QFETCH(int, bytes);
    QFETCH(int, exitCode);
    QFETCH(bool, late);
    QFETCH(bool, held);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Lines of their number, so a copy that lost or doubled a part shows.
    QByteArray output;
    for (int line = 0; output.size() < bytes; ++line)
        output += QByteArray::number(line).rightJustified(7, '0') + ' ';
    output.truncate(bytes);
    QFile source(dir.filePath(u"output"_s));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(output);
    source.close();
    const QString passedOn = dir.filePath(u"passed-on"_s);
    const int passed = ::open(QFile::encodeName(passedOn).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(passed >= 0);

    const QByteArray pause =
        late ? QByteArray("sleep " + QByteArray::number(WatcherChannel::WatchMs / 1000 + 1) + "; ")
             : QByteArray();
    const QByteArray script = pause + "cat output >&2; exit " + QByteArray::number(exitCode);
    int channel = -1;
    const pid_t pid = RunWatcher({QFile::encodeName(dir.path()), "/bin/sh", "-c", script}, passed, channel);
    ::close(passed);
    QVERIFY(pid > 0);

    WatcherChannel::Started started{};
    WatcherChannel::Report report{};
    bool whole = ReadWhole(channel, started);
    if (held && whole) {
        ::kill(pid, SIGSTOP);
        const auto ended = [&started] {
            QFile stat(u"/proc/%1/stat"_s.arg(started.pid));
            return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
        };
        QTRY_VERIFY(ended());
        ::kill(pid, SIGCONT);
    }
    whole = whole && ReadWhole(channel, report);
    char more = 0;
    const ssize_t after = ::read(channel, &more, 1);
    ::close(channel);
    int status = -1;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(whole);
    QCOMPARE(after, ssize_t(0));
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(started.pid > 0);
    QCOMPARE(started.error, 0);
    QCOMPARE(report.ended, late ? 0 : 1);
    QCOMPARE(report.exitCode, late ? 0 : exitCode);
    const int kept = late ? 0 : std::min(bytes, int(WatcherChannel::ReportedErrorBytes));
    QCOMPARE(report.errorLength, kept);
    QCOMPARE(QByteArray(report.error, kept), output.left(kept));
    QFile passedFile(passedOn);
    QVERIFY(passedFile.open(QIODevice::ReadOnly));
    const QByteArray everything = passedFile.readAll();
    QCOMPARE(everything.size(), output.size());
    QVERIFY(everything == output);
}

QTEST_GUILESS_MAIN(TestWatchedStart)
#include "tst_watched_start.moc"
