#include "GermanTexts.h"
#include "GraphicalButton.h"
#include "LockFixture.h"
#include "LockScreen.h"
#include "MessageService.h"
#include "SharpPictures.h"
#include "Twips.h"
#include "frmchngpass.h"
#include "frmcode.h"
#include "screenlock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestScreenLock : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<LockFixture>(); }
    void cleanup() { fixture.reset(); }

    void stateTable_data();
    void stateTable();
    void lockButtonTwiceGivesOneWindow();
    void noPasswordSetUpTellsInsteadOfLocking();
    void closeRequestLeavesTheLockUp();
    void layout();
    void tabOrderRunsRightToLeft();
    void lockWindowSaysTheScreenIsLocked();
    void buttonsAreReachableNamedPushButtons_data();
    void buttonsAreReachableNamedPushButtons();
    void pictureOnlyDecorates();
    void spaceAndEnterPressAFocusedButton_data();
    void spaceAndEnterPressAFocusedButton();
    void swallowedKeysPressNoButton_data();
    void swallowedKeysPressNoButton();
    void focusedButtonShowsIt();
    void longerCaptionsFit_data();
    void longerCaptionsFit();
    void germanTextsAreShownAndFit_data();
    void germanTextsAreShownAndFit();
    void picturesAreSharpAtRatio2_data();
    void picturesAreSharpAtRatio2();
    void pictureAndButtonsStayWholeOnThePrimaryScreen();
    void messagesWaitUntilTheUnlock();
    void grabIsTakenBackTheMomentAPopupCloses();
    void sessionUnlockEndsTheLockAndItsDialogs();
    void lockAgainLeavesTheKeyboardInTheOpenDialog_data();
    void lockAgainLeavesTheKeyboardInTheOpenDialog();

private:
    static screenlock& Lock() { return DefaultForms::Get<screenlock>(); }
    static frmcode& Code() { return DefaultForms::Get<frmcode>(); }
    void Do(const QString& event);
    static Lock::GraphicalButton* Button(const QString& name);
    static QWidget* LockUp();

    std::unique_ptr<LockFixture> fixture;
};

// One user action by name: the bar's lock button, a lock window button, or an answer in the password dialog.
void TestScreenLock::Do(const QString& event)
{
    if (event == QLatin1String("lock")) {
        LockScreen();
    } else if (event == QLatin1String("unlock")) {
        QTest::mouseClick(Lock().pas, Qt::LeftButton);
    } else if (event == QLatin1String("relock")) {
        QTest::mouseClick(Lock().nopas, Qt::LeftButton);
    } else if (event == QLatin1String("change")) {
        QTest::mouseClick(Lock().chnpas, Qt::LeftButton);
    } else if (event == QLatin1String("cancel")) {
        QTest::mouseClick(Code().cmdCancel, Qt::LeftButton);
    } else {
        const QString typed = event == QLatin1String("right")       ? LockFixture::Password
                              : event == QLatin1String("wrongcase") ? LockFixture::Password.toUpper()
                                                                    : QStringLiteral("guess");
        Type(Code().txtPassword, typed);
        QTest::mouseClick(Code().cmdOK, Qt::LeftButton);
        WaitForPasswordWork();
    }
}

void TestScreenLock::stateTable_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("lockShown");
    QTest::addColumn<bool>("passwordShown");
    QTest::addColumn<bool>("changeShown");

    QTest::newRow("lock starts locked") << "lock" << false << true << false << false;
    QTest::newRow("first Unlock opens the dialog") << "lock unlock" << false << true << true << false;
    QTest::newRow("accepted password leaves the lock up")
        << "lock unlock right" << true << true << false << false;
    QTest::newRow("refused password keeps the dialog")
        << "lock unlock wrong" << false << true << true << false;
    QTest::newRow("other letter case refused") << "lock unlock wrongcase" << false << true << true << false;
    QTest::newRow("cancel hides the dialog") << "lock unlock cancel" << false << true << false << false;
    QTest::newRow("Unlock after cancel asks again")
        << "lock unlock cancel unlock" << false << true << true << false;
    QTest::newRow("Relock while locked") << "lock relock" << false << true << false << false;
    QTest::newRow("Relock leaves an open dialog open")
        << "lock unlock relock" << false << true << true << false;
    QTest::newRow("second Unlock closes the lock")
        << "lock unlock right unlock" << true << false << false << false;
    QTest::newRow("Relock after an accepted password")
        << "lock unlock right relock" << false << true << false << false;
    QTest::newRow("Unlock after Relock asks again")
        << "lock unlock right relock unlock" << false << true << true << false;
    QTest::newRow("lock after unlock starts locked")
        << "lock unlock right unlock lock" << false << true << false << false;
    QTest::newRow("lock button again changes nothing")
        << "lock unlock right lock" << true << true << false << false;
    QTest::newRow("change Password while locked") << "lock change" << false << true << false << true;
    QTest::newRow("change Password while opened")
        << "lock unlock right change" << true << true << false << true;
}

void TestScreenLock::stateTable()
{
    QFETCH(QString, events);
    QFETCH(bool, unlocked);
    QFETCH(bool, lockShown);
    QFETCH(bool, passwordShown);
    QFETCH(bool, changeShown);

    // A lock left open by an earlier unlock leaves the flag set; every new lock must clear it.
    Module1::Unlocked = true;
    for (const QString& event : events.split(QLatin1Char(' ')))
        Do(event);

    QCOMPARE(Module1::Unlocked, unlocked);
    QCOMPARE(Lock().IsLoaded(), lockShown);
    QCOMPARE(Lock().IsVisible(), lockShown);
    QCOMPARE(Code().IsVisible(), passwordShown);
    QCOMPARE(DefaultForms::Get<frmchngpass>().IsVisible(), changeShown);
    // Only the refused attempts speak.
    const qsizetype refused = events.count(QStringLiteral("wrong"));
    QCOMPARE(qsizetype(fixture->services.messages.shown.size()), refused);
    // Locking and unlocking write nothing.
    QVERIFY(fixture->services.settings.writes.empty());
}

void TestScreenLock::lockButtonTwiceGivesOneWindow()
{
    LockScreen();
    QWidget* const first = Lock().Window();
    Lock().Hide();
    LockScreen();
    QCOMPARE(Lock().Window(), first);
    QVERIFY(Lock().IsVisible());
    QCOMPARE(Forms::Count(), 1);
}

void TestScreenLock::noPasswordSetUpTellsInsteadOfLocking()
{
    Module1::LockPassword.clear();
    LockScreen();
    QVERIFY(!Lock().IsLoaded());
    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    const auto& message = fixture->services.messages.shown.front();
    QVERIFY2(message.text.contains(QLatin1String("no lock password is set up")), qPrintable(message.text));
    QVERIFY(message.text.contains(QLatin1String("InitialPassword")));
    QCOMPARE(message.title, QStringLiteral("Orvane"));
}

void TestScreenLock::closeRequestLeavesTheLockUp()
{
    LockScreen();
    Lock().Window()->close();
    QVERIFY(Lock().IsLoaded());
    QVERIFY(Lock().IsVisible());
    QCOMPARE(Module1::Unlocked, false);
}

void TestScreenLock::layout()
{
    LockScreen();
    QWidget* window = Lock().Window();
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window->windowType(), Qt::Tool); // kept off the task bar
    QVERIFY(window->windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(window->windowIcon().pixmap(32, 32).toImage(),
             QIcon(QStringLiteral(":/pictures/lock.ico")).pixmap(32, 32).toImage());

    QCOMPARE(Lock().Picture1->geometry(), Twips::Rect(-120, -120, 11895, 9015));
    QCOMPARE(Lock().Picture1->pixmap().size(), QSize(800, 600));
    QVERIFY(!Lock().Picture1->hasScaledContents());

    const struct {
        Lock::GraphicalButton* button;
        QString caption;
        QRect place;
        QString picture;
    } buttons[] = {
        {Lock().nopas, QStringLiteral("Relock"), Twips::Rect(3240, 7440, 735, 855),
         QStringLiteral(":/pictures/padlock_closed.ico")},
        {Lock().pas, QStringLiteral("Unlock"), Twips::Rect(4080, 7440, 615, 855),
         QStringLiteral(":/pictures/padlock_open.ico")},
        {Lock().chnpas, QStringLiteral("change Password"), Twips::Rect(4800, 7440, 855, 855),
         QStringLiteral(":/pictures/key.ico")},
    };
    for (const auto& [button, caption, place, picture] : buttons) {
        QCOMPARE(button->text(), caption);
        // On the picture, at their places within it.
        QCOMPARE(QRect(button->mapToGlobal(QPoint(0, 0)) - Lock().Picture1->mapToGlobal(QPoint(0, 0)),
                       button->size()),
                 place);
        // Above the picture, where a click finds them.
        QCOMPARE(window->childAt(button->mapTo(window, button->rect().center())), button);
        const QImage shown = button->icon().pixmap(32, 32).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, QIcon(picture).pixmap(32, 32).toImage());
    }
    // Neither Enter nor Esc is taken by a default or cancel button.
    QVERIFY(window->findChildren<QPushButton*>().isEmpty());
}

namespace {
// The image of the given size as drawn in a picture file (an icon file holds several).
QImage DrawnImage(const QString& path, const QSize& size)
{
    QImageReader reader(path);
    QImage image;
    while (reader.read(&image))
        if (image.size() == size)
            return image.convertToFormat(QImage::Format_ARGB32);
    return {};
}
} // namespace

// On a screen of two device pixels to a pixel each picture is the one drawn at twice the size, not the 1x
// drawing enlarged (blurred).
void TestScreenLock::picturesAreSharpAtRatio2_data()
{
    QTest::addColumn<QString>("shownBy");
    QTest::addColumn<QString>("doubled");
    QTest::newRow("backdrop") << "Picture1"
                              << ":/pictures/lockscreen@2x.bmp";
    QTest::newRow("window icon") << ""
                                 << ":/pictures/lock@2x.ico";
    QTest::newRow("Relock") << "nopas"
                            << ":/pictures/padlock_closed@2x.ico";
    QTest::newRow("Unlock") << "pas"
                            << ":/pictures/padlock_open@2x.ico";
    QTest::newRow("change Password") << "chnpas"
                                     << ":/pictures/key@2x.ico";
}

void TestScreenLock::picturesAreSharpAtRatio2()
{
    QFETCH(QString, shownBy);
    QFETCH(QString, doubled);
    LockScreen();
    QWidget* window = Lock().Window();
    QPixmap shown;
    if (shownBy == QLatin1String("Picture1")) {
        // The test's screen has a ratio of 1, so the lock's own loading is asked for a ratio of 2.
        shown = SharpPixmap(QStringLiteral(":/pictures/lockscreen.bmp"), 2);
        QCOMPARE(shown.deviceIndependentSize().toSize(), Lock().Picture1->pixmap().size());
    } else {
        auto* button = window->findChild<Lock::GraphicalButton*>(shownBy);
        const QIcon icon = button ? button->icon() : window->windowIcon();
        shown = icon.pixmap(QSize(32, 32), 2);
    }
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    const QImage drawn = DrawnImage(doubled, shown.size());
    QVERIFY2(!drawn.isNull(), qPrintable(doubled + QStringLiteral(" has no image of the shown size")));
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), drawn);
}

Lock::GraphicalButton* TestScreenLock::Button(const QString& name)
{
    return Lock().Window()->findChild<Lock::GraphicalButton*>(name);
}

// Locks and waits until the lock window has the keyboard.
QWidget* TestScreenLock::LockUp()
{
    LockScreen();
    QWidget* window = Lock().Window();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the lock window did not become active");
    return window;
}

// The keys go in through the window, as the window system gives them: to the control with the focus.
void TestScreenLock::tabOrderRunsRightToLeft()
{
    QWidget* window = LockUp();
    QTRY_COMPARE(QApplication::focusWidget(), Lock().pas);
    const QStringList expected = {QStringLiteral("nopas"), QStringLiteral("chnpas"), QStringLiteral("pas")};
    for (const QString& name : expected) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
}

void TestScreenLock::lockWindowSaysTheScreenIsLocked()
{
    QWidget* window = LockUp();
    QAccessibleInterface* lock = QAccessible::queryAccessibleInterface(window);
    QVERIFY(lock);
    QCOMPARE(lock->text(QAccessible::Name), QStringLiteral("The screen is locked"));
}

void TestScreenLock::buttonsAreReachableNamedPushButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unlockedBefore");
    QTest::addColumn<bool>("unlockedAfter");
    QTest::addColumn<QString>("opens"); // the dialog a press opens; empty: none
    QTest::newRow("Relock") << "nopas"
                            << "Relock" << true << false << "";
    QTest::newRow("Unlock") << "pas"
                            << "Unlock" << false << false << "frmcode";
    QTest::newRow("change Password") << "chnpas"
                                     << "change Password" << false << false << "frmchngpass";
}

void TestScreenLock::buttonsAreReachableNamedPushButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, unlockedBefore);
    QFETCH(bool, unlockedAfter);
    QFETCH(QString, opens);

    QWidget* window = LockUp();
    QVERIFY2(ReachedByTab(window, Button(button)),
             qPrintable(button + QStringLiteral(" is not reached by Tab")));
    const QString problem = NotANamedPushButton(Button(button), name);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(Button(button));
    QVERIFY(!shown->state().invisible);
    QAccessibleActionInterface* actions = shown->actionInterface();

    // The press does what a click does.
    Module1::Unlocked = unlockedBefore;
    QSignalSpy clicked(Button(button), &QAbstractButton::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(Module1::Unlocked, unlockedAfter);
    QVERIFY(Lock().IsVisible());
    QCOMPARE(Code().IsVisible(), opens == QLatin1String("frmcode"));
    QCOMPARE(DefaultForms::Get<frmchngpass>().IsVisible(), opens == QLatin1String("frmchngpass"));
}

// The picture says nothing and does nothing: the keyboard passes it by and a screen reader skips it, but not
// the buttons that lie on it.
void TestScreenLock::pictureOnlyDecorates()
{
    QWidget* window = LockUp();
    QLabel* picture = Lock().Picture1;
    QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(shown);
    QVERIFY(shown->state().invisible);
    QVERIFY(!shown->state().focusable);

    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != picture);
    }
    for (Lock::GraphicalButton* button : {Lock().nopas, Lock().pas, Lock().chnpas}) {
        for (QAccessibleInterface* above = QAccessible::queryAccessibleInterface(button)->parent(); above;
             above = above->parent())
            QVERIFY2(!above->state().invisible,
                     qPrintable(button->objectName() +
                                QStringLiteral(" lies within something a screen reader skips")));
    }
}

void TestScreenLock::spaceAndEnterPressAFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const char* button : {"nopas", "pas", "chnpas"}) {
        QTest::addRow("%s Space", button) << button << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::addRow("%s Return", button) << button << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("%s keypad Enter", button) << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void TestScreenLock::spaceAndEnterPressAFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QWidget* window = LockUp();
    Button(button)->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(Button(button), &QAbstractButton::clicked);
    QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(Lock().IsVisible());
}

// With the lock up, keys meant for the window manager (its window menu, switching windows, closing) or
// another program reach the lock's focused button; they must not press it.
void TestScreenLock::swallowedKeysPressNoButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+Space") << int(Qt::Key_Space) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier);
    QTest::newRow("Meta+Space") << int(Qt::Key_Space) << int(Qt::MetaModifier);
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier);
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << int(Qt::AltModifier);
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier);
    QTest::newRow("Alt+U") << int(Qt::Key_U) << int(Qt::AltModifier);
}

void TestScreenLock::swallowedKeysPressNoButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QWidget* window = LockUp();
    for (Lock::GraphicalButton* button : {Lock().nopas, Lock().pas, Lock().chnpas}) {
        // Relock would leave no trace while locked; an opened lock shows whether it was pressed.
        Module1::Unlocked = true;
        button->setFocus(Qt::TabFocusReason);
        QSignalSpy pressed(button, &QAbstractButton::pressed);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::qWait(50);
        QVERIFY2(pressed.isEmpty() && clicked.isEmpty(), qPrintable(button->objectName()));
        QVERIFY(Module1::Unlocked);
        QVERIFY(Lock().IsVisible());
        QVERIFY(!Code().IsVisible());
        QVERIFY(!DefaultForms::Get<frmchngpass>().IsVisible());
        QCOMPARE(QApplication::focusWidget(), button);
    }
}

// A focused button shows it however the focus came: the lock opens with a button focused, before any key.
void TestScreenLock::focusedButtonShowsIt()
{
    LockUp();
    Lock().pas->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(Lock().pas->hasFocus());
    const QImage focused = Lock().pas->grab().toImage();
    Lock().nopas->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!Lock().pas->hasFocus());
    QVERIFY(focused != Lock().pas->grab().toImage());
}

// Captions at least 40% longer than the English ones, in a language whose words run long (German), in the
// buttons' fixed sizes: every word whole within the button and every line in it.
void TestScreenLock::longerCaptionsFit_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Relock") << "nopas"
                            << "Erneut sperren";
    QTest::newRow("Unlock") << "pas"
                            << "Entsperren";
    QTest::newRow("change Password") << "chnpas"
                                     << "Passwort neu vergeben";
}

void TestScreenLock::longerCaptionsFit()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);

    LockScreen();
    Lock::GraphicalButton* shown = Button(button);
    QVERIFY(caption.size() >= shown->text().size() * 14 / 10);
    shown->setText(caption);
    QVERIFY(TextFits(caption, shown->CaptionFont(), shown->CaptionRoom(), true, shown));
    // Made no smaller than needed: a short caption keeps the button's font.
    shown->setText(QStringLiteral("Ok"));
    QCOMPARE(shown->CaptionFont(), shown->font());
}

void TestScreenLock::germanTextsAreShownAndFit_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("english");
    QTest::newRow("Relock") << "nopas"
                            << "Relock";
    QTest::newRow("Unlock") << "pas"
                            << "Unlock";
    QTest::newRow("change Password") << "chnpas"
                                     << "change Password";
}

// With a German translation loaded the lock speaks German, and its captions fit their buttons.
void TestScreenLock::germanTextsAreShownAndFit()
{
    QFETCH(QString, button);
    QFETCH(QString, english);

    const GermanTexts german;
    QWidget* window = LockUp();
    QCOMPARE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name),
             GermanTexts::Of(QStringLiteral("The screen is locked")));
    Lock::GraphicalButton* shown = Button(button);
    QCOMPARE(shown->text(), GermanTexts::Of(english));
    // Read without the access key's mark and the soft hyphen where a long word may break.
    QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name),
             QString(GermanTexts::Of(english)).remove(QLatin1Char('&')).remove(QChar(0x00AD)));
    QVERIFY(TextFits(shown->text(), shown->CaptionFont(), shown->CaptionRoom(), true, shown));
}

void TestScreenLock::lockAgainLeavesTheKeyboardInTheOpenDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("password dialog") << "unlock"
                                     << "Password";
    QTest::newRow("change dialog") << "change"
                                   << "Change Password";
}

// A lock request while the lock is up (the command, idle, the lock key) with a password dialog open: the
// keyboard stays in the box the user was typing in, and so does what was typed.
void TestScreenLock::lockAgainLeavesTheKeyboardInTheOpenDialog()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    LockUp();
    Do(button);
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == dialog)
            shown = window;
    }
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QWidget* const box = shown->focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(box));
    // No widget named: the keys go where Qt routes them, to the focused control.
    QWidget* const focused = nullptr;
    QTest::keyClicks(focused, QStringLiteral("hal"));
    LockScreen();
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), shown);
    QTest::keyClicks(focused, QStringLiteral("f"));
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(qobject_cast<QLineEdit*>(box)->text(), QStringLiteral("half"));
}

QTEST_MAIN(TestScreenLock)
#include "tst_screenlock.moc"

// Also run at a scale factor of 2, where the designed 800 x 600 picture is larger than the screen's logical
// size.
void TestScreenLock::pictureAndButtonsStayWholeOnThePrimaryScreen()
{
    LockScreen();
    const QRect screen(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size());
    for (Lock::GraphicalButton* button : {Lock().nopas, Lock().pas, Lock().chnpas}) {
        const QRect place(button->mapTo(Lock().Window(), QPoint(0, 0)), button->size());
        QVERIFY2(screen.contains(place), qPrintable(button->text() + QStringLiteral(" lies off the screen")));
    }
    const QSizeF picture = Lock().Picture1->pixmap().deviceIndependentSize();
    QVERIFY(picture.width() <= screen.width() && picture.height() <= screen.height());
    // Scaled as a whole: the picture still spans its buttons.
    QVERIFY(Lock().chnpas->geometry().right() < picture.width());
}

void TestScreenLock::messagesWaitUntilTheUnlock()
{
    auto& shown = fixture->services.messages.shown;
    LockScreen();
    // Something behind the lock fails meanwhile (a program started just before).
    ShowMessage(QStringLiteral("It ended at once."));
    QVERIFY(shown.empty());
    // The lock's own messages are not held.
    Do(QStringLiteral("unlock"));
    Do(QStringLiteral("wrong"));
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, QStringLiteral("Invalid Password, try again!"));
    Do(QStringLiteral("right"));
    Do(QStringLiteral("unlock"));
    QTRY_COMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[1].text, QStringLiteral("It ended at once."));
    // Once the lock is gone nothing waits.
    ShowMessage(QStringLiteral("Again."));
    QCOMPARE(shown.size(), size_t(3));
}

void TestScreenLock::grabIsTakenBackTheMomentAPopupCloses()
{
    LockScreen();
    Do(QStringLiteral("unlock"));
    // The password box has no menu that would take the grab in the first place.
    QCOMPARE(Code().txtPassword->contextMenuPolicy(), Qt::NoContextMenu);
    QMenu menu;
    menu.addAction(QStringLiteral("Any popup"));
    menu.popup(QPoint(10, 10));
    QTRY_VERIFY(menu.isVisible());
    // Qt lets the grab go as a popup closes; a key pressed before the grab is back reaches the window
    // manager.
    fixture->grab.held = false;
    const int takes = fixture->grab.takes;
    menu.close();
    QVERIFY2(fixture->grab.takes > takes, "the grab was not taken back before the event loop ran again");
    QVERIFY(fixture->grab.held);
}

// The login manager's unlock, sent once the user has authenticated there: no password asked, and no dialog
// with a half-typed password left on the screen.
void TestScreenLock::sessionUnlockEndsTheLockAndItsDialogs()
{
    LockScreen();
    Do(QStringLiteral("unlock"));
    QTest::keyClicks(Code().txtPassword, QStringLiteral("half"));
    Do(QStringLiteral("change"));
    QVERIFY(DefaultForms::Get<frmchngpass>().IsVisible());
    QSignalSpy ended(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended);
    Lock::EndBySession();
    QVERIFY(!Lock::IsEngaged());
    QVERIFY(!Code().IsVisible());
    QVERIFY(Code().txtPassword->text().isEmpty());
    QVERIFY(!DefaultForms::Get<frmchngpass>().IsVisible());
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(fixture->grab.releases > 0);
}
