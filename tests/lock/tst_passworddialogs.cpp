/*
 * Drives the password dialog and the change-password dialog with keys and clicks, and checks what
 * the user sees, what state changes and what is stored. Many tests run once per dialog: a row
 * gives the dialog's name, and Dialog, Box and Boxes turn it into the live window and its
 * controls. Each test has a new LockFixture, whose recorded messages and settings writes are what
 * the checks read. A password's verdict comes through the event loop, so tests call
 * WaitForPasswordWork before they read it. Tests of the wait after a refusal set a step length
 * themselves, since the fixture's is zero.
 */
#include "GermanTexts.h"
#include "LockFixture.h"
#include "PasswordHash.h"
#include "RefusalDelay.h"
#include "ScopedValue.h"
#include "Twips.h"
#include "frmchngpass.h"
#include "frmcode.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The password dialog and the change-password dialog share their rules for boxes, keys and closing; the rows
// name the dialog they run against.
class TestPasswordDialogs : public QObject {
    Q_OBJECT
private slots:
    // Building the fixture sets the known password and clears the refusal count, so no test
    // inherits a wait or a changed password from the one before.
    void init() { fixture = std::make_unique<LockFixture>(); }
    void cleanup() { fixture.reset(); }

    void layout_data();
    void layout();
    void boxesMaskEveryCharacter_data() { DialogColumn(); }
    void boxesMaskEveryCharacter();
    void okAndCancelHideAndEmpty_data();
    void okAndCancelHideAndEmpty();
    void enterAndEscPressTheButtons_data();
    void enterAndEscPressTheButtons();
    void refusedPasswordIsSelectedAfterTheMessage_data();
    void refusedPasswordIsSelectedAfterTheMessage();
    void closeBoxUnloadsAndReopensAnew_data();
    void closeBoxUnloadsAndReopensAnew();
    void closedWhileRefusalIsShown_data() { DialogColumn(); }
    void closedWhileRefusalIsShown();
    void hiddenDialogKeepsItsPlace_data() { DialogColumn(); }
    void hiddenDialogKeepsItsPlace();
    void tabOrder_data();
    void tabOrder();
    void accessKeys_data();
    void accessKeys();
    void buttonsAreReachableNamedPushButtons_data();
    void buttonsAreReachableNamedPushButtons();
    void boxesAreNamedByTheirLabels_data();
    void boxesAreNamedByTheirLabels();
    void windowsAreNamedByTheirTitles_data() { DialogColumn(); }
    void windowsAreNamedByTheirTitles();
    void germanTextsAreShownAndFit_data() { DialogColumn(); }
    void germanTextsAreShownAndFit();

    void passwordDialogSetsAndClearsUnlocked_data();
    void passwordDialogSetsAndClearsUnlocked();
    void changeChecksInOrder_data();
    void changeChecksInOrder();
    void changedPasswordIsWrittenAndInForce_data();
    void changedPasswordIsWrittenAndInForce();
    void changeReachesAnOpenPasswordDialog();
    void typedPasswordsGoNowhereInClear();
    void refusalDelayGrowsToItsCap();
    void checkRunsOffTheWindowThread_data() { DialogColumn(); }
    void checkRunsOffTheWindowThread();
    void emptyNewPasswordIsRefused();
    void waitAfterRefusal_data() { DialogColumn(); }
    void waitAfterRefusal();

private:
    static void DialogColumn();
    static Form& Dialog(const QString& name);
    static QLineEdit* Box(const QString& dialog, const char* name);
    static QList<QLineEdit*> Boxes(const QString& dialog);
    static void Open(const QString& dialog);
    // In the change dialog, a new password and its confirmation that can be taken, so that a try checks the
    // current password.
    static void FillNewPassword(const QString& dialog);

    // Held by pointer so that it can be built and destroyed around every test and not once for the
    // whole class.
    std::unique_ptr<LockFixture> fixture;
};

// The data for tests that need nothing but the dialog's name; they fetch it as "dialog".
void TestPasswordDialogs::DialogColumn()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("frmcode") << "frmcode";
    QTest::newRow("frmchngpass") << "frmchngpass";
}

// The form is looked up at each call and not kept, because a dialog closed by its close box is
// built anew when it is next shown. Any name other than frmcode gives the change dialog.
Form& TestPasswordDialogs::Dialog(const QString& name)
{
    if (name == QLatin1String("frmcode"))
        return DefaultForms::Get<frmcode>();
    return DefaultForms::Get<frmchngpass>();
}

// Finds the box by its object name in the current window, and gives null when there is none. The
// pointer is good only until that window is destroyed.
QLineEdit* TestPasswordDialogs::Box(const QString& dialog, const char* name)
{
    return Dialog(dialog).Window()->findChild<QLineEdit*>(QLatin1String(name));
}

// One box in the password dialog, three in the change dialog.
QList<QLineEdit*> TestPasswordDialogs::Boxes(const QString& dialog)
{
    return Dialog(dialog).Window()->findChildren<QLineEdit*>();
}

// Opens the dialog as the lock window does; a new window is waited for until it has the keyboard.
void TestPasswordDialogs::Open(const QString& dialog)
{
    // A hidden dialog is still loaded, so this is true for one that is merely shown again. Such a
    // window is not waited for, since it may not become active on the test platform and the wait
    // would fail.
    const bool shownBefore = Dialog(dialog).IsLoaded();
    Dialog(dialog).Show();
    if (!shownBefore)
        QVERIFY(QTest::qWaitForWindowActive(Dialog(dialog).Window()));
}

// Does nothing for the password dialog, so tests can call it for either. The keys are added to
// what the boxes hold, so it expects them to be empty.
void TestPasswordDialogs::FillNewPassword(const QString& dialog)
{
    if (dialog != u"frmchngpass")
        return;
    QTest::keyClicks(Box(dialog, "newpas"), QStringLiteral("fresh-one"));
    QTest::keyClicks(Box(dialog, "conpas"), QStringLiteral("fresh-one"));
}

void TestPasswordDialogs::layout_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    // Given in twips, 1440 to the inch: at 96 dots per inch, 15 twips are a pixel, and 3750 by
    // 1545 is 250 by 103.
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("icon");       // empty: none of its own
    QTest::addColumn<QStringList>("labels"); // name=caption of each label

    QTest::newRow("frmcode") << "frmcode"
                             << "Password" << Twips::Size(3750, 1545) << ":/pictures/padlock_open.ico"
                             << QStringList{QStringLiteral("lblLabels=&Password:")};
    QTest::newRow("frmchngpass") << "frmchngpass"
                                 << "Change Password" << Twips::Size(3750, 2520) << ""
                                 << QStringList{QStringLiteral("lblLabels=&Password:"),
                                                QStringLiteral("lblnewpas=&New Password"),
                                                QStringLiteral("lblconf=&Confirm Password")};
}

void TestPasswordDialogs::layout()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QString, icon);
    QFETCH(QStringList, labels);

    Open(dialog);
    // The keys are sent straight to the two boxes and do not move the focus, which the last check
    // still expects in txtPassword.
    FillNewPassword(dialog);
    QWidget* window = Dialog(dialog).Window();
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->size(), clientSize);
    QCOMPARE(window->minimumSize(), window->maximumSize()); // fixed border
    QCOMPARE(window->pos(), Twips::Point(2835, 3480));
    QCOMPARE(window->windowType(), Qt::Window); // a window of its own in the task bar, not a transient
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // A window without an icon of its own still shows the application's, so the icon alone would
    // not tell them apart. The attribute is set only where the window was given one.
    QCOMPARE(window->testAttribute(Qt::WA_SetWindowIcon), !icon.isEmpty());
    // Icons cannot be compared with each other, so both are drawn at 32 by 32 and the pictures
    // compared.
    if (!icon.isEmpty())
        QCOMPARE(window->windowIcon().pixmap(32, 32).toImage(), QIcon(icon).pixmap(32, 32).toImage());

    for (const QString& entry : labels) {
        // "lblnewpas=&New Password" is cut at the equals sign into the object name and the
        // caption. The & stays in the caption, as it marks the access key.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const auto* label = window->findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), entry.section(QLatin1Char('='), 1));
    }
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // The default button is the one that Enter presses from a box, which
    // enterAndEscPressTheButtons relies on.
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());
    QCOMPARE(QApplication::focusWidget(), Box(dialog, "txtPassword"));
}

void TestPasswordDialogs::boxesMaskEveryCharacter()
{
    QFETCH(QString, dialog);
    Open(dialog);
    for (QLineEdit* box : Boxes(dialog)) {
        QTest::keyClicks(box, QStringLiteral("aB9 "));
        box->insert(QStringLiteral("ü")); // no key of the test keyboard types it
        QCOMPARE(box->text(), QStringLiteral("aB9 ü"));
        // Four typed characters and one inserted give five stars: the blank and the letter beyond
        // ASCII are masked one for one like the rest.
        QCOMPARE(box->displayText(), QStringLiteral("*****"));
    }
}

void TestPasswordDialogs::okAndCancelHideAndEmpty_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button");
    QTest::newRow("password OK") << "frmcode"
                                 << "cmdOK";
    QTest::newRow("password Cancel") << "frmcode"
                                     << "cmdCancel";
    QTest::newRow("change OK") << "frmchngpass"
                               << "cmdOK";
    QTest::newRow("change Cancel") << "frmchngpass"
                                   << "cmdCancel";
}

// OK and Cancel must leave the same traces here: the window hidden but kept, its boxes empty and
// no message.
void TestPasswordDialogs::okAndCancelHideAndEmpty()
{
    QFETCH(QString, dialog);
    QFETCH(QString, button);

    Open(dialog);
    QWidget* const window = Dialog(dialog).Window();
    // Every box gets the current password. In the change dialog that is a right current password
    // and a confirmed new one, equal to the old, so OK is accepted there too.
    for (QLineEdit* box : Boxes(dialog))
        Type(box, LockFixture::Password);
    QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    WaitForPasswordWork();

    // Loaded but not visible is what tells hiding from closing; a closed dialog is no longer
    // loaded.
    QVERIFY(Dialog(dialog).IsLoaded());
    QVERIFY(!window->isVisible());
    QVERIFY(fixture->services.messages.shown.empty());

    Open(dialog);
    QCOMPARE(Dialog(dialog).Window(), window); // hidden, not rebuilt
    for (QLineEdit* box : Boxes(dialog))
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    // The box that takes the keyboard when the window is activated (the offscreen platform does not activate
    // a window shown again).
    QCOMPARE(window->focusWidget(), Box(dialog, "txtPassword"));
    // Nothing typed stays behind an emptied box: its undo history would keep the password in memory for the
    // program's life, growing with every unlock. Undo brings nothing back once the box is shown in clear.
    for (QLineEdit* box : Boxes(dialog)) {
        // A box that masks its text does not bring text back by undo, so the mask is lifted first.
        // Otherwise the check would pass even with the password still in the history.
        box->setEchoMode(QLineEdit::Normal);
        box->undo();
        QVERIFY2(box->text().isEmpty(),
                 qPrintable(box->objectName() + u" gives back \""_s + box->text() + u'"'));
    }
}

// The rows pair each key with what must follow: whether the lock opens, whether the dialog stays
// up and how many messages appear.
void TestPasswordDialogs::enterAndEscPressTheButtons_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("messages");

    QTest::newRow("password Enter right")
        << "frmcode" << int(Qt::Key_Return) << LockFixture::Password << true << false << 0;
    QTest::newRow("password Enter wrong") << "frmcode" << int(Qt::Key_Enter) << "nope" << false << true << 1;
    // The right password is typed and yet nothing is unlocked: Esc presses Cancel, which does not
    // check what the box holds.
    QTest::newRow("password Esc") << "frmcode" << int(Qt::Key_Escape) << LockFixture::Password << false
                                  << false << 0;
    // The boxes for the new password stay empty in this row. The test counts the message and does
    // not look at its text.
    QTest::newRow("change Enter wrong")
        << "frmchngpass" << int(Qt::Key_Return) << "nope" << false << true << 1;
    QTest::newRow("change Esc") << "frmchngpass" << int(Qt::Key_Escape) << "nope" << false << false << 0;
}

void TestPasswordDialogs::enterAndEscPressTheButtons()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(bool, unlocked);
    QFETCH(bool, visible);
    QFETCH(int, messages);

    Open(dialog);
    QLineEdit* box = Box(dialog, "txtPassword");
    QTest::keyClicks(box, typed);
    // The key goes to the box and not to a button, so the dialog itself has to pass Enter on to OK
    // and Esc to Cancel.
    QTest::keyClick(box, Qt::Key(key));
    WaitForPasswordWork();

    QCOMPARE(Module1::Unlocked, unlocked);
    QCOMPARE(Dialog(dialog).IsVisible(), visible);
    QVERIFY(Dialog(dialog).IsLoaded());
    QCOMPARE(int(fixture->services.messages.shown.size()), messages);
    // A refused text stays for the user to correct, while a dialog that went away leaves nothing
    // in its box.
    QCOMPARE(box->text().isEmpty(), !visible);
}

// Near misses of "lanterns": one letter short, other letter case, a blank too many, and nothing at
// all. None may be trimmed or folded into a match.
void TestPasswordDialogs::refusedPasswordIsSelectedAfterTheMessage_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::newRow("password, another word") << "frmcode"
                                            << "lantern";
    QTest::newRow("password, other letter case") << "frmcode"
                                                 << "Lanterns";
    QTest::newRow("password, trailing blank") << "frmcode"
                                              << "lanterns ";
    QTest::newRow("password, empty") << "frmcode"
                                     << "";
    QTest::newRow("change, another word") << "frmchngpass"
                                          << "lantern";
    QTest::newRow("change, other letter case") << "frmchngpass"
                                               << "LANTERNS";
}

void TestPasswordDialogs::refusedPasswordIsSelectedAfterTheMessage()
{
    QFETCH(QString, dialog);
    QFETCH(QString, typed);

    Open(dialog);
    QLineEdit* box = Box(dialog, "txtPassword");
    auto* ok = Dialog(dialog).Window()->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QTest::keyClicks(box, typed);
    // With a new password that can be taken, the change dialog has nothing to object to but the
    // current password, so both dialogs show the same message.
    FillNewPassword(dialog);
    // While the box is up the focus and the caret are elsewhere; what counts is where they are after it.
    bool focusWasOnOk = false;
    // Runs while the message is up and spoils the selection and the caret, so that finding them
    // right afterwards proves that the dialog sets them after the message and not before. For
    // "lantern" the caret goes to 7 / 2 = 3. It holds this function's locals by reference and must
    // not run after the function returns.
    fixture->services.messages.whileShown = [&] {
        focusWasOnOk = ok->hasFocus();
        box->deselect();
        box->setCursorPosition(int(typed.size() / 2));
    };
    ok->setFocus();
    QTest::mouseClick(ok, Qt::LeftButton);
    WaitForPasswordWork();

    // OK is disabled while a password is being checked, so this also shows that it has the focus
    // back by the time the message appears.
    QVERIFY(focusWasOnOk);
    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    QCOMPARE(fixture->services.messages.shown[0].text, QStringLiteral("Invalid Password, try again!"));
    QCOMPARE(fixture->services.messages.shown[0].title, QStringLiteral("Login"));
    QVERIFY(Dialog(dialog).IsVisible());
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->text(), typed);
    // The whole text is selected with the caret at its end, including for the empty text, where
    // both come to nothing.
    QCOMPARE(box->selectedText(), typed);
    QCOMPARE(box->cursorPosition(), int(typed.size()));
    QCOMPARE(Module1::Unlocked, false);

    // What the user types next replaces the refused text.
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(box->text(), QStringLiteral("x"));
}

// Each dialog is closed once with the lock shut and once with it opened, since closing must leave
// Unlocked as it was in both cases. Cancel differs: it clears the flag.
void TestPasswordDialogs::closeBoxUnloadsAndReopensAnew_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("password dialog, locked") << "frmcode" << false;
    QTest::newRow("password dialog, opened") << "frmcode" << true;
    QTest::newRow("change dialog, locked") << "frmchngpass" << false;
    QTest::newRow("change dialog, opened") << "frmchngpass" << true;
}

void TestPasswordDialogs::closeBoxUnloadsAndReopensAnew()
{
    QFETCH(QString, dialog);
    QFETCH(bool, unlocked);

    Module1::Unlocked = unlocked;
    Open(dialog);
    for (QLineEdit* box : Boxes(dialog))
        Type(box, QStringLiteral("half typed"));
    // Moved away from the designed place, so that finding the window there again after reopening
    // shows that it is a new one.
    Dialog(dialog).Window()->move(400, 300);
    // A guarded pointer, which turns null when the window is destroyed. It makes the end of the
    // old window visible without touching it.
    QPointer<QWidget> old = Dialog(dialog).Window();

    old->close();
    QVERIFY(!Dialog(dialog).IsLoaded());
    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(Module1::Unlocked, unlocked);
    // The window goes a little after close returns, once the event loop has run, so the check is
    // repeated until it holds.
    QTRY_VERIFY(old.isNull());

    Open(dialog);
    QCOMPARE(Dialog(dialog).Window()->pos(), Twips::Point(2835, 3480));
    const QList<QLineEdit*> boxes = Boxes(dialog);
    QCOMPARE(boxes.size(), dialog == QLatin1String("frmcode") ? 1 : 3);
    for (QLineEdit* box : boxes)
        QVERIFY(box->text().isEmpty());
    QCOMPARE(Module1::Unlocked, unlocked);
    // Half-typed text in the change dialog must not reach the settings by way of the close box.
    QVERIFY(fixture->services.settings.writes.empty());
}

// The counterpart of closing: Esc only hides the window, so the place that the user gave it, 400
// by 300, is still there when it is shown again.
void TestPasswordDialogs::hiddenDialogKeepsItsPlace()
{
    QFETCH(QString, dialog);
    Open(dialog);
    Dialog(dialog).Window()->move(400, 300);
    QTest::keyClick(Box(dialog, "txtPassword"), Qt::Key_Escape);
    QVERIFY(!Dialog(dialog).IsVisible());
    Open(dialog);
    QCOMPARE(Dialog(dialog).Window()->pos(), QPoint(400, 300));
}

void TestPasswordDialogs::tabOrder_data()
{
    QTest::addColumn<QString>("dialog");
    // The first name is repeated at the end, so a row also proves that Tab wraps round and skips
    // no control.
    QTest::addColumn<QStringList>("order"); // from the first focus on, round to it again
    QTest::newRow("frmcode") << "frmcode"
                             << QStringList{QStringLiteral("txtPassword"), QStringLiteral("cmdOK"),
                                            QStringLiteral("cmdCancel"), QStringLiteral("txtPassword")};
    // The boxes in the order they are filled in, then the buttons.
    QTest::newRow("frmchngpass") << "frmchngpass"
                                 << QStringList{QStringLiteral("txtPassword"), QStringLiteral("newpas"),
                                                QStringLiteral("conpas"),      QStringLiteral("cmdOK"),
                                                QStringLiteral("cmdCancel"),   QStringLiteral("txtPassword")};
}

void TestPasswordDialogs::tabOrder()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, order);

    Open(dialog);
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
    // The starting box has been checked already, so the walk begins with the second name. Each Tab
    // goes to whatever has the focus now, so one wrong step fails at that step.
    for (const QString& next : order.mid(1)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

// The letters are those marked with & in the labels that layout_data lists; each label hands the
// focus on to its box.
void TestPasswordDialogs::accessKeys_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("box");
    QTest::newRow("password Alt+P") << "frmcode" << int(Qt::Key_P) << "txtPassword";
    QTest::newRow("change Alt+P") << "frmchngpass" << int(Qt::Key_P) << "txtPassword";
    QTest::newRow("change Alt+N") << "frmchngpass" << int(Qt::Key_N) << "newpas";
    QTest::newRow("change Alt+C") << "frmchngpass" << int(Qt::Key_C) << "conpas";
}

void TestPasswordDialogs::accessKeys()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(QString, box);

    Open(dialog);
    auto* cancel = Dialog(dialog).Window()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    // The focus starts on Cancel because txtPassword has it when the dialog opens; Alt+P would
    // otherwise seem to work without doing anything.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
}

void TestPasswordDialogs::buttonsAreReachableNamedPushButtons_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    // Both dialogs have the same two buttons, so the rows are built in a loop, with names such as
    // "frmcode OK".
    for (const char* dialog : {"frmcode", "frmchngpass"}) {
        QTest::addRow("%s OK", dialog) << dialog << "cmdOK"
                                       << "OK";
        QTest::addRow("%s Cancel", dialog) << dialog << "cmdCancel"
                                           << "Cancel";
    }
}

// Every button is reached by Tab from the first control, and a screen reader finds it as a push button with a
// name that it can press.
void TestPasswordDialogs::buttonsAreReachableNamedPushButtons()
{
    QFETCH(QString, dialog);
    QFETCH(QString, button);
    QFETCH(QString, name);

    Open(dialog);
    QWidget* window = Dialog(dialog).Window();
    auto* pushButton = window->findChild<QPushButton*>(button);
    QVERIFY(pushButton);
    // ReachedByTab is given the window and the button, and the helper below returns its complaint
    // as text, empty when all is well, so that a failure says what is wrong.
    QVERIFY2(ReachedByTab(window, pushButton), qPrintable(button + QStringLiteral(" is not reached by Tab")));
    const QString problem = NotANamedPushButton(pushButton, name);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The names are the captions without the & of the access key, as a screen reader would say them.
void TestPasswordDialogs::boxesAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::newRow("password") << "frmcode"
                              << "txtPassword"
                              << "Password:";
    QTest::newRow("change, current") << "frmchngpass"
                                     << "txtPassword"
                                     << "Password:";
    QTest::newRow("change, new") << "frmchngpass"
                                 << "newpas"
                                 << "New Password";
    QTest::newRow("change, confirmation") << "frmchngpass"
                                          << "conpas"
                                          << "Confirm Password";
}

void TestPasswordDialogs::boxesAreNamedByTheirLabels()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    QFETCH(QString, name);

    Open(dialog);
    // The interface belongs to Qt's accessibility cache, so the test does not delete it.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(Box(dialog, qPrintable(box)));
    QVERIFY(shown);
    QCOMPARE(shown->role(), QAccessible::EditableText);
    QCOMPARE(shown->text(QAccessible::Name), name);
    // What is typed stays unsaid.
    QVERIFY(shown->state().passwordEdit);
}

// The window is found as a dialog and named by its title. The two titles differ, so a user who
// cannot see them can still tell the dialogs apart.
void TestPasswordDialogs::windowsAreNamedByTheirTitles()
{
    QFETCH(QString, dialog);
    Open(dialog);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(Dialog(dialog).Window());
    QVERIFY(shown);
    QCOMPARE(shown->role(), QAccessible::Dialog);
    QCOMPARE(shown->text(QAccessible::Name), dialog == QLatin1String("frmcode")
                                                 ? QStringLiteral("Password")
                                                 : QStringLiteral("Change Password"));
}

// With a German translation loaded the dialogs speak German, and every text fits its place, the longest wait
// after refused passwords included.
void TestPasswordDialogs::germanTextsAreShownAndFit()
{
    QFETCH(QString, dialog);
    // Installed before the dialog opens, so its texts are looked up in German, and taken out again
    // at the end of the test.
    const GermanTexts german;
    // At 60 seconds a step, the count cannot drop while the texts are read, so "30" stays exact.
    const ScopedValue noStepPasses(Lock::RefusalDelay::StepMs, 60'000);
    Open(dialog);
    FillNewPassword(dialog);
    QWidget* window = Dialog(dialog).Window();
    QCOMPARE(window->windowTitle(),
             GermanTexts::Of(dialog == QLatin1String("frmcode") ? QStringLiteral("Password")
                                                                : QStringLiteral("Change Password")));
    auto& delay = Lock::RefusalDelay::Instance();
    // Six refusals reach the cap: 1, 2, 4, 8, 16, 30. The dialog is already open, so its notice
    // has to follow the count by itself.
    while (delay.StepsLeft() < Lock::RefusalDelay::MostSteps)
        delay.Refused();

    for (const QLabel* label : window->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        // The notice has its number filled in, so its text is not in the table word for word and
        // is compared with the finished sentence.
        if (name == QLatin1String("lblWait"))
            QCOMPARE(label->text(), QStringLiteral("Warten Sie 30 Sekunden bis zum nächsten Versuch."));
        else
            QVERIFY2(GermanTexts::IsGerman(label->text()), qPrintable(label->text()));
        // Each label is measured with its own font, room and wrapping, so a text that is too long
        // fails whatever the label's settings are.
        QVERIFY2(TextFits(label->text(), label->font(), label->contentsRect(), label->wordWrap(), label),
                 qPrintable(label->text()));
    }
    // A try held through that wait says so, in German, and fits too.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // OK during the wait starts no check; it changes the same label from "wait" to "will be
    // checked", so this second text needs room as well.
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("lblWait"));
    QCOMPARE(notice->text(), QStringLiteral("Das Passwort wird in 30 Sekunden geprüft."));
    QVERIFY(TextFits(notice->text(), notice->font(), notice->contentsRect(), notice->wordWrap(), notice));
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        QVERIFY2(GermanTexts::IsGerman(button->text()), qPrintable(button->text()));
        // The style keeps a margin inside the button, so the room is narrowed by it on the left
        // and the right. A button's text does not wrap, hence the false below.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        QVERIFY2(TextFits(button->text(), button->font(), button->rect().adjusted(margin, 0, -margin, 0),
                          false, button),
                 qPrintable(button->text()));
    }
}

// Only a match sets the flag and only Cancel clears it. A wrong password leaves it as it was, also
// when it was already set.
void TestPasswordDialogs::passwordDialogSetsAndClearsUnlocked_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("after");
    QTest::newRow("match sets it") << false << LockFixture::Password << "cmdOK" << true;
    QTest::newRow("no match keeps it clear") << false << "x"
                                             << "cmdOK" << false;
    QTest::newRow("no match keeps it set") << true << "x"
                                           << "cmdOK" << true;
    // The right password is in the box, yet Cancel wins: it does not look at the text.
    QTest::newRow("Cancel clears it") << true << LockFixture::Password << "cmdCancel" << false;
}

void TestPasswordDialogs::passwordDialogSetsAndClearsUnlocked()
{
    QFETCH(bool, before);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(bool, after);

    // Set before the dialog opens, so a dialog that changed the flag merely by being shown would
    // fail the rows that expect it kept.
    Module1::Unlocked = before;
    Open(QStringLiteral("frmcode"));
    frmcode& code = DefaultForms::Get<frmcode>();
    QTest::keyClicks(code.txtPassword, typed);
    QTest::mouseClick(code.Window()->findChild<QPushButton*>(button), Qt::LeftButton);
    WaitForPasswordWork();
    QCOMPARE(Module1::Unlocked, after);
}

// Each row breaks one rule or two at once; where two are broken, the expected message tells which
// is checked first.
void TestPasswordDialogs::changeChecksInOrder_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    // What can be told at once comes before the slow check of the current password.
    QTest::newRow("unconfirmed new before wrong current") << "wrong"
                                                          << "one"
                                                          << "two"
                                                          << "New Password Not Confirmed"
                                                          << "Orvane";
    QTest::newRow("wrong current with confirmed new") << "wrong"
                                                      << "one"
                                                      << "one"
                                                      << "Invalid Password, try again!"
                                                      << "Login";
    QTest::newRow("current in other letter case") << "LANTERNS"
                                                  << "one"
                                                  << "one"
                                                  << "Invalid Password, try again!"
                                                  << "Login";
    QTest::newRow("unconfirmed new") << LockFixture::Password << "one"
                                     << "two"
                                     << "New Password Not Confirmed"
                                     << "Orvane";
    // The confirmation is compared exactly: "One" does not confirm "one".
    QTest::newRow("confirmation in other letter case") << LockFixture::Password << "one"
                                                       << "One"
                                                       << "New Password Not Confirmed"
                                                       << "Orvane";
    QTest::newRow("empty confirmation") << LockFixture::Password << "one"
                                        << ""
                                        << "New Password Not Confirmed"
                                        << "Orvane";
}

void TestPasswordDialogs::changeChecksInOrder()
{
    QFETCH(QString, current);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, text);
    QFETCH(QString, title);

    Open(QStringLiteral("frmchngpass"));
    frmchngpass& change = DefaultForms::Get<frmchngpass>();
    QTest::keyClicks(change.txtPassword, current);
    QTest::keyClicks(change.newpas, newPassword);
    QTest::keyClicks(change.conpas, confirm);
    change.conpas->setFocus();
    // The stored form of the password, kept to show afterwards that a refused change has replaced
    // nothing in memory.
    const QString before = Module1::LockPassword;
    QTest::mouseClick(change.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();

    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    QCOMPARE(fixture->services.messages.shown[0].text, text);
    QCOMPARE(fixture->services.messages.shown[0].title, title);
    // After a refusal the dialog stays up with all three boxes as typed, so the user can correct
    // one of them without typing the others again.
    QVERIFY(change.IsVisible());
    QCOMPARE(change.txtPassword->text(), current);
    QCOMPARE(change.newpas->text(), newPassword);
    QCOMPARE(change.conpas->text(), confirm);
    QCOMPARE(Module1::LockPassword, before);
    QVERIFY(fixture->services.settings.writes.empty());
}

void TestPasswordDialogs::changedPasswordIsWrittenAndInForce_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::newRow("a word") << "Tide pools 7";
    // Choosing the current password again is allowed and goes the same way as any other change.
    QTest::newRow("the same password") << LockFixture::Password;
}

void TestPasswordDialogs::changedPasswordIsWrittenAndInForce()
{
    QFETCH(QString, newPassword);

    Open(QStringLiteral("frmchngpass"));
    frmchngpass& change = DefaultForms::Get<frmchngpass>();
    QTest::keyClicks(change.txtPassword, LockFixture::Password);
    QTest::keyClicks(change.newpas, newPassword);
    QTest::keyClicks(change.conpas, newPassword);
    QTest::mouseClick(change.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();

    QVERIFY(fixture->services.messages.shown.empty());
    QVERIFY(!change.IsVisible());
    QVERIFY(Module1::PasswordMatches(newPassword));
    // The old password must stop working, except in the row where it is also the new one. For
    // "Tide pools 7" the line above is true and this one false.
    QCOMPARE(Module1::PasswordMatches(LockFixture::Password), newPassword == LockFixture::Password);
    // Written at once, in hashed form.
    const auto stored = fixture->services.settings.Get(QStringLiteral("pass"));
    QVERIFY(stored.has_value());
    // Memory and settings hold the same text, so the password in force now is also the one that a
    // later load finds.
    QCOMPARE(*stored, Module1::LockPassword);
    QVERIFY(PasswordHash::IsHashed(*stored));
    QVERIFY(PasswordHash::Matches(newPassword, *stored));
}

// Both dialogs are open at once. The password dialog must check against the password in force when
// OK is pressed, not the one from when it was opened or typed into.
void TestPasswordDialogs::changeReachesAnOpenPasswordDialog()
{
    Open(QStringLiteral("frmcode"));
    frmcode& code = DefaultForms::Get<frmcode>();
    QTest::keyClicks(code.txtPassword, LockFixture::Password);

    Open(QStringLiteral("frmchngpass"));
    frmchngpass& change = DefaultForms::Get<frmchngpass>();
    QTest::keyClicks(change.txtPassword, LockFixture::Password);
    QTest::keyClicks(change.newpas, QStringLiteral("harbour"));
    QTest::keyClicks(change.conpas, QStringLiteral("harbour"));
    QTest::mouseClick(change.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();

    QTest::mouseClick(code.cmdOK, Qt::LeftButton); // the old password, typed before the change
    WaitForPasswordWork();
    QCOMPARE(Module1::Unlocked, false);
    // The one message is the refusal of the old password; the change itself was accepted silently.
    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    Type(code.txtPassword, QStringLiteral("harbour"));
    QTest::mouseClick(code.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();
    QCOMPARE(Module1::Unlocked, true);
}

void TestPasswordDialogs::typedPasswordsGoNowhereInClear()
{
    QStringList logged;
    // A Qt message handler is a plain function, so the lambda cannot capture the list. The static
    // pointer gives it a way there.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->append(message); });

    const QString refused = QStringLiteral("Refused-9931");
    const QString chosen = QStringLiteral("Chosen-4417");
    Open(QStringLiteral("frmcode"));
    frmcode& code = DefaultForms::Get<frmcode>();
    QTest::keyClicks(code.txtPassword, refused);
    QTest::mouseClick(code.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();
    // The refused text is selected now; neither copying nor cutting it puts it where other programs read.
    QVERIFY(code.txtPassword->hasSelectedText());
    // Both shortcuts are tried on a real selection, since on an empty one they would copy nothing
    // in any case.
    QTest::keyClick(code.txtPassword, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(code.txtPassword, Qt::Key_X, Qt::ControlModifier);

    Open(QStringLiteral("frmchngpass"));
    frmchngpass& change = DefaultForms::Get<frmchngpass>();
    QTest::keyClicks(change.txtPassword, refused);
    // The new password is still empty here, so this try brings a message and changes nothing.
    QTest::mouseClick(change.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();
    Type(change.txtPassword, LockFixture::Password);
    QTest::keyClicks(change.newpas, chosen);
    // The confirmation is deliberately another text, which brings the third message. The last OK,
    // with the confirmation put right, succeeds without one.
    QTest::keyClicks(change.conpas, refused);
    QTest::mouseClick(change.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();
    Type(change.conpas, chosen);
    QTest::mouseClick(change.cmdOK, Qt::LeftButton);
    WaitForPasswordWork();

    // Put back before "logged" goes out of scope, since the handler writes to it through the
    // pointer.
    qInstallMessageHandler(previous);
    QCOMPARE(fixture->services.messages.shown.size(), size_t(3));
    QStringList shared = {QGuiApplication::clipboard()->text(QClipboard::Clipboard)};
    // Some platforms have a second clipboard that takes whatever is selected. It is read only
    // where it exists.
    if (QGuiApplication::clipboard()->supportsSelection())
        shared.append(QGuiApplication::clipboard()->text(QClipboard::Selection));
    // Proves that the change went through, so the search below looks at a real write and not at an
    // empty list.
    QVERIFY(PasswordHash::Matches(chosen, Module1::LockPassword));
    // All three passwords are searched for: the refused one, the new one and the old one, in
    // messages, settings writes, log lines and clipboards.
    for (const QString& secret : {refused, chosen, LockFixture::Password}) {
        for (const auto& message : fixture->services.messages.shown)
            QVERIFY(!message.text.contains(secret) && !message.title.contains(secret));
        QVERIFY(!fixture->services.settings.writes.empty());
        for (const auto& write : fixture->services.settings.writes)
            QVERIFY2(!write.value.contains(secret), qPrintable(write.key));
        for (const QString& line : logged)
            QVERIFY(!line.contains(secret));
        for (const QString& text : shared)
            QVERIFY(!text.contains(secret));
    }
}

void TestPasswordDialogs::closedWhileRefusalIsShown()
{
    QFETCH(QString, dialog);
    Open(dialog);
    QTest::keyClicks(Box(dialog, "txtPassword"), QStringLiteral("wrong"));
    // The user closes the dialog from its title bar while the refusal is up; its controls are gone after.
    fixture->services.messages.whileShown = [&] { Dialog(dialog).Window()->close(); };
    // The close happens inside the message that this click leads to. The dialog's code goes on
    // after its window has been unloaded, so it must not touch the boxes or buttons then.
    Dialog(dialog).Window()->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    WaitForPasswordWork();
    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    // Asking for the dialog again must find it unloaded; refusing a password must not bring back a
    // window that the user has closed.
    QVERIFY(!Dialog(dialog).IsLoaded());
    QVERIFY(!Module1::Unlocked);
}

void TestPasswordDialogs::refusalDelayGrowsToItsCap()
{
    // The fixture's step of 0 would let every wait end at once; at 60 seconds a step, none passes
    // during the test.
    const ScopedValue noStepPasses(Lock::RefusalDelay::StepMs, 60'000);
    auto& delay = Lock::RefusalDelay::Instance();
    QVERIFY(!delay.Waiting());
    // The wait doubles with each refusal; after 16 it would be 32, which is cut to 30 and stays
    // there however often the user fails.
    for (const int steps : {1, 2, 4, 8, 16, 30, 30}) {
        delay.Refused();
        QVERIFY(delay.Waiting());
        QCOMPARE(delay.StepsLeft(), steps);
    }
    // An accepted password clears both the wait and the history, so the next refusal starts at 1
    // step again and not at 30.
    delay.Accepted();
    QVERIFY(!delay.Waiting());
    delay.Refused();
    QCOMPARE(delay.StepsLeft(), 1);
}

// The check takes a second at the real iteration count; meanwhile the lock keeps repainting and restacking.
void TestPasswordDialogs::checkRunsOffTheWindowThread()
{
    QFETCH(QString, dialog);
    Open(dialog);
    QWidget* const window = Dialog(dialog).Window();
    // All boxes get the new password, then the first is overwritten with the current one. That
    // gives the change dialog a valid change and the password dialog the right password.
    for (QLineEdit* box : Boxes(dialog))
        Type(box, QStringLiteral("Tide pools 7"));
    Type(Box(dialog, "txtPassword"), LockFixture::Password);
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // The click has returned, the answer is still being worked out, and the dialog says so and takes no
    // input.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblWait"))->text(),
             QStringLiteral("Checking the password..."));
    // The answer comes through the event loop, so the checks from here to WaitForPasswordWork must
    // not wait for anything, or the state they look at could be over.
    QVERIFY(!ok->isEnabled());
    QVERIFY(!Box(dialog, "txtPassword")->isEnabled());
    // A disabled box ignores keys, so what is typed now cannot mix with the password being
    // checked.
    QTest::keyClicks(Box(dialog, "txtPassword"), QStringLiteral("typed meanwhile"));
    QVERIFY(Dialog(dialog).IsVisible());
    QVERIFY(!Module1::Unlocked);
    WaitForPasswordWork();
    QVERIFY(!Dialog(dialog).IsVisible());
    QVERIFY(fixture->services.messages.shown.empty());
    // Both dialogs accept the password, but only the password dialog opens the lock; a change
    // leaves it shut.
    QCOMPARE(Module1::Unlocked, dialog == QLatin1String("frmcode"));
}

// An empty password would open the lock with Enter alone; Enter after the current password alone used to set
// one.
void TestPasswordDialogs::emptyNewPasswordIsRefused()
{
    Open(QStringLiteral("frmchngpass"));
    frmchngpass& change = DefaultForms::Get<frmchngpass>();
    QTest::keyClicks(change.txtPassword, LockFixture::Password);
    // Enter in the first box presses OK with both boxes for the new password still empty. They are
    // equal, so comparing them with each other would not stop the change.
    QTest::keyClick(change.txtPassword, Qt::Key_Return);
    WaitForPasswordWork();
    QCOMPARE(fixture->services.messages.shown.size(), size_t(1));
    QVERIFY(
        fixture->services.messages.shown[0].text.startsWith(QStringLiteral("The new password is empty.")));
    QVERIFY(change.IsVisible());
    // The focus goes to the box that has to be filled in, not back to the current password, which
    // was right.
    QCOMPARE(QApplication::focusWidget(), change.newpas);
    // Nothing was stored, the old password still holds, and an empty text does not match it.
    QVERIFY(!fixture->services.settings.Get(QStringLiteral("pass")));
    QVERIFY(Module1::PasswordMatches(LockFixture::Password));
    QVERIFY(!Module1::PasswordMatches(QString()));
}

// After each refused password the dialog says how long to wait. A try during the wait (Enter, OK) is held,
// said to be held, and made as the wait ends: the wait still holds, and nothing typed is lost. A held try
// goes with its dialog. The right password accepted starts the count again.
void TestPasswordDialogs::waitAfterRefusal()
{
    QFETCH(QString, dialog);
    // One step stands for one second in the notices whatever its real length. At 400 ms the test
    // is quick, and there is still time to type within a step.
    const ScopedValue shortSteps(Lock::RefusalDelay::StepMs, 400);
    Open(dialog);
    FillNewPassword(dialog);
    QWidget* const window = Dialog(dialog).Window();
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* notice = window->findChild<QLabel*>(QStringLiteral("lblWait"));
    QVERIFY(notice);
    QVERIFY(notice->text().isEmpty());
    QLineEdit* const password = Box(dialog, "txtPassword");
    // A reference to the recorded list, so each size read below is the current one.
    const auto& shown = fixture->services.messages.shown;
    // One refused try from typing to notice. Type replaces the text, so an earlier guess does not
    // add up with this one.
    const auto refuse = [&](const QString& expected) {
        Type(password, QStringLiteral("guess"));
        QTest::mouseClick(ok, Qt::LeftButton);
        WaitForPasswordWork();
        QCOMPARE(notice->text(), expected);
    };
    // The current password in every box is also a valid change in the change dialog, so the same
    // helper is accepted by both.
    const auto typeRightAndEnter = [&] {
        for (QLineEdit* box : Boxes(dialog))
            Type(box, LockFixture::Password);
        QTest::keyClick(window, Qt::Key_Return);
    };

    refuse(u"Wait 1 second before the next try."_s);
    QCOMPARE(shown.size(), size_t(1));
    // A wrong try during the wait is held, then refused: the wait after it is longer.
    Type(password, QStringLiteral("guess"));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(notice->text(), u"The password is checked in 1 second."_s);
    QCOMPARE(shown.size(), size_t(1));
    // The held try is made by the dialog when the first step has passed. Nobody presses a key
    // again, yet a second message comes, and the wait doubles to 2 steps.
    QTRY_COMPARE(shown.size(), size_t(2));
    QTRY_COMPARE(notice->text(), u"Wait 2 seconds before the next try."_s);

    // The right one during the wait: held, not checked before the wait ends, then accepted.
    typeRightAndEnter();
    // Two steps of 400 ms: the notice goes from 2 to 1 while the try is still held.
    QCOMPARE(notice->text(), u"The password is checked in 2 seconds."_s);
    QTRY_COMPARE(notice->text(), u"The password is checked in 1 second."_s);
    // With one step left, the right password has still not been tried: the dialog is up and the
    // wait is on. Being right does not shorten the wait.
    QVERIFY(window->isVisible());
    QVERIFY(Lock::RefusalDelay::Instance().Waiting());
    QTRY_VERIFY(!window->isVisible());
    // Still two messages: the held password was accepted without another refusal.
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(Module1::Unlocked, dialog == QLatin1String("frmcode"));
    Module1::Unlocked = false;

    // The count starts again. A held try closed with its dialog is never made, though the dialog opens again
    // within the wait: no refusal of the emptied box, no longer wait.
    Open(dialog);
    FillNewPassword(dialog);
    refuse(u"Wait 1 second before the next try."_s);
    QCOMPARE(shown.size(), size_t(3));
    Type(password, QStringLiteral("guess"));
    QTest::keyClick(window, Qt::Key_Return);
    // Cancel hides the dialog while a try is held, and the try has to be dropped with it.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    Open(dialog);
    // The wait belongs to the shared RefusalDelay and not to the window, so it goes on after
    // reopening. The notice says "wait" and not "is checked", so no try is held any more.
    QCOMPARE(notice->text(), u"Wait 1 second before the next try."_s);
    QTRY_VERIFY(!Lock::RefusalDelay::Instance().Waiting());
    // One step more than the wait gives a try that had survived the time to be made; its refusal
    // would be a fourth message.
    QTest::qWait(Lock::RefusalDelay::StepMs);
    WaitForPasswordWork();
    QCOMPARE(shown.size(), size_t(3));
    // Once the wait is over and no try is held, the notice clears itself.
    QVERIFY(notice->text().isEmpty());
}

// The dialogs are widgets, so the test program needs a full QApplication.
QTEST_MAIN(TestPasswordDialogs)
#include "tst_passworddialogs.moc"
