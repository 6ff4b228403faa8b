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
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The parent process of a process, from /proc.
qint64 ParentOf(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    }
    return -1;
}

QString Target(int fd)
{
    return LinkText(u"/proc/self/fd/%1"_s.arg(fd));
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

    const StartOutcome outcome =
        StartWatched({QStringLiteral("/bin/sleep"), {QStringLiteral("5")}}, QString(),
                     WindowStyle::NormalFocus, [](int, const QString&) {});
    ::close(ends[0]);
    ::close(ends[1]);
    QVERIFY2(outcome.pid.has_value(), qPrintable(outcome.failure));
    const qint64 program = *outcome.pid;
    const qint64 watcher = ParentOf(program);
    const QMap<int, QString> watcherHeld = Descriptors(watcher);
    const QMap<int, QString> programHeld = Descriptors(program);
    const QString watcherFile = LinkText(u"/proc/%1/exe"_s.arg(watcher));
    QFile maps(u"/proc/%1/maps"_s.arg(watcher));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ::kill(pid_t(program), SIGTERM);

    QCOMPARE(QFileInfo(watcherFile).fileName(), u"orvane-watcher"_s);
    // Nothing of the bar's libraries: no Qt at all.
    QVERIFY2(!mapped.contains("libQt"), mapped.constData());
    // The standard three, the channel to this program and the program's error output: two pipes.
    QCOMPARE(watcherHeld.keys(), (QList<int>{0, 1, 2, 3, watcherHeld.lastKey()}));
    QVERIFY(watcherHeld.lastKey() > 3);
    for (int fd : {0, 1}) {
        QCOMPARE(watcherHeld[fd], Target(fd));
        QCOMPARE(programHeld[fd], Target(fd));
    }
    QCOMPARE(watcherHeld[2], Target(2));
    QVERIFY(watcherHeld[3].startsWith(u"pipe:"_s));
    QVERIFY(watcherHeld.last().startsWith(u"pipe:"_s));
    // The program holds the standard three alone, its error output being the watcher's pipe.
    QCOMPARE(programHeld.keys(), (QList<int>{0, 1, 2}));
    QCOMPARE(programHeld[2], watcherHeld.last());
    QVERIFY(!watcherHeld.values().contains(ours));
}

void TestWatchedStart::reportKeepsTheStartOfTheErrorOutput_data()
{
    // The watcher run on its own, as the bar runs it: its error output passes everything on, its report keeps
    // the first part, never more than its room.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("one short line") << 40 << 3;
    QTest::newRow("just the report's room") << int(WatcherChannel::ReportedErrorBytes) << 4;
    QTest::newRow("a few KiB") << 5000 << 5;
    QTest::newRow("more than a pipe holds") << 300000 << 6;
    QTest::newRow("ends well") << 100 << 0;
}

void TestWatchedStart::reportKeepsTheStartOfTheErrorOutput()
{
    QFETCH(int, bytes);
    QFETCH(int, exitCode);
    const QString watcher = FindProgramModule(ProgramModulePaths(QLatin1String(WatcherChannel::ProgramName)));
    QVERIFY2(!watcher.isEmpty(), "orvane-watcher is not beside the test");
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

    int channel[2];
    QCOMPARE(::pipe2(channel, O_CLOEXEC), 0);
    const QByteArray watcherPath = QFile::encodeName(watcher);
    const QByteArray script = "cat output >&2; exit " + QByteArray::number(exitCode);
    const QByteArray folder = QFile::encodeName(dir.path());
    const char* argv[] = {
        watcherPath.constData(), folder.constData(), "/bin/sh", "-c", script.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], WatcherChannel::ReportFd);
    posix_spawn_file_actions_adddup2(&actions, passed, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, watcherPath.constData(), &actions, nullptr,
                                      const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    ::close(passed);
    QCOMPARE(spawned, 0);

    WatcherChannel::Started started{};
    WatcherChannel::Report report{};
    const bool whole = ReadWhole(channel[0], started) && ReadWhole(channel[0], report);
    char more = 0;
    const ssize_t after = ::read(channel[0], &more, 1);
    ::close(channel[0]);
    int status = -1;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(whole);
    QCOMPARE(after, ssize_t(0));
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(started.pid > 0);
    QCOMPARE(started.error, 0);
    QCOMPARE(report.ended, 1);
    QCOMPARE(report.exitCode, exitCode);
    const int kept = std::min(bytes, int(WatcherChannel::ReportedErrorBytes));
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
