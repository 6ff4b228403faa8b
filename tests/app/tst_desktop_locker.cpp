#include "DesktopLocker.h"
#include "LoginManager.h"
#include "PrivateLogin.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString SessionInterface = u"org.freedesktop.login1.Session"_s;
const QString NotLocked = u"The screen is not locked: this desktop offers programs no secure screen lock"_s;
const QString NotAnswered = u"its own locker did not answer. Lock with the desktop's own lock."_s;
const QString NoSession = u"no login manager knows this session"_s;
const QString Refused = u"the login manager refused to lock this session"_s;
constexpr int PatienceMs = int(DesktopLocker::Patience.count());
// Long enough for a second report to have come, were there one.
constexpr int SettleMs = 700;
} // namespace

// The lock handed to the desktop's own locker through the mock logind, with a stand-in for that locker.
class TestDesktopLocker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(login_.StartBus().isEmpty(), "the private system bus did not start"); }
    void init()
    {
        const QString problem = login_.StartManager();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    void cleanup() { login_.StopManager(); }

    void reportsOnceWhetherTheDesktopLocked_data();
    void reportsOnceWhetherTheDesktopLocked();
    void followsTheSessionAfterItLocked();
    void aRefusalAfterThePatienceEndsNoLaterLock();
    void aRefusalAfterTheLockerHasGone();

private:
    PrivateLogin login_;
};

void TestDesktopLocker::reportsOnceWhetherTheDesktopLocked_data()
{
    // How the login manager is set up, what the stand-in locker does (no stand-in where it is empty), how
    // often Lock() is called, and what is told when: the reason's telling part, empty for Locked().
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QStringList>("locker");
    QTest::addColumn<int>("lockCalls");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("earliestMs");
    QTest::addColumn<int>("latestMs");

    const int late = PatienceMs + 1500;
    QTest::newRow("answered at once")
        << u"plain"_s << QStringList{u"--delay"_s, u"0"_s} << 1 << QString() << 0 << 2000;
    QTest::newRow("answered after a second")
        << u"plain"_s << QStringList{u"--delay"_s, u"1"_s} << 1 << QString() << 900 << 3000;
    QTest::newRow("answered after the patience")
        << u"plain"_s << QStringList{u"--delay"_s, QString::number(late / 1000.0)} << 1 << NotAnswered
        << PatienceMs - 100 << PatienceMs + 1000;
    QTest::newRow("LockedHint already true")
        << u"locked"_s << QStringList{u"--never"_s} << 1 << QString() << 0 << 2000;
    QTest::newRow("LockedHint not a boolean") << u"odd hint"_s << QStringList{u"--never"_s} << 1
                                              << NotAnswered << PatienceMs - 100 << PatienceMs + 1000;
    QTest::newRow("Lock() again while the locker is asked")
        << u"plain"_s << QStringList{u"--delay"_s, u"1"_s} << 2 << QString() << 900 << 3000;
    QTest::newRow("no login manager") << u"none"_s << QStringList{} << 1 << NoSession << 0 << 2000;
    QTest::newRow("no such session") << u"no session"_s << QStringList{} << 1 << NoSession << 0 << 2000;
    QTest::newRow("the login manager refuses")
        << u"refusing"_s << QStringList{u"--never"_s} << 1 << Refused << 0 << 2000;
}

void TestDesktopLocker::reportsOnceWhetherTheDesktopLocked()
{
    QFETCH(QString, manager);
    QFETCH(QStringList, locker);
    QFETCH(int, lockCalls);
    QFETCH(QString, reason);
    QFETCH(int, earliestMs);
    QFETCH(int, latestMs);

    if (manager == u"none"_s)
        login_.StopManager();
    if (manager == u"locked"_s)
        QCOMPARE(login_.Call(PrivateLogin::SessionPath, SessionInterface, u"SetLockedHint"_s, {true}).type(),
                 QDBusMessage::ReplyMessage);
    if (manager == u"odd hint"_s)
        QCOMPARE(login_
                     .Call(PrivateLogin::SessionPath, u"org.freedesktop.DBus.Mock"_s, u"UpdateProperties"_s,
                           {SessionInterface, QVariantMap{{u"LockedHint"_s, u"yes"_s}}})
                     .type(),
                 QDBusMessage::ReplyMessage);
    if (manager == u"no session"_s)
        QVERIFY(login_
                    .ReplaceMethod(PrivateLogin::ManagerPath, u"org.freedesktop.login1.Manager"_s,
                                   u"GetSession"_s, u"s"_s, u"o"_s,
                                   u"raise dbus.exceptions.DBusException('No session', "
                                   "name='org.freedesktop.login1.NoSuchSession')"_s)
                    .isEmpty());
    if (manager == u"refusing"_s)
        QVERIFY(login_
                    .ReplaceMethod(PrivateLogin::SessionPath, SessionInterface, u"Lock"_s, u""_s, u""_s,
                                   u"raise dbus.exceptions.DBusException('Not allowed', "
                                   "name='org.freedesktop.DBus.Error.AccessDenied')"_s)
                    .isEmpty());
    if (!locker.isEmpty()) {
        const QString problem = login_.StartLocker(locker);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const int hintsBefore = manager == u"locked"_s ? 1 : 0;

    // Asked at once, while the login manager still looks for the session.
    LoginManager loginManager;
    DesktopLocker desktop(loginManager);
    QSignalSpy locked(&desktop, &DesktopLocker::Locked);
    QSignalSpy failed(&desktop, &DesktopLocker::Failed);
    loginManager.Start();
    QElapsedTimer clock;
    clock.start();
    desktop.Lock();
    // Again once the session has been asked: answered by the first, not asked again.
    for (int call = 1; call < lockCalls; ++call) {
        QTRY_COMPARE(login_.CallsOf(PrivateLogin::SessionPath, u"Lock"_s), 1);
        desktop.Lock();
    }
    QCOMPARE(locked.count() + failed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(locked.count() + failed.count(), 1, PatienceMs + 3000);
    const qint64 tookMs = clock.elapsed();
    QVERIFY2(
        tookMs >= earliestMs && tookMs <= latestMs,
        qPrintable(u"told after %1 ms, not within %2 to %3 ms"_s.arg(tookMs).arg(earliestMs).arg(latestMs)));
    if (reason.isEmpty()) {
        QCOMPARE(locked.count(), 1);
        QVERIFY(desktop.IsLocked());
    } else {
        QCOMPARE(failed.count(), 1);
        const QString told = failed.constFirst().constFirst().toString();
        QVERIFY2(told.startsWith(NotLocked) && told.contains(reason), qPrintable(told));
        QVERIFY(!desktop.IsLocked());
    }

    // An answer after the report, a second Lock() or a late reply tells nothing more.
    if (locker.contains(u"--delay"_s))
        QTRY_COMPARE_WITH_TIMEOUT(login_.LockerAnswers(), 1, PatienceMs + 3000);
    QTest::qWait(SettleMs);
    QCOMPARE(locked.count() + failed.count(), 1);
    QVERIFY(desktop.IsLocked() == reason.isEmpty());
    if (manager == u"none"_s)
        return;
    // The session was asked no more than once, and only the desktop's locker set its hint.
    const int asks = login_.CallsOf(PrivateLogin::SessionPath, u"Lock"_s);
    QVERIFY2(asks == 0 || asks == 1, qPrintable(u"asked %1 times"_s.arg(asks)));
    QCOMPARE(login_.CallsOf(PrivateLogin::SessionPath, u"SetLockedHint"_s),
             hintsBefore + login_.LockerAnswers());
}

void TestDesktopLocker::followsTheSessionAfterItLocked()
{
    QVERIFY(login_.StartLocker({}).isEmpty());
    LoginManager loginManager;
    DesktopLocker desktop(loginManager);
    QSignalSpy locked(&desktop, &DesktopLocker::Locked);
    QSignalSpy unlocked(&desktop, &DesktopLocker::Unlocked);
    QSignalSpy failed(&desktop, &DesktopLocker::Failed);
    QVERIFY(loginManager.Start());
    desktop.Lock();
    QTRY_COMPARE(locked.count(), 1);
    // Still locked once the patience has passed.
    QTest::qWait(PatienceMs + SettleMs);
    QCOMPARE(failed.count(), 0);
    QVERIFY(desktop.IsLocked());

    // Asked again while locked: told soon, never inside the call, the session not asked again.
    desktop.Lock();
    QCOMPARE(locked.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(locked.count(), 2, 1000);
    QCOMPARE(login_.CallsOf(PrivateLogin::SessionPath, u"Lock"_s), 1);
    QVERIFY(desktop.IsLocked());
    QCOMPARE(unlocked.count(), 0);

    // The desktop unlocks the session.
    QCOMPARE(login_.Call(PrivateLogin::SessionPath, SessionInterface, u"SetLockedHint"_s, {false}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(unlocked.count(), 1);
    QVERIFY(!desktop.IsLocked());

    // A new lock asks the session again and waits for its locker again.
    desktop.Lock();
    QTRY_COMPARE(locked.count(), 3);
    QCOMPARE(login_.CallsOf(PrivateLogin::SessionPath, u"Lock"_s), 2);
    QCOMPARE(login_.LockerAnswers(), 2);
    QCOMPARE(unlocked.count(), 1);
    QCOMPARE(failed.count(), 0);
}

void TestDesktopLocker::aRefusalAfterThePatienceEndsNoLaterLock()
{
    // The first Lock call is refused only after the patience; the login manager answers nothing meanwhile.
    const int refusedAfterS = PatienceMs / 1000 + 1;
    QVERIFY(login_
                .ReplaceMethod(PrivateLogin::SessionPath, SessionInterface, u"Lock"_s, u""_s, u""_s,
                               u"if not getattr(self, 'refused_once', False):\n"
                               "    self.refused_once = True\n"
                               "    __import__('time').sleep(%1)\n"
                               "    raise dbus.exceptions.DBusException('Not allowed', "
                               "name='org.freedesktop.DBus.Error.AccessDenied')\n"
                               "self.EmitSignal('', 'Lock', '', [])"_s.arg(refusedAfterS))
                .isEmpty());
    QVERIFY(login_.StartLocker({}).isEmpty());
    LoginManager loginManager;
    DesktopLocker desktop(loginManager);
    QSignalSpy locked(&desktop, &DesktopLocker::Locked);
    QSignalSpy failed(&desktop, &DesktopLocker::Failed);
    QVERIFY(loginManager.Start());
    desktop.Lock();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, PatienceMs + 1000);
    QVERIFY(failed.constFirst().constFirst().toString().contains(NotAnswered));

    // Asked again before the first refusal comes: that refusal is no answer to this lock.
    desktop.Lock();
    QTRY_COMPARE_WITH_TIMEOUT(locked.count() + failed.count(), 2, PatienceMs + 1000);
    QCOMPARE(locked.count(), 1);
}

void TestDesktopLocker::aRefusalAfterTheLockerHasGone()
{
    QVERIFY(login_
                .ReplaceMethod(PrivateLogin::SessionPath, SessionInterface, u"Lock"_s, u""_s, u""_s,
                               u"__import__('time').sleep(1)\n"
                               "raise dbus.exceptions.DBusException('Not allowed', "
                               "name='org.freedesktop.DBus.Error.AccessDenied')"_s)
                .isEmpty());
    LoginManager loginManager;
    QVERIFY(loginManager.Start());
    auto desktop = std::make_unique<DesktopLocker>(loginManager);
    QSignalSpy failed(desktop.get(), &DesktopLocker::Failed);
    desktop->Lock();
    // Gone once the session has been asked, before the refusal comes.
    QTRY_COMPARE(login_.CallsOf(PrivateLogin::SessionPath, u"Lock"_s), 1);
    desktop.reset();
    QTest::qWait(1500);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(loginManager.Session(), LoginManager::SessionSearch::Found);
}

QTEST_GUILESS_MAIN(TestDesktopLocker)
#include "tst_desktop_locker.moc"
