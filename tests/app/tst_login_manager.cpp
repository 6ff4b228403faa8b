#include "LoginManager.h"
#include "PrivateLogin.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>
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
    void managerComesLateOrAgain_data();
    void managerComesLateOrAgain();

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

void TestLoginManager::managerComesLateOrAgain_data()
{
    // Whether the login manager is on the bus at the start; it then goes (if it was) and comes.
    QTest::addColumn<bool>("thereAtStart");
    QTest::newRow("comes after the start") << false;
    QTest::newRow("restarts") << true;
}

void TestLoginManager::managerComesLateOrAgain()
{
    QFETCH(bool, thereAtStart);
    if (!thereAtStart)
        login_.StopManager();

    LoginManager loginManager;
    QSignalSpy appeared(&loginManager, &LoginManager::ManagerAppeared);
    QSignalSpy sleeping(&loginManager, &LoginManager::PrepareForSleep);
    QVERIFY(loginManager.Start());
    loginManager.SetLockedHint(true);
    loginManager.TakeSleepDelay();
    QTRY_VERIFY(loginManager.Session() != LoginManager::SessionSearch::Looking);
    if (thereAtStart) {
        QTRY_VERIFY(loginManager.HoldsSleepDelay());
        login_.StopManager();
        QTRY_VERIFY(!loginManager.HoldsSleepDelay());
    } else {
        QCOMPARE(loginManager.Session(), LoginManager::SessionSearch::NotFound);
        WaitForEarlierReplies();
        QVERIFY(!loginManager.HoldsSleepDelay());
    }
    QCOMPARE(appeared.count(), 0);

    const QString problem = login_.StartManager();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(appeared.count(), 1);
    QTRY_COMPARE(loginManager.Session(), LoginManager::SessionSearch::Found);
    // The new manager is told the session is locked, and hears a new request for the delay.
    QTRY_COMPARE(login_.LockedHint(), QVariant(true));
    loginManager.TakeSleepDelay();
    QTRY_VERIFY(loginManager.HoldsSleepDelay());
    QTRY_COMPARE(login_.Inhibitors(), 1);
    // Its signals reach the program as the old one's did.
    const QDBusMessage sent =
        login_.Call(PrivateLogin::ManagerPath, u"org.freedesktop.DBus.Mock"_s, u"EmitSignal"_s,
                    {u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s, u"b"_s, QVariantList{true}});
    QCOMPARE(sent.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(sleeping.count(), 1);
    QCOMPARE(sleeping.constFirst().constFirst(), QVariant(true));
}

QTEST_GUILESS_MAIN(TestLoginManager)
#include "tst_login_manager.moc"
