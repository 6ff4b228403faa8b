// Longer than most files, on purpose: the whole of one window offscreen (layout, focus, modes, clicks, the
// dialogs it opens, drops, icons), each case on the small helpers below; cut apart, the parts would repeat them.
#include "UserButtonsFixture.h"

#include "ProgramIcons.h"
#include "Twips.h"
#include "UserButton.h"
#include "frmcust.h"
#include "frmmod.h"
#include "frmuser.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Drives the user button window with simulated clicks, keys and drops and checks what follows in
// the widgets, in the shared table of Module1 and in the recording services. Each test first
// builds a UserButtonsFixture, which fills the table with the wanted number of buttons, and then
// fetches the default frmuser and loads or shows it; that order matters because the window takes
// its captions and commands from the table as it loads. Settings writes, started commands and
// message boxes end up in the fixture's services, where the tests count and compare them. The
// dialogs are reached through DefaultForms as well, so a test looks at the same instance the
// window opened.
class TestFrmuser : public QObject {
    Q_OBJECT
private slots:
    void windowIsLaidOutAsDesigned();
    // Qt Test pairs slots by name: one ending in "_data" supplies the rows for the slot without
    // the suffix and is no test itself. Rename both together, or the test runs without its rows
    // and QFETCH fails.
    void gridShowsTheTable_data();
    void gridShowsTheTable();
    void firstFocus_data();
    void firstFocus();
    void tabOrderRunsThroughButtonsThenCommands();
    void screenReaderNamesTheCommandButtons();
    void screenReaderHearsCaptionAndCommand_data();
    void screenReaderHearsCaptionAndCommand();
    void commandButtonsSetTheMode_data();
    void commandButtonsSetTheMode();
    void runButtonShowsBarsWhilePressed();
    void picturesAreSharpAtRatio2_data();
    void picturesAreSharpAtRatio2();
    void deleteClickRemovesAndShifts_data();
    void deleteClickRemovesAndShifts();
    void modesHoldForOneClick_data();
    void modesHoldForOneClick();
    void runClickStartsTheCommandAndUnloads();
    void runClickThatCannotStartTellsTheUser();
    void modifyClickOpensTheDialogForTheButton();
    void modifyClickWhileDialogOpenKeepsItsButton();
    void addButtonOpensDialogAndOkShowsTheAddition();
    void gridShowsAChangeAtOnce_data();
    void gridShowsAChangeAtOnce();
    void reopeningDoesNotRereadTheTable();
    void closeBoxUnloadsAndWritesNothing();
    void droppedFileOpensTheAddDialogFilled_data();
    void droppedFileOpensTheAddDialogFilled();
    void dropOfNoLocalFileIsRefused();
    void longCaptionEndsInAnEllipsis_data();
    void longCaptionEndsInAnEllipsis();
    void iconsComeOnceTheWindowIsUp();
};

namespace {
// The index is zero-based and must stay below Module1::MaxButtons.
QPushButton* Button(frmuser& form, int i)
{
    return form.usic[size_t(i)];
}

// Lists the indices of the shown buttons in ascending order. isVisibleTo() asks whether a button
// would show if the window did, so the answer does not depend on the window being on the screen.
// Comparing the list with Range(n) proves both that the first n buttons show and that no later one
// does.
QList<int> VisibleButtons(frmuser& form)
{
    QList<int> visible;
    for (int i = 0; i < Module1::MaxButtons; ++i)
        if (Button(form, i)->isVisibleTo(form.Window()))
            visible << i;
    return visible;
}

// Declared here for the tests that drop something and defined near the end. Both places use the
// unnamed namespace, which is one and the same within a source file, so they mean the same
// function.
bool DragAndDrop(frmuser& form, QMimeData* data);

// Gives 0 to count - 1, and an empty list for 0: Range(3) is 0, 1, 2.
QList<int> Range(int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << i;
    return list;
}
} // namespace

void TestFrmuser::windowIsLaidOutAsDesigned()
{
    UserButtonsFixture f;
    auto& form = DefaultForms::Get<frmuser>();
    // Load() without Show(): layout and design texts must be in place before the window appears.
    form.Load();
    QWidget* window = form.Window();

    QCOMPARE(window->windowTitle(), QStringLiteral("User ToolBar"));
    QCOMPARE(window->geometry(), QRect(67, 37, 642, 507));
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->windowIcon().isNull());

    QCOMPARE(form.framcmnd->title(), QStringLiteral("Commands"));
    QCOMPARE(form.framcmnd->geometry(), Twips::Rect(7920, 4920, 1455, 2655));
    QCOMPARE(form.lblmodti->text(), QStringLiteral("Mode:"));
    QCOMPARE(form.lblmode->text(), QStringLiteral("Run"));

    // One expected command button. The rectangle holds x, y, width and height in twips, counted
    // from the corner of the command frame, since a widget's geometry is relative to its parent.
    struct Picture {
        QPushButton* button;
        QRect twips;
        QString tip;
    };
    const Picture pictures[] = {
        {form.cmdmodif, {120, 240, 495, 495}, QStringLiteral("Modify A User Costum Button")},
        {form.cmddel, {120, 840, 495, 495}, QStringLiteral("Delete Button")},
        {form.cmdrel, {120, 1440, 495, 495}, QStringLiteral("Re Load")},
        {form.cmdrun, {720, 240, 495, 975}, QStringLiteral("Run Button")},
        {form.addbutton, {720, 1320, 615, 615}, QStringLiteral("Add Button")},
    };
    for (const Picture& p : pictures) {
        // Checked before the geometry, because the expected positions only mean something inside
        // this frame.
        QCOMPARE(p.button->parentWidget(), form.framcmnd);
        QCOMPARE(p.button->geometry(),
                 Twips::Rect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height()));
        QCOMPARE(p.button->toolTip(), p.tip);
        QVERIFY(p.button->text().isEmpty());
        // actualSize() can return less than the size asked for but not more, so 32 x 32 here shows
        // that the icon really holds a picture of that size.
        QCOMPARE(p.button->icon().actualSize(QSize(32, 32)), QSize(32, 32));
    }
    // The design's captions stand until the table fills them.
    QCOMPARE(Button(form, 0)->text(), QStringLiteral("User &Button"));
    // 90 and 91 lie on either side of a change in the design: the first still has an access key
    // mark in its caption, the second has none.
    QCOMPARE(Button(form, 90)->text(), QStringLiteral("User &Button"));
    QCOMPARE(Button(form, 91)->text(), QStringLiteral("User Button"));
}

// The counts sit at the edges of the layout: 15 buttons fill the first column exactly, the 16th
// opens the second, and 100 uses every place.
void TestFrmuser::gridShowsTheTable_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("one full column") << 15;
    QTest::newRow("into the second column") << 16;
    QTest::newRow("full") << 100;
}

void TestFrmuser::gridShowsTheTable()
{
    QFETCH(int, count);
    UserButtonsFixture f(count);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();

    QCOMPARE(VisibleButtons(form), Range(count));
    // Only the places in use are compared with the table; the geometry below is checked for all of
    // them, because hidden buttons keep their places too.
    for (int i = 0; i < count; ++i) {
        QCOMPARE(Button(form, i)->text(), UserButtonsFixture::Caption(i));
        QCOMPARE(Button(form, i)->toolTip(), UserButtonsFixture::Command(i));
    }
    // The design: columns of 15 buttons 1320 twips apart, rows 480 twips apart below a 240-twip margin, each
    // button 1215 x 375 twips; the last column ends with button 99 above the command frame.
    for (int i = 0; i < Module1::MaxButtons; ++i)
        QCOMPARE(Button(form, i)->geometry(), Twips::Rect(1320 * (i / 15), 240 + 480 * (i % 15), 1215, 375));
    // Worked out by hand, as a check on the formula itself: 15 / 15 is 1 and 15 % 15 is 0, the top
    // of the second column. For 99 the column is 6 and the row 9, so x is 6 * 1320 = 7920 and y is
    // 240 + 9 * 480 = 4560.
    QCOMPARE(Button(form, 15)->geometry(), Twips::Rect(1320, 240, 1215, 375));
    QCOMPARE(Button(form, 99)->geometry(), Twips::Rect(7920, 4560, 1215, 375));
}

// With no user button to take it, the focus falls to the delete button, which is also the first
// command button in the tab order.
void TestFrmuser::firstFocus_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table: the delete button") << 0 << QStringLiteral("cmddel");
    QTest::newRow("buttons: the first one") << 3 << QStringLiteral("usic(0)");
}

void TestFrmuser::firstFocus()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    UserButtonsFixture f(count);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QWidget* want =
        expected == QLatin1String("cmddel") ? static_cast<QWidget*>(form.cmddel) : Button(form, 0);
    // Retried, because the focus widget is set by events that arrive after Show() returns, once
    // the window becomes active.
    QTRY_COMPARE(QApplication::focusWidget(), want);
}

void TestFrmuser::tabOrderRunsThroughButtonsThenCommands()
{
    UserButtonsFixture f(3);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTRY_COMPARE(QApplication::focusWidget(), Button(form, 0));

    // Starts after button 0, which has the focus already, and ends on it again: closing the circle
    // shows that the hidden user buttons are skipped and no other widget takes a stop. Delete
    // comes before modify here, although modify sits above it in the frame.
    const QList<QWidget*> expected = {Button(form, 1), Button(form, 2), form.cmddel, form.cmdmodif,
                                      form.cmdrun,     form.addbutton,  form.cmdrel, Button(form, 0)};
    for (QWidget* next : expected) {
        // The key goes to whichever widget has the focus now, so each step goes on from the one
        // before and a wrong stop shows at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestFrmuser::screenReaderNamesTheCommandButtons()
{
    UserButtonsFixture f;
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    // Named by their tooltips, not after the frame around them.
    for (QPushButton* button : {form.cmdmodif, form.cmddel, form.cmdrel, form.cmdrun, form.addbutton}) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(access->role(), QAccessible::Button);
        QCOMPARE(access->text(QAccessible::Name), button->toolTip());
        // Without this, a missing tooltip would pass the comparison above as two empty strings.
        QVERIFY(!button->toolTip().isEmpty());
    }
}

// A single ampersand marks the access key and is not spoken, a doubled one stands for one real
// ampersand, and one at the very end has no letter to mark, so it stays as text.
void TestFrmuser::screenReaderHearsCaptionAndCommand_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("heard");
    QTest::newRow("plain") << QStringLiteral("Editor") << QStringLiteral("Editor");
    QTest::newRow("access key mark") << QStringLiteral("Save &As") << QStringLiteral("Save As");
    QTest::newRow("doubled ampersand") << QStringLiteral("Tom && Jerry") << QStringLiteral("Tom & Jerry");
    QTest::newRow("ampersand at the end") << QStringLiteral("R&") << QStringLiteral("R&");
}

void TestFrmuser::screenReaderHearsCaptionAndCommand()
{
    QFETCH(QString, caption);
    QFETCH(QString, heard);
    UserButtonsFixture f(2);
    // Put into the table before Show(), since the window reads the captions when it loads.
    Module1::ButtonCaptions[1] = caption;
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(Button(form, 1));
    QCOMPARE(access->role(), QAccessible::Button);
    QCOMPARE(access->text(QAccessible::Name), heard);
    QCOMPARE(access->text(QAccessible::Description), UserButtonsFixture::Command(1));
}

// The modes are 1 for run, 2 for delete and 3 for modify. The rows with two clicks show that the
// last click alone decides, whatever mode was set before.
void TestFrmuser::commandButtonsSetTheMode_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("label");
    QTest::newRow("delete") << QStringList{QStringLiteral("cmddel")} << 2 << QStringLiteral("Delete");
    QTest::newRow("modify") << QStringList{QStringLiteral("cmdmodif")} << 3 << QStringLiteral("Modify");
    QTest::newRow("delete then run") << QStringList{QStringLiteral("cmddel"), QStringLiteral("cmdrun")} << 1
                                     << QStringLiteral("Run");
    QTest::newRow("modify then delete")
        << QStringList{QStringLiteral("cmdmodif"), QStringLiteral("cmddel")} << 2 << QStringLiteral("Delete");
}

void TestFrmuser::commandButtonsSetTheMode()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, mode);
    QFETCH(QString, label);
    UserButtonsFixture f(2);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    // The rows can only name the buttons, since they are made before the form is fetched; this map
    // leads from the names to the widgets. at() throws for a name that is not listed.
    const std::map<QString, QPushButton*> buttons = {{QStringLiteral("cmddel"), form.cmddel},
                                                     {QStringLiteral("cmdmodif"), form.cmdmodif},
                                                     {QStringLiteral("cmdrun"), form.cmdrun}};
    for (const QString& name : clicks)
        QTest::mouseClick(buttons.at(name), Qt::LeftButton);

    QCOMPARE(int(form.ClickMode), mode);
    QCOMPARE(form.lblmode->text(), label);
    // The label has a fixed width, so a longer mode name must still fit and not be cut off.
    QVERIFY(form.lblmode->fontMetrics().horizontalAdvance(label) <= form.lblmode->width());
    // Changing the mode is a matter of the window alone and must not touch the stored table.
    QVERIFY(f.services.settings.writes.empty());
}

void TestFrmuser::runButtonShowsBarsWhilePressed()
{
    UserButtonsFixture f;
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    // Press and release are sent apart so that the icon can be looked at in between. The two
    // pictures are told apart by size: the bars are 16 x 16, the usual picture 32 x 32.
    QTest::mousePress(form.cmdrun, Qt::LeftButton);
    QCOMPARE(form.cmdrun->icon().actualSize(QSize(32, 32)), QSize(16, 16));
    QTest::mouseRelease(form.cmdrun, Qt::LeftButton);
    QCOMPARE(form.cmdrun->icon().actualSize(QSize(32, 32)), QSize(32, 32));
}

// On a screen of two device pixels to a pixel each button shows the picture drawn at twice the size, not
// the 1x drawing enlarged (blurred).
void TestFrmuser::picturesAreSharpAtRatio2_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QString>("doubled");
    // The size in real pixels, twice the logical one: 32 becomes 64 for the usual pictures, and 16
    // becomes 32 for the bars of the held run button.
    QTest::addColumn<QSize>("devicePixels");
    QTest::newRow("modify") << "cmdmodif" << false << ":/pictures/eye@2x.ico" << QSize(64, 64);
    QTest::newRow("delete") << "cmddel" << false << ":/pictures/wastebin@2x.ico" << QSize(64, 64);
    QTest::newRow("reload") << "cmdrel" << false << ":/pictures/bulb@2x.ico" << QSize(64, 64);
    QTest::newRow("run") << "cmdrun" << false << ":/pictures/shuttle@2x.ico" << QSize(64, 64);
    QTest::newRow("run held down") << "cmdrun" << true << ":/pictures/bars16@2x.ico" << QSize(32, 32);
    QTest::newRow("add") << "addbutton" << false << ":/pictures/addplus@2x.ico" << QSize(64, 64);
}

void TestFrmuser::picturesAreSharpAtRatio2()
{
    QFETCH(QString, button);
    QFETCH(bool, pressed);
    QFETCH(QString, doubled);
    QFETCH(QSize, devicePixels);
    UserButtonsFixture f;
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    const QHash<QString, QPushButton*> buttons = {{QStringLiteral("cmdmodif"), form.cmdmodif},
                                                  {QStringLiteral("cmddel"), form.cmddel},
                                                  {QStringLiteral("cmdrel"), form.cmdrel},
                                                  {QStringLiteral("cmdrun"), form.cmdrun},
                                                  {QStringLiteral("addbutton"), form.addbutton}};
    QPushButton* shownBy = buttons.value(button);
    // value() gives a null pointer for an unknown name, so a misspelt row stops here and not in a
    // crash below.
    QVERIFY(shownBy);
    if (pressed)
        QTest::mousePress(shownBy, Qt::LeftButton);
    // Asks the icon for ratio 2 directly, so the test needs no such screen. The picture must be
    // taken while the button is still down.
    const QPixmap shown = shownBy->icon().pixmap(shownBy->iconSize(), 2);
    // Let go before the comparisons: a failing QCOMPARE leaves the function at once and would
    // leave the button pressed.
    if (pressed)
        QTest::mouseRelease(shownBy, Qt::LeftButton);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    QCOMPARE(shown.size(), devicePixels);
    QImageReader reader(doubled);
    QImage drawn;
    QVERIFY(reader.read(&drawn));
    // Both sides go to one format first, because images of different formats do not compare equal
    // even when they look the same.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
             drawn.convertToFormat(QImage::Format_ARGB32));
}

// The rows cover a shift of all the others, of some and of none, then a table that becomes empty
// and one that was full, where the last place, 99, is the one freed.
void TestFrmuser::deleteClickRemovesAndShifts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("first of five") << 5 << 0;
    QTest::newRow("middle of five") << 5 << 2;
    QTest::newRow("last of five") << 5 << 4;
    QTest::newRow("the only one") << 1 << 0;
    QTest::newRow("first of a full table") << 100 << 0;
}

void TestFrmuser::deleteClickRemovesAndShifts()
{
    QFETCH(int, count);
    QFETCH(int, index);
    UserButtonsFixture f(count);
    // The expected lists are copied before any click and shortened in the same way, so the checks
    // below compare against the whole former table less one entry.
    QStringList captions = f.TableCaptions();
    QStringList commands = f.TableCommands();
    captions.removeAt(index);
    commands.removeAt(index);

    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    // QApplication::focusWidget() is null unless a window is active, so the focus check below
    // needs this. The index it expects is the smaller of index and count - 2: deleting 2 of five
    // leaves the focus on 2, deleting 4 moves it to 3. With a single button there is none left to
    // focus, so the check is skipped.
    QVERIFY(QTest::qWaitForWindowActive(form.Window()));
    QTest::mouseClick(form.cmddel, Qt::LeftButton);
    QTest::mouseClick(Button(form, index), Qt::LeftButton);

    // The focus stays among the user buttons, on the one now in the deleted one's place or, for the last,
    // on the new last one.
    if (count > 1)
        QCOMPARE(QApplication::focusWidget(), Button(form, std::min(index, count - 2)));

    // The table, with the freed last place emptied.
    QCOMPARE(int(Module1::ButtonCount), count - 1);
    QCOMPARE(f.TableCaptions(), captions);
    QCOMPARE(f.TableCommands(), commands);
    // The count alone would hide a stale entry. After the shift the freed place is the old last
    // one, count - 1, whichever button was deleted.
    QVERIFY(Module1::ButtonCaptions[size_t(count - 1)].isEmpty());
    QVERIFY(Module1::ButtonCommands[size_t(count - 1)].isEmpty());

    // The window: one button fewer, each with its current caption and command.
    QCOMPARE(VisibleButtons(form), Range(count - 1));
    for (int i = 0; i < count - 1; ++i) {
        QCOMPARE(Button(form, i)->text(), captions[i]);
        QCOMPARE(Button(form, i)->toolTip(), commands[i]);
    }
    QCOMPARE(int(form.ClickMode), int(frmuser::RunMode));
    QCOMPARE(form.lblmode->text(), QStringLiteral("Run"));
    QVERIFY(f.services.runner.calls.empty());

    // The store: the shorter table, and the old last pair left behind past "ind".
    QCOMPARE(f.services.settings.Get(QStringLiteral("ind")), QString::number(count - 1));
    QCOMPARE(f.StoredCaptions(), captions);
    QCOMPARE(f.StoredCommands(), commands);
    // Button i is stored under two number keys, the command under 2 * i and the caption under 2 *
    // i + 1. With five buttons and one deleted, "ind" becomes 4, while keys 8 and 9 still hold the
    // old last command and caption.
    QCOMPARE(f.services.settings.Get(QString::number(2 * (count - 1))),
             UserButtonsFixture::Command(count - 1));
    QCOMPARE(f.services.settings.Get(QString::number(2 * (count - 1) + 1)),
             UserButtonsFixture::Caption(count - 1));
}

// Two ways out of delete mode: using it up on a button, or choosing run before any button is
// clicked.
void TestFrmuser::modesHoldForOneClick_data()
{
    QTest::addColumn<bool>("deleteFirst");
    QTest::newRow("delete, then a click runs") << true;
    QTest::newRow("delete cancelled by run deletes nothing") << false;
}

void TestFrmuser::modesHoldForOneClick()
{
    QFETCH(bool, deleteFirst);
    UserButtonsFixture f(3);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(form.cmddel, Qt::LeftButton);
    if (deleteFirst)
        QTest::mouseClick(Button(form, 0), Qt::LeftButton);
    else
        QTest::mouseClick(form.cmdrun, Qt::LeftButton);
    // The first click either deleted a button or only changed the mode; in neither case may a
    // command have started.
    QCOMPARE(int(Module1::ButtonCount), deleteFirst ? 2 : 3);
    QVERIFY(f.services.runner.calls.empty());

    // The same place is clicked again, now in run mode, so the count must not drop further. After
    // a deletion button 0 holds what was button 1, hence Command(1) below; otherwise it is still
    // Command(0).
    QTest::mouseClick(Button(form, 0), Qt::LeftButton);
    QCOMPARE(int(Module1::ButtonCount), deleteFirst ? 2 : 3);
    QCOMPARE(f.services.runner.calls.size(), size_t(1));
    QCOMPARE(f.services.runner.calls[0].commandLine, UserButtonsFixture::Command(deleteFirst ? 1 : 0));
}

void TestFrmuser::runClickStartsTheCommandAndUnloads()
{
    UserButtonsFixture f(3);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(Button(form, 2), Qt::LeftButton);

    // The number of calls is checked first, since a failing QCOMPARE ends the test before calls[0]
    // would be read from an empty list.
    QCOMPARE(f.services.runner.calls.size(), size_t(1));
    QCOMPARE(f.services.runner.calls[0].commandLine, UserButtonsFixture::Command(2));
    QCOMPARE(f.services.runner.calls[0].windowStyle, WindowStyle::NormalFocus);
    // A command that started closes the window for good: it is unloaded, not just hidden, and no
    // other form is left either.
    QVERIFY(!form.IsLoaded());
    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(int(Module1::ButtonCount), 3);
    QVERIFY(f.services.settings.writes.empty());
    QVERIFY(f.services.messages.shown.empty());
}

void TestFrmuser::runClickThatCannotStartTellsTheUser()
{
    UserButtonsFixture f(2);
    // Makes the recording runner report failure, so it has to be set before the click.
    f.services.runner.succeed = false;
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(Button(form, 1), Qt::LeftButton);

    QCOMPARE(f.services.messages.shown.size(), size_t(1));
    // The message must name the command, so the user knows which entry to correct; the text itself
    // is printed if the check fails.
    QVERIFY2(f.services.messages.shown[0].text.contains(UserButtonsFixture::Command(1)),
             qPrintable(f.services.messages.shown[0].text));
    QCOMPARE(f.services.messages.shown[0].title, QStringLiteral("Orvane"));
    // The window stays so the button can be put right; the table is untouched.
    QVERIFY(form.IsVisible());
    QCOMPARE(f.TableCommands(),
             (QStringList{UserButtonsFixture::Command(0), UserButtonsFixture::Command(1)}));
    QVERIFY(f.services.settings.writes.empty());
}

void TestFrmuser::modifyClickOpensTheDialogForTheButton()
{
    UserButtonsFixture f(5);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(form.cmdmodif, Qt::LeftButton);
    QTest::mouseClick(Button(form, 3), Qt::LeftButton);

    // Two indices are involved: EditIndex in Module1 is set by the click, and ModifyIndex is the
    // one the dialog holds. Here they agree; the next test shows them part.
    QCOMPARE(int(Module1::EditIndex), 3);
    auto& dialog = DefaultForms::Get<frmmod>();
    QVERIFY(dialog.IsVisible());
    QCOMPARE(int(dialog.ModifyIndex), 3);
    QCOMPARE(dialog.txtrun->text(), UserButtonsFixture::Command(3));
    QCOMPARE(dialog.txtcaption->text(), UserButtonsFixture::Caption(3));
    // The unchanged table is written at once; the dialog's "&Ok" writes the change.
    QCOMPARE(f.services.settings.commits, 1);
    QCOMPARE(f.StoredCaptions(), f.TableCaptions());
    QCOMPARE(int(form.ClickMode), int(frmuser::RunMode));
    QCOMPARE(form.lblmode->text(), QStringLiteral("Run"));
    QVERIFY(form.IsVisible());
    QVERIFY(f.services.runner.calls.empty());
}

// A second modify click while the dialog is open moves EditIndex on but must leave the dialog
// alone. If the dialog followed it, text typed for button 1 would end up belonging to button 4.
void TestFrmuser::modifyClickWhileDialogOpenKeepsItsButton()
{
    UserButtonsFixture f(5);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(form.cmdmodif, Qt::LeftButton);
    QTest::mouseClick(Button(form, 1), Qt::LeftButton);
    auto& dialog = DefaultForms::Get<frmmod>();
    // Typed without clicking into the field first: the expected text below is the old caption with
    // this added, so the cursor must stand at the end with nothing selected.
    QTest::keyClicks(dialog.txtcaption, QStringLiteral(" edited"));

    QTest::mouseClick(form.cmdmodif, Qt::LeftButton);
    QTest::mouseClick(Button(form, 4), Qt::LeftButton);

    QCOMPARE(int(Module1::EditIndex), 4);
    QCOMPARE(int(dialog.ModifyIndex), 1);
    QCOMPARE(dialog.txtcaption->text(), UserButtonsFixture::Caption(1) + QStringLiteral(" edited"));
    // The window and one dialog: the second click reused the open dialog and did not add another.
    QCOMPARE(Forms::Count(), 2);
}

void TestFrmuser::addButtonOpensDialogAndOkShowsTheAddition()
{
    UserButtonsFixture f(2);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(form.addbutton, Qt::LeftButton);
    auto& dialog = DefaultForms::Get<frmcust>();
    QVERIFY(dialog.IsVisible());
    QVERIFY(form.IsVisible());

    QTest::keyClicks(dialog.txtrun, QStringLiteral("gimp"));
    QTest::keyClicks(dialog.txtcaption, QStringLiteral("Paint"));
    // Typing alone changes nothing on the grid; the addition waits for the button below.
    QCOMPARE(VisibleButtons(form), Range(2));
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);
    // Shown at once, with the new command as its tooltip; "Re Load" shows the same.
    QCOMPARE(VisibleButtons(form), Range(3));
    // Loading again from the table must give the same three buttons, which shows that the addition
    // reached the table and not just the widgets.
    QTest::mouseClick(form.cmdrel, Qt::LeftButton);
    QCOMPARE(VisibleButtons(form), Range(3));
    QCOMPARE(Button(form, 2)->text(), QStringLiteral("Paint"));
    QCOMPARE(Button(form, 2)->toolTip(), QStringLiteral("gimp"));
}

namespace {
// The ways a change can reach the table while the window is open. Declared as a metatype below so
// that it can travel in a test column; that macro has to stand at global scope, hence the
// namespace closed before it.
enum class Change { AddFromWindow, AddFromBar, AddFromDrop, Modify };
} // namespace
Q_DECLARE_METATYPE(Change)

void TestFrmuser::gridShowsAChangeAtOnce_data()
{
    // The table starts with buttons 0 and 1, so an addition lands on 2, while modify changes the
    // existing button 1.
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("changed"); // the button that shows the change
    QTest::newRow("add from the window's plus") << Change::AddFromWindow << 2;
    QTest::newRow("add from the bar's Custom Icons") << Change::AddFromBar << 2;
    QTest::newRow("add from a drop") << Change::AddFromDrop << 2;
    QTest::newRow("modify") << Change::Modify << 1;
}

// The user button window is open while a dialog changes the table: its "Ok" shows on the grid at once.
void TestFrmuser::gridShowsAChangeAtOnce()
{
    QFETCH(Change, change);
    QFETCH(int, changed);
    UserButtonsFixture f(2);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("paint"));
    QVERIFY(WriteTestFile(program, "#!/bin/sh\n", true));
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    // Held through the common base, so that the steps after the switch serve both dialogs. The
    // three ways of adding share frmcust; only modify replaces the pointer with frmmod.
    ButtonDialog* dialog = &DefaultForms::Get<frmcust>();
    switch (change) {
    case Change::AddFromWindow:
        QTest::mouseClick(form.addbutton, Qt::LeftButton);
        break;
    case Change::AddFromBar:
        dialog->Show(); // what the bar's "Custom Icons" does
        break;
    case Change::AddFromDrop: {
        // May go out of scope at the end of this case, since the events are sent and handled
        // before DragAndDrop() returns. The dialog itself opens later from the event loop, hence
        // the retrying check below.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(program)});
        QVERIFY(DragAndDrop(form, &data));
        QTRY_VERIFY(dialog->IsVisible());
        break;
    }
    case Change::Modify:
        QTest::mouseClick(form.cmdmodif, Qt::LeftButton);
        QTest::mouseClick(Button(form, changed), Qt::LeftButton);
        dialog = &DefaultForms::Get<frmmod>();
        break;
    }
    QVERIFY(dialog->IsVisible());
    // Replaces whatever a drop or the modified button had filled in, so all four ways end with the
    // same entry.
    dialog->txtrun->setText(program);
    dialog->txtcaption->setText(QStringLiteral("Paint"));
    // Taken before "Ok" for the comparison below: adding must change the set of shown buttons,
    // modifying must not. The expected count is the larger of 2 and changed + 1, so 3 after an
    // addition and 2 after a modification.
    const QList<int> shown = VisibleButtons(form);
    QTest::mouseClick(dialog->btnok, Qt::LeftButton);

    QVERIFY(!dialog->IsLoaded());
    QCOMPARE(VisibleButtons(form), Range(std::max(2, changed + 1)));
    QVERIFY(shown != VisibleButtons(form) || change == Change::Modify);
    QCOMPARE(Button(form, changed)->text(), QStringLiteral("Paint"));
    QCOMPARE(Button(form, changed)->toolTip(), program);
    QCOMPARE(f.StoredCaptions(), f.TableCaptions());
}

void TestFrmuser::reopeningDoesNotRereadTheTable()
{
    UserButtonsFixture f(2);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    // Puts the window in a state other than the one it loads with, so that a reload by the second
    // Show() would be noticed.
    QTest::mouseClick(form.cmddel, Qt::LeftButton);
    // Changed behind the window's back. Show() on a window already loaded must keep the old
    // caption and the mode; only a load reads the table again.
    Module1::ButtonCaptions[0] = QStringLiteral("changed elsewhere");

    form.Show();
    QCOMPARE(Forms::Count(), 1);
    QCOMPARE(Button(form, 0)->text(), UserButtonsFixture::Caption(0));
    QCOMPARE(int(form.ClickMode), int(frmuser::DeleteMode));
}

void TestFrmuser::closeBoxUnloadsAndWritesNothing()
{
    UserButtonsFixture f(2);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QTest::mouseClick(form.cmddel, Qt::LeftButton);
    // Goes the way of the title bar's close box. The window must be unloaded by it and not merely
    // hidden, or the delete mode would still be set at the next Show().
    form.Window()->close();
    QVERIFY(!form.IsLoaded());
    QVERIFY(f.services.settings.writes.empty());

    // Loaded anew: in run mode again.
    form.Show();
    QCOMPARE(int(form.ClickMode), int(frmuser::RunMode));
    QCOMPARE(form.lblmode->text(), QStringLiteral("Run"));
}

// "heard" is the full caption as a screen reader gets it, with the access key mark removed and a
// doubled ampersand made single, whether or not the button shows a shortened text.
void TestFrmuser::longCaptionEndsInAnEllipsis_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<int>("key"); // the access key, 0 for none
    QTest::newRow("fits") << QStringLiteral("&Mail") << QStringLiteral("Mail") << false << int(Qt::Key_M);
    QTest::newRow("too long") << QStringLiteral("A lot of executables on and on")
                              << QStringLiteral("A lot of executables on and on") << true << 0;
    QTest::newRow("too long, with its access key")
        << QStringLiteral("Ter&minal with a long name") << QStringLiteral("Terminal with a long name") << true
        << int(Qt::Key_M);
    QTest::newRow("too long, with an ampersand") << QStringLiteral("Tom && Jerry, the whole box")
                                                 << QStringLiteral("Tom & Jerry, the whole box") << true << 0;
}

void TestFrmuser::longCaptionEndsInAnEllipsis()
{
    QFETCH(QString, caption);
    QFETCH(QString, heard);
    QFETCH(bool, shortened);
    QFETCH(int, key);
    UserButtonsFixture f(2);
    Module1::ButtonCaptions[1] = caption;
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    QPushButton* button = Button(form, 1);

    // The start of the caption, then "…", all of it inside the button beside the icon.
    const QString shown = QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    // One single character, not three dots, which is why chopping one character below removes all
    // of it.
    const QString ellipsis(QChar(0x2026));
    QCOMPARE(shown.endsWith(ellipsis), shortened);
    if (shortened) {
        // What is left without the ellipsis must be the start of the spoken caption. As that has
        // no access key mark, the shortened text may not show a stray one either.
        QVERIFY2(heard.startsWith(shown.chopped(1)), qPrintable(shown));
        // At least three characters of the caption must remain before the ellipsis.
        QVERIFY2(shown.size() > 3, qPrintable(shown));
        // The 16 is the width of the icon, which shares the button with the text.
        QVERIFY(button->fontMetrics().horizontalAdvance(shown) + 16 <= button->width());
    } else {
        // A caption that fits is left as it is, access key mark included.
        QCOMPARE(button->text(), caption);
    }
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(access->text(QAccessible::Name), heard);

    // The caption's access key still presses the button.
    if (key) {
        // An access key works only in the active window. The key is sent to the native window and
        // not to a widget, so that it takes the way through Qt's shortcut handling.
        form.Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.Window()));
        QTest::keyClick(form.Window()->windowHandle(), Qt::Key(key), Qt::AltModifier);
        // Retried, because a button pressed through its access key may give its click a moment
        // later.
        QTRY_COMPARE(f.services.runner.calls.size(), size_t(1));
        QCOMPARE(f.services.runner.calls[0].commandLine, UserButtonsFixture::Command(1));
    }
}

// Three cases side by side: button 0 has an icon file of its own, button 1 a command whose program
// does not exist and which must get the generic icon, and button 2 stays as the fixture made it.
void TestFrmuser::iconsComeOnceTheWindowIsUp()
{
    UserButtonsFixture f(3);
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(red));
    Module1::ButtonIcons[0] = red;
    Module1::ButtonCommands[1] = QStringLiteral("zz-no-such-program --x");
    // Reads the middle pixel of the 16 x 16 icon: red once the picture is there, fully transparent
    // while the place is empty.
    const auto centre = [](QPushButton* button) {
        return button->icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
    };

    // Nothing is looked up before the window is on the screen: the buttons hold an empty place.
    auto& form = DefaultForms::Get<frmuser>();
    form.Load();
    QCOMPARE(centre(Button(form, 0)).alpha(), 0);
    // The empty place has the full icon size already, so the captions do not move when the icons
    // come.
    QCOMPARE(Button(form, 0)->iconSize(), QSize(16, 16));

    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    // Retried, since the icons are looked up only after the window is exposed.
    QTRY_COMPARE(centre(Button(form, 0)), QColor(Qt::red));
    QTRY_COMPARE(Button(form, 1)->icon().pixmap(QSize(16, 16)).toImage(),
                 ProgramIcons::Generic().pixmap(QSize(16, 16)).toImage());

    // Known from now on: the window opens with them.
    form.Unload();
    form.Load();
    // A plain comparison on purpose: after the second Load() the icon must be there at once, with
    // no event loop run and no Show() in between.
    QCOMPARE(centre(Button(form, 0)), QColor(Qt::red));
}

// Makes main() for the test program. The include after it brings in the moc output, which a class
// with Q_OBJECT declared in a .cpp file needs.
QTEST_MAIN(TestFrmuser)
#include "tst_frmuser.moc"

namespace {
// Drags the data over the window's command frame and drops it there, as a file manager or a menu would.
bool DragAndDrop(frmuser& form, QMimeData* data)
{
    // The drop lands on a child of the window, so it also shows that a drop over the frame is
    // taken and not just one over bare window.
    QWidget* target = form.framcmnd;
    const QPoint at = target->rect().center();
    // The enter event has to come first, as in a real drag: if it is refused there is no drop, and
    // the function returns false without sending one. All three actions are offered, leaving the
    // choice to the window.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent() returns after the handlers have run, so the caller may keep the data on its
    // stack. Work the window puts off for later has not been done yet at this point.
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
} // namespace

void TestFrmuser::droppedFileOpensTheAddDialogFilled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("command"); // "@" is the dropped file's path
    QTest::addColumn<QString>("caption");
    // The command comes from Exec without its %F, which stands for files to be passed in, and the
    // caption comes from Name.
    QTest::newRow("desktop entry from a menu")
        << QStringLiteral("org.example.Editor.desktop")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Text Editor\nExec=editor --new-window %F\n")
        << QStringLiteral("editor --new-window") << QStringLiteral("Text Editor");
    QTest::newRow("program file") << QStringLiteral("run me") << QByteArray("#!/bin/sh\n")
                                  << QStringLiteral("@") << QStringLiteral("@");
    // A file that is no program is opened through xdg-open, with its path in quotes. With no name
    // to take, the caption is the same as the command.
    QTest::newRow("any other file") << QStringLiteral("letter.odt") << QByteArray("text")
                                    << QStringLiteral("xdg-open \"@\"") << QStringLiteral("xdg-open \"@\"");
    // A folder can be entered, which its mode says as "executable": it is still opened, not run.
    QTest::newRow("folder") << QStringLiteral("Photos") << QByteArray() << QStringLiteral("xdg-open \"@\"")
                            << QStringLiteral("xdg-open \"@\"");
}

void TestFrmuser::droppedFileOpensTheAddDialogFilled()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, command);
    QFETCH(QString, caption);
    UserButtonsFixture f(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Empty contents mark the folder row. For files, contents starting with "#!" set the last
    // argument, which tells the program row from the others.
    if (contents.isEmpty()) // a folder
        QVERIFY(QDir(dir.path()).mkdir(name));
    else
        QVERIFY(WriteTestFile(path, contents, contents.startsWith("#!")));
    // The folder for the test is made at run time, so the rows can only hold a mark for the path.
    command.replace(QStringLiteral("@"), path);
    caption.replace(QStringLiteral("@"), path);

    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QMimeData data;
    // A second local file travels along; the expected command names only the first, so just the
    // first one counts.
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))});
    QVERIFY(DragAndDrop(form, &data));
    auto& dialog = DefaultForms::Get<frmcust>();
    QTRY_VERIFY(dialog.IsVisible());
    QCOMPARE(dialog.txtrun->text(), command);
    // The drop only fills the dialog. Nothing may be stored until the user confirms.
    QVERIFY(f.services.settings.writes.empty());

    // The user confirms as usual; the add dialog's rules make the caption.
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);
    // The fixture has two buttons, so the new one is at 2. value() gives an empty string if there
    // is none, which fails the comparison and does not crash.
    QCOMPARE(UserButtonsFixture::TableCommands().value(2), command);
    QCOMPARE(UserButtonsFixture::TableCaptions().value(2), caption);
    QCOMPARE(f.StoredCommands().value(2), command);
}

void TestFrmuser::dropOfNoLocalFileIsRefused()
{
    UserButtonsFixture f(0);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QMimeData web;
    // The name ends like a desktop entry, but the file is not on this machine, so the ending alone
    // must not be enough.
    web.setUrls({QUrl(QStringLiteral("https://example.org/tool.desktop"))});
    QMimeData text;
    // A path as plain text is not a file URL, and must be refused even though it looks like a
    // program.
    text.setText(QStringLiteral("/usr/bin/xterm"));
    QVERIFY(!DragAndDrop(form, &web));
    QVERIFY(!DragAndDrop(form, &text));
    QCoreApplication::processEvents(); // a queued opening would run here
    QVERIFY(!DefaultForms::Get<frmcust>().IsLoaded());
}
