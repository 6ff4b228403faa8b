#include "WatchedStart.h"

#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

// A program ended by a signal within the watch period is told with the exit code a shell gives it.
class TestWatchedStart : public QObject {
    Q_OBJECT
private slots:
    void endedBySignal();
    void watcherHoldsNoneOfTheProgramsDescriptors();
};

void TestWatchedStart::endedBySignal()
{
    std::optional<int> told;
    const StartOutcome outcome = StartWatched(
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -TERM $$")}}, QString(),
        WindowStyle::NormalFocus, [&told](int exitCode, const QString&) { told = exitCode; });
    QVERIFY2(outcome.pid.has_value(), qPrintable(outcome.failure));
    QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), EarlyExitWatchMs + 2500);
    QCOMPARE(*told, 128 + SIGTERM);
}

void TestWatchedStart::watcherHoldsNoneOfTheProgramsDescriptors()
{
    // A descriptor of this program's, closed on exec as Qt's and the one-copy socket are: the started program
    // never gets it, and the watcher, which does not exec, must not keep it either.
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    const StartOutcome outcome =
        StartWatched({QStringLiteral("/bin/sleep"), {QStringLiteral("3")}}, QString(),
                     WindowStyle::NormalFocus, [](int, const QString&) {});
    QVERIFY2(outcome.pid.has_value(), qPrintable(outcome.failure));
    ::close(ends[1]);

    // With no other copy of the writing end, the reading end ends at once, while the program still runs.
    pollfd reader{ends[0], POLLIN, 0};
    const int ready = ::poll(&reader, 1, 1000);
    ::close(ends[0]);
    QCOMPARE(ready, 1);
    QVERIFY(reader.revents & POLLHUP);
    ::kill(pid_t(*outcome.pid), SIGTERM);
}

QTEST_GUILESS_MAIN(TestWatchedStart)
#include "tst_watched_start.moc"
