#include "GraphicalButton.h"
#include "LockFixture.h"
#include "PictureButton.h"
#include "Twips.h"
#include "UnloadAllForms.h"
#include "frmMain.h"
#include "frmcode.h"
#include "frmcust.h"
#include "frmuser.h"
#include "screenlock.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

// The lock with the real bar behind it: a lock that cannot keep the keyboard is not shown, and while the lock
// is up nothing of the bar answers; after the unlock everything does again.
class TestLockHolds : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void grabHeldElsewhereTellsInsteadOfLocking_data();
    void grabHeldElsewhereTellsInsteadOfLocking();
    void grabFreedWithinPatienceLocks();
    void barTakesNoInputWhileLocked_data();
    void barTakesNoInputWhileLocked();
    void unlockGivesTheBarAndTheInputBack();
    void barUnloadStillEndsTheLock();
    void coversEveryScreen();

private:
    static frmMain& Bar() { return *Module1::MainWindow; }
    static screenlock& Lock() { return DefaultForms::Get<screenlock>(); }
    void Unlock();
    void Act(const QString& action);

    std::unique_ptr<LockFixture> fixture;
};

void TestLockHolds::init()
{
    fixture = std::make_unique<LockFixture>();
    Module1::MainWindow = new frmMain;
    Bar().Show();
    QVERIFY(QTest::qWaitForWindowExposed(Bar().Window()));
    // Loading the bar read the installation's password; the tests type the fixture's.
    Module1::SetPassword(LockFixture::Password);
}

void TestLockHolds::cleanup()
{
    UnloadAllForms();
    delete Module1::MainWindow;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fixture.reset();
}

void TestLockHolds::Unlock()
{
    QTest::mouseClick(Lock().pas, Qt::LeftButton);
    auto& code = DefaultForms::Get<frmcode>();
    Type(code.txtPassword, LockFixture::Password);
    QTest::mouseClick(code.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();
    QTest::mouseClick(Lock().pas, Qt::LeftButton);
    QVERIFY(!Lock().IsLoaded());
}

// What a user can do to the bar: its access keys typed as a person types (to the window with the keyboard,
// after an attempt to give the bar the keyboard, as Alt+Tab would), a click on a control, its close box.
void TestLockHolds::Act(const QString& action)
{
    QWidget* window = Bar().Window();
    if (action.startsWith(QLatin1String("Alt+"))) {
        window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow());
        QTest::keyClick(QApplication::activeWindow(), action.back().toLower().toLatin1(), Qt::AltModifier);
    } else if (action == QLatin1String("close box"))
        window->close();
    else if (auto* picture = window->findChild<PictureButton*>(action))
        QTest::mouseClick(picture, Qt::LeftButton);
    else
        QTest::mouseClick(window->findChild<QPushButton*>(action), Qt::LeftButton);
}

void TestLockHolds::grabHeldElsewhereTellsInsteadOfLocking_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("message");
    QTest::newRow("keyboard") << int(Lock::InputGrab::Result::KeyboardTaken)
                              << "The screen could not be locked: another program holds the keyboard.";
    QTest::newRow("pointer") << int(Lock::InputGrab::Result::PointerTaken)
                             << "The screen could not be locked: another program holds the mouse.";
}

void TestLockHolds::grabHeldElsewhereTellsInsteadOfLocking()
{
    QFETCH(int, refusal);
    QFETCH(QString, message);
    fixture->grab.refusal = Lock::InputGrab::Result(refusal);
    fixture->grab.refusals = 1000;

    QTest::mouseClick(Bar().lock, Qt::LeftButton);

    QVERIFY(!Lock().IsLoaded());
    QVERIFY2(fixture->grab.takes > 1, "the lock gave up without trying again");
    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    QCOMPARE(fixture->services.messages.shown.front().text, message);
    QCOMPARE(fixture->services.messages.shown.front().title, QStringLiteral("Orvane"));
    QVERIFY(Bar().Window()->isEnabled());
    QCOMPARE(Forms::Count(), 1);
}

void TestLockHolds::grabFreedWithinPatienceLocks()
{
    fixture->grab.refusals = 2;
    QTest::mouseClick(Bar().lock, Qt::LeftButton);
    QVERIFY(Lock().IsVisible());
    QVERIFY(fixture->grab.held);
    QVERIFY(fixture->services.messages.shown.empty());
}

void TestLockHolds::barTakesNoInputWhileLocked_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("opensWindow"); // what the same action does once unlocked; else the program ends
    QTest::newRow("User Icons access key") << "Alt+U" << true;
    QTest::newRow("Custom Icons access key") << "Alt+C" << true;
    QTest::newRow("User Icons click") << "Command1" << true;
    QTest::newRow("Custom Icons click") << "Command2" << true;
    QTest::newRow("exit picture") << "exit" << false;
    QTest::newRow("close box") << "close box" << false;
}

void TestLockHolds::barTakesNoInputWhileLocked()
{
    QFETCH(QString, action);
    QFETCH(bool, opensWindow);

    QTest::mouseClick(Bar().lock, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(Lock().Window()));
    Act(action);
    // An access key clicks its button a moment later (an animated click); give it the time it would take.
    QTest::qWait(300);
    QVERIFY(Bar().IsLoaded());
    QVERIFY(Lock().IsVisible());
    QCOMPARE(Forms::Count(), 2); // the bar and the lock, nothing opened
    QVERIFY(fixture->grab.held);
    QCOMPARE(QApplication::activeWindow(), Lock().Window());

    Unlock();
    const int before = Forms::Count();
    Act(action);
    QTRY_COMPARE(Forms::Count(), opensWindow ? before + 1 : 0);
}

void TestLockHolds::unlockGivesTheBarAndTheInputBack()
{
    QTest::mouseClick(Bar().lock, Qt::LeftButton);
    QVERIFY(!Bar().Window()->isEnabled());
    QVERIFY(fixture->grab.held);
    Unlock();
    QVERIFY(Bar().Window()->isEnabled());
    QVERIFY(!fixture->grab.held);
    QCOMPARE(fixture->grab.releases, 1);
    // A second lock holds again and gives back again.
    QTest::mouseClick(Bar().lock, Qt::LeftButton);
    QVERIFY(!Bar().Window()->isEnabled());
    Unlock();
    QVERIFY(Bar().Window()->isEnabled());
    QCOMPARE(fixture->grab.releases, 2);
}

void TestLockHolds::barUnloadStillEndsTheLock()
{
    QTest::mouseClick(Bar().lock, Qt::LeftButton);
    Bar().Unload();
    QVERIFY(!Lock().IsLoaded());
    QVERIFY(!fixture->grab.held);
    QCOMPARE(Forms::Count(), 0);
}

void TestLockHolds::coversEveryScreen()
{
    QTest::mouseClick(Bar().lock, Qt::LeftButton);
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= screen->geometry();
    QWidget* window = Lock().Window();
    QCOMPARE(window->geometry(), all);
    QVERIFY(window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The picture lies at the primary screen's corner, at its designed place.
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().topLeft();
    QCOMPARE(Lock().Picture1->mapTo(window, QPoint(0, 0)) + window->geometry().topLeft(),
             corner + Twips::Point(-120, -120));
}

QTEST_MAIN(TestLockHolds)
#include "tst_lock_holds.moc"
