#include "SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;

// The hand-over between a running copy and a later start, each with its own lock and socket objects as two
// processes would have. A later start waits on its socket without an event loop, so it runs on a thread of
// its own while the running copy answers on the test's.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();

    void laterStartHandsOverToTheRunningCopy();
    void copiesOfOtherDisplaysRunSideBySide();
    void runningCopyThatDoesNotAnswerIsToldAfterTheTimeout();
    void lockOfACrashedCopyIsTakenOver();
    void lockIsFreedWhenTheRunningCopyEnds();
    void displayKey_data();
    void displayKey();

private:
    // Claims on a thread of its own while this thread keeps answering.
    Outcome ClaimElsewhere(const QString& key, std::chrono::milliseconds timeout = 2s);
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSingleInstance::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

Outcome TestSingleInstance::ClaimElsewhere(const QString& key, std::chrono::milliseconds timeout)
{
    std::atomic<bool> done = false;
    Outcome outcome = Outcome::First;
    std::thread later([&] {
        SingleInstance instance(dir_->path(), key);
        outcome = instance.Claim(timeout);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    later.join();
    return outcome;
}

void TestSingleInstance::laterStartHandsOverToTheRunningCopy()
{
    SingleInstance running(dir_->path(), u":7"_s);
    QCOMPARE(running.Claim(), Outcome::First);
    QSignalSpy activations(&running, &SingleInstance::ActivationRequested);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 1);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 2);
}

void TestSingleInstance::copiesOfOtherDisplaysRunSideBySide()
{
    SingleInstance running(dir_->path(), u":7"_s);
    QCOMPARE(running.Claim(), Outcome::First);
    SingleInstance other(dir_->path(), u":8"_s);
    QCOMPARE(other.Claim(), Outcome::First);
}

void TestSingleInstance::runningCopyThatDoesNotAnswerIsToldAfterTheTimeout()
{
    SingleInstance hung(dir_->path(), u":7"_s);
    QCOMPARE(hung.Claim(), Outcome::First);
    QSignalSpy activations(&hung, &SingleInstance::ActivationRequested);
    // This thread runs no events while the later start waits: the running copy is as good as hung.
    Outcome outcome = Outcome::First;
    QElapsedTimer clock;
    clock.start();
    std::thread later([&] {
        SingleInstance instance(dir_->path(), u":7"_s);
        outcome = instance.Claim(300ms);
    });
    later.join();
    QCOMPARE(outcome, Outcome::NotAnswering);
    QVERIFY2(clock.elapsed() >= 300 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(activations.count(), 0);
}

void TestSingleInstance::lockOfACrashedCopyIsTakenOver()
{
    // A copy that ends without a chance to clean up (as under kill -9) leaves its lock and socket behind.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto* crashed = new SingleInstance(dir_->path(), u":7"_s);
        _exit(crashed->Claim() == Outcome::First ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(dir_->filePath(u"orvane-_7.lock"_s)));

    SingleInstance next(dir_->path(), u":7"_s);
    QCOMPARE(next.Claim(), Outcome::First);
    QSignalSpy activations(&next, &SingleInstance::ActivationRequested);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::lockIsFreedWhenTheRunningCopyEnds()
{
    {
        SingleInstance running(dir_->path(), u":7"_s);
        QCOMPARE(running.Claim(), Outcome::First);
    }
    SingleInstance next(dir_->path(), u":7"_s);
    QCOMPARE(next.Claim(), Outcome::First);
}

void TestSingleInstance::displayKey_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("expected");
    QTest::newRow("X display") << QByteArray(":0") << QByteArray() << u":0"_s;
    QTest::newRow("X display with its screen") << QByteArray(":0.0") << QByteArray() << u":0"_s;
    QTest::newRow("remote X display") << QByteArray("host:10.1") << QByteArray() << u"host:10"_s;
    QTest::newRow("X under Wayland") << QByteArray(":1") << QByteArray("wayland-0") << u":1"_s;
    QTest::newRow("Wayland alone") << QByteArray() << QByteArray("wayland-0") << u"wayland-0"_s;
    QTest::newRow("neither") << QByteArray() << QByteArray() << u"default"_s;
}

void TestSingleInstance::displayKey()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, expected);
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", display);
    qputenv("WAYLAND_DISPLAY", wayland);
    const QString key = SingleInstance::DisplayKey();
    qputenv("DISPLAY", savedDisplay);
    qputenv("WAYLAND_DISPLAY", savedWayland);
    QCOMPARE(key, expected);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
