#include "WatchedStart.h"

#include <QTest>

#include <csignal>
#include <optional>

// A program ended by a signal within the watch period is told with the exit code a shell gives it.
class TestWatchedStart : public QObject {
    Q_OBJECT
private slots:
    void endedBySignal();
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

QTEST_GUILESS_MAIN(TestWatchedStart)
#include "tst_watched_start.moc"
