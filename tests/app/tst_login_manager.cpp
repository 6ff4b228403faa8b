#include "LoginManager.h"
#include "PrivateLogin.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The login manager's sleep delay, against the mock logind on a private system bus.
class TestLoginManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(login_.StartBus().isEmpty(), "the private system bus did not start"); }
    void init()
    {
        const QString problem = login_.StartManager();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    void cleanup() { login_.StopManager(); }

    void startedProgramsDoNotHoldTheSleepDelay();
    void lateInhibitReplies_data();
    void lateInhibitReplies();

private:
    // Until the login manager has answered everything asked before: it answers in order.
    void WaitForEarlierReplies();
    PrivateLogin login_;
};

void TestLoginManager::WaitForEarlierReplies()
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(PrivateLogin::Service, PrivateLogin::ManagerPath,
                                                             u"org.freedesktop.DBus.Peer"_s, u"Ping"_s);
    QDBusPendingCallWatcher watcher(QDBusConnection::systemBus().asyncCall(ping));
    QTRY_VERIFY(watcher.isFinished());
    // The replies before it are handled in the same turn of the event loop, or the next.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLoginManager::startedProgramsDoNotHoldTheSleepDelay()
{
    LoginManager loginManager;
    QVERIFY(loginManager.Start());
    loginManager.TakeSleepDelay();
    QTRY_VERIFY(loginManager.HoldsSleepDelay());
    QTRY_COMPARE(login_.Inhibitors(), 1);

    // A program started while the delay is held, still running when it is let go.
    QProcess program;
    program.start(u"sleep"_s, {u"60"_s});
    QVERIFY(program.waitForStarted());
    loginManager.ReleaseSleepDelay();
    QVERIFY(!loginManager.HoldsSleepDelay());
    QTRY_COMPARE(login_.Inhibitors(), 0);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

void TestLoginManager::lateInhibitReplies_data()
{
    // What is asked before the first reply comes, and what holds once all replies are in.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<int>("inhibitors");

    QTest::newRow("let go before the reply") << QStringList{u"take"_s, u"release"_s} << false << 0;
    QTest::newRow("taken again before the reply")
        << QStringList{u"take"_s, u"release"_s, u"take"_s} << true << 1;
}

void TestLoginManager::lateInhibitReplies()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, holds);
    QFETCH(int, inhibitors);

    LoginManager loginManager;
    QVERIFY(loginManager.Start());
    for (const QString& step : steps) {
        if (step == u"take"_s)
            loginManager.TakeSleepDelay();
        else
            loginManager.ReleaseSleepDelay();
    }
    QTRY_COMPARE(login_.CallsOf(PrivateLogin::ManagerPath, u"Inhibit"_s), int(steps.count(u"take"_s)));
    WaitForEarlierReplies();
    QCOMPARE(loginManager.HoldsSleepDelay(), holds);
    QTRY_COMPARE(login_.Inhibitors(), inhibitors);
    // The count holds: no descriptor kept elsewhere is let go later.
    QTest::qWait(300);
    QCOMPARE(login_.Inhibitors(), inhibitors);
    loginManager.ReleaseSleepDelay();
    QTRY_COMPARE(login_.Inhibitors(), 0);
}

QTEST_GUILESS_MAIN(TestLoginManager)
#include "tst_login_manager.moc"
