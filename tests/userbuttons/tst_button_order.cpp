/*
 * Shows frmuser over a table of numbered buttons and sends pointer, key and menu events to its
 * native window, so that Qt picks the receiving widget as it does in real use. Each test builds
 * its own UserButtonsFixture before it fetches the form, acts, and then compares Module1's table,
 * and often the store, with what is expected. Orders are lists of the fixture's entry numbers: {1,
 * 0} means that the button created second now comes first. The fake runner's calls tell whether a
 * press also counted as a click.
 */
#include "UserButtonsFixture.h"

#include "UserButton.h"
#include "frmmod.h"
#include "frmuser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

// Moving user buttons by dragging and by their menus, and what each button's menu does, through the pointer
// and keys as the window system delivers them.
class TestButtonOrder : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a function with its rows by name: the "_data" twin runs first and fills the
    // table that QFETCH reads.
    void dragMovesTheButton_data();
    void dragMovesTheButton();
    void dragThatEndsElsewhereChangesNothing_data();
    void dragThatEndsElsewhereChangesNothing();
    void dragKeepsTheModeAndNeverClicks();
    void openModifyDialogFollowsItsButton_data();
    void openModifyDialogFollowsItsButton();
    void menuActsOnItsButton_data();
    void menuActsOnItsButton();
    void menuChoiceAfterTheTableChangedDoesNothing();
};

namespace {
// Null until the window has been shown, so tests call Show() and wait for exposure first.
QWindow* Handle(frmuser& form)
{
    return form.Window()->windowHandle();
}

// The index is a place in the table, not an entry: after a move the same index can give the centre
// of another entry's button. The result is in window coordinates, as events sent to Handle() need.
QPoint CentreOf(frmuser& form, int index)
{
    QWidget* button = form.usic[size_t(index)];
    return button->mapTo(form.Window(), button->rect().center());
}

// Presses on button `from`, moves the pointer in steps to `to` (a point of the window) and, unless told not
// to, lets go there.
void Drag(frmuser& form, int from, QPoint to, bool release = true)
{
    // Taken before the press, so the path does not depend on what the drag does to the button.
    const QPoint start = CentreOf(form, from);
    QTest::mousePress(Handle(form), Qt::LeftButton, {}, start);
    constexpr int Steps = 5;
    // For a target 100 pixels below, the pointer stops at 20, 40, 60, 80 and 100. Multiplying
    // before dividing makes the last step land exactly on `to`.
    for (int step = 1; step <= Steps; ++step)
        QTest::mouseMove(Handle(form), start + (to - start) * step / Steps);
    // Without the release the left button stays down, and the caller has to send it.
    if (release)
        QTest::mouseRelease(Handle(form), Qt::LeftButton, {}, to);
}

// The table as the fixture's entries it holds, in order: {2, 0, 1} after button 2 moved to the front.
QList<int> Order()
{
    // Takes the number out of the caption: "Button 2" gives 2. A caption without a number gives 0,
    // so this does not suit a table whose captions were edited.
    QList<int> order;
    for (const QString& caption : UserButtonsFixture::TableCaptions())
        order << caption.section(QLatin1Char(' '), 1).toInt();
    return order;
}

// Works like Order() but on the store, and returns {-1}, which no test expects, when a pair was
// torn apart. If entry 1 is first, key "0" must hold "program1 --option 1", key "1" "Button 1",
// "icon0" "icon-1" and "iconcommand0" the command again. It needs a test that has set icons of
// this form.
QList<int> StoredOrder(const UserButtonsFixture& f)
{
    QList<int> order;
    const QStringList captions = f.StoredCaptions();
    const QStringList commands = f.StoredCommands();
    for (int i = 0; i < captions.size(); ++i) {
        const int entry = captions[i].section(QLatin1Char(' '), 1).toInt();
        // Each pair and its icon keys stay together.
        if (commands[i] != UserButtonsFixture::Command(entry) ||
            f.services.settings.Get(QStringLiteral("icon%1").arg(i)) !=
                QStringLiteral("icon-%1").arg(entry) ||
            f.services.settings.Get(QStringLiteral("iconcommand%1").arg(i)) != commands[i])
            return {-1};
        order << entry;
    }
    return order;
}

// Returns the popup that is open after the request, or null if there is none or it is not a menu;
// callers check this. It relies on the menu opening without blocking, since the popup is looked up
// once the event has been handled.
QMenu* OpenMenu(frmuser& form, int index, bool byKey)
{
    UserButton* button = form.usic[size_t(index)];
    if (byKey) {
        // What the X11 platform makes of the menu key: a keyboard request for the window's focus.
        button->setFocus();
        // The window's corner, away from the button, so that only the focus can tell which button
        // is meant.
        const QPoint anywhere(1, 1);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, anywhere,
                                  form.Window()->mapToGlobal(anywhere));
        // Delivered before the call returns, so the event can live on the stack.
        QCoreApplication::sendEvent(Handle(form), &request);
    } else {
        QTest::mouseClick(Handle(form), Qt::RightButton, {}, CentreOf(form, index));
    }
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Matches the text with its ampersand, as in "&Run"; null when the menu has no such item.
QAction* Item(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
} // namespace

void TestButtonOrder::dragMovesTheButton_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order");
    // A move takes the button out and inserts it at the target, and those between shift by one
    // place. Swapping the two would give {4, 1, 2, 3, 0} instead.
    QTest::newRow("first onto the last") << 5 << 0 << 4 << QList<int>{1, 2, 3, 4, 0};
    QTest::newRow("last onto the first") << 5 << 4 << 0 << QList<int>{4, 0, 1, 2, 3};
    QTest::newRow("middle down") << 5 << 1 << 3 << QList<int>{0, 2, 3, 1, 4};
    QTest::newRow("middle up") << 5 << 3 << 1 << QList<int>{0, 3, 1, 2, 4};
    QTest::newRow("onto its neighbour") << 5 << 2 << 3 << QList<int>{0, 1, 3, 2, 4};
    // Builds {0, 2, 3, ..., 16, 1}: button 1 goes to the last of 17 places and the fifteen after
    // it move up.
    QList<int> across = {0};
    for (int i = 2; i <= 16; ++i)
        across << i;
    across << 1;
    QTest::newRow("into the next column") << 17 << 1 << 16 << across;
}

void TestButtonOrder::dragMovesTheButton()
{
    QFETCH(int, count);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, order);
    UserButtonsFixture f(count);
    // The fixture stores no icons, so icon keys found in the store later can only come from the
    // save that the move made.
    for (int i = 0; i < count; ++i)
        Module1::ButtonIcons[size_t(i)] = QStringLiteral("icon-%1").arg(i);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));

    // Dropped near the edge of the target's place, not only on its middle.
    const QRect target = form.usic[size_t(to)]->geometry();
    // bottomRight() is the button's last pixel, so this point lies just outside it: the place that
    // accepts a drop reaches beyond the button.
    Drag(form, from, target.bottomRight() + QPoint(2, 2));

    QCOMPARE(Order(), order);
    // The whole move is one commit, not one for each shifted button.
    QCOMPARE(f.services.settings.commits, 1);
    QCOMPARE(StoredOrder(f), order);
    QCOMPARE(f.services.settings.Get(QStringLiteral("ind")), QString::number(count));
    // The window shows the new order at once, and the moved button keeps the focus.
    for (int i = 0; i < count; ++i) {
        QCOMPARE(form.usic[size_t(i)]->Caption(), UserButtonsFixture::Caption(order[i]));
        QCOMPARE(form.usic[size_t(i)]->toolTip(), UserButtonsFixture::Command(order[i]));
    }
    // The focus is expected at the target index, where the moved entry now is.
    QCOMPARE(QApplication::focusWidget(), form.usic[size_t(to)]);
    // The release that ends a drag must not run the button.
    QVERIFY(f.services.runner.calls.empty());
}

void TestButtonOrder::dragThatEndsElsewhereChangesNothing_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("on the command frame") << QStringLiteral("frame");
    QTest::newRow("on a free place past the table") << QStringLiteral("free place");
    QTest::newRow("outside the window") << QStringLiteral("outside");
    QTest::newRow("back on itself") << QStringLiteral("itself");
    QTest::newRow("escape before the drop") << QStringLiteral("escape");
    QTest::newRow("space during the drag") << QStringLiteral("space");
    QTest::newRow("window left before the drop") << QStringLiteral("deactivated");
}

void TestButtonOrder::dragThatEndsElsewhereChangesNothing()
{
    QFETCH(QString, where);
    UserButtonsFixture f(5);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));

    // Place 3 would accept the drop and give {0, 2, 3, 1, 4}. The escape and deactivation rows
    // keep this target, so only the interruption can prevent the move. The "itself" row shifts the
    // pointer by 20 pixels to make it a drag and not a plain click.
    QPoint to = CentreOf(form, 3);
    if (where == QLatin1String("frame"))
        to = form.framcmnd->geometry().center();
    else if (where == QLatin1String("free place"))
        to = form.usic[7]->geometry().center();
    else if (where == QLatin1String("outside"))
        to = QPoint(-40, -40);
    else if (where == QLatin1String("itself"))
        to = CentreOf(form, 1) + QPoint(20, 0);
    // Left unreleased, so that the interruptions below arrive in the middle of the drag.
    Drag(form, 1, to, false);
    if (where == QLatin1String("escape")) {
        QTest::keyClick(Handle(form), Qt::Key_Escape);
    } else if (where == QLatin1String("space")) {
        // Space normally presses the focused button; during a drag it must not run it. The pointer
        // then goes on to the frame, where letting go changes nothing.
        QTest::keyClick(Handle(form), Qt::Key_Space);
        to = form.framcmnd->geometry().center();
        QTest::mouseMove(Handle(form), to);
    } else if (where == QLatin1String("deactivated")) {
        // Only the event is sent and the window is not really left, so it can still take the click
        // at the end.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(form.Window(), &deactivate);
    }
    // The release comes after an interrupted drag too, as the user still holds the button down; it
    // must neither move nor click.
    QTest::mouseRelease(Handle(form), Qt::LeftButton, {}, to);

    QCOMPARE(Order(), (QList<int>{0, 1, 2, 3, 4}));
    QVERIFY(f.services.settings.writes.empty());
    // Nor did the press count as a click on the button.
    QVERIFY(f.services.runner.calls.empty());
    // Choosing "&Run" unloads this window, so its being visible is a further sign that nothing
    // ran.
    QVERIFY(form.IsVisible());
    // The dragged button takes clicks as before.
    QTest::mouseClick(Handle(form), Qt::LeftButton, {}, CentreOf(form, 1));
    QCOMPARE(f.services.runner.calls.size(), size_t(1));
    QCOMPARE(f.services.runner.calls[0].commandLine, UserButtonsFixture::Command(1));
}

void TestButtonOrder::dragKeepsTheModeAndNeverClicks()
{
    UserButtonsFixture f(4);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    // Enters the delete mode, in which the next click on a user button removes it.
    QTest::mouseClick(form.cmddel, Qt::LeftButton);

    // Entry 0 goes to place 2 and entries 1 and 2 move up, which gives {1, 2, 0, 3}.
    Drag(form, 0, CentreOf(form, 2));
    QCOMPARE(Order(), (QList<int>{1, 2, 0, 3}));
    QCOMPARE(int(form.ClickMode), int(frmuser::DeleteMode));

    // The delete still hits the button the user clicks, at its new place.
    QTest::mouseClick(Handle(form), Qt::LeftButton, {}, CentreOf(form, 2));
    // Place 2 held entry 0 after the drag, so that entry goes. Deleting by the order before the
    // drag would have removed entry 2 and left {1, 0, 3}.
    QCOMPARE(Order(), (QList<int>{1, 2, 3}));
    QCOMPARE(f.StoredCaptions(), (QStringList{UserButtonsFixture::Caption(1), UserButtonsFixture::Caption(2),
                                              UserButtonsFixture::Caption(3)}));
}

void TestButtonOrder::openModifyDialogFollowsItsButton_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order"); // the table after the move; entry 2's caption is then edited
    // The dialog is opened for place 2, and its entry ends at places 4, 1, 3, 2, 1 and 3 in these
    // rows. A dialog that kept the old index would pass only the fourth.
    QTest::newRow("its own button moved") << 2 << 4 << QList<int>{0, 1, 3, 4, 2};
    QTest::newRow("one before it moved past it") << 0 << 3 << QList<int>{1, 2, 3, 0, 4};
    QTest::newRow("one after it moved before it") << 4 << 1 << QList<int>{0, 4, 1, 2, 3};
    QTest::newRow("one moved on the far side") << 3 << 4 << QList<int>{0, 1, 2, 4, 3};
    QTest::newRow("one before it dropped onto its place") << 0 << 2 << QList<int>{1, 2, 0, 3, 4};
    QTest::newRow("one after it dropped onto its place") << 4 << 2 << QList<int>{0, 1, 4, 2, 3};
}

void TestButtonOrder::openModifyDialogFollowsItsButton()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, order);
    UserButtonsFixture f(5);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    // In this mode a click on a user button opens the dialog for it instead of running it.
    QTest::mouseClick(form.cmdmodif, Qt::LeftButton);
    QTest::mouseClick(Handle(form), Qt::LeftButton, {}, CentreOf(form, 2));
    auto& dialog = DefaultForms::Get<frmmod>();
    QVERIFY(dialog.IsVisible());

    // A move while the dialog is open; its "&Ok" still changes the button it was opened for.
    Drag(form, from, CentreOf(form, to));
    QCOMPARE(Order(), order);
    dialog.txtcaption->setText(QStringLiteral("Edited"));
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    // Compared by caption, since "Edited" has no number for Order() to read. For {1, 2, 0, 3, 4}
    // the list is Button 1, Edited, Button 0, Button 3, Button 4.
    QStringList captions;
    for (int entry : order)
        captions << (entry == 2 ? QStringLiteral("Edited") : UserButtonsFixture::Caption(entry));
    QCOMPARE(UserButtonsFixture::TableCaptions(), captions);
    QCOMPARE(f.StoredCaptions(), captions);
    // The dialog accepted the change without complaint.
    QVERIFY(f.services.messages.shown.empty());
}

void TestButtonOrder::menuActsOnItsButton_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<int>>("order"); // the table after the choice
    // Five items, each reached by both ways of opening the menu. It is opened on place 2 of four,
    // so there is a neighbour on either side and both moves are possible.
    for (bool byKey : {false, true}) {
        const char* how = byKey ? "menu key" : "right click";
        QTest::addRow("%s: run", how) << byKey << QStringLiteral("&Run") << QList<int>{0, 1, 2, 3};
        QTest::addRow("%s: modify", how) << byKey << QStringLiteral("&Modify") << QList<int>{0, 1, 2, 3};
        QTest::addRow("%s: delete", how) << byKey << QStringLiteral("&Delete") << QList<int>{0, 1, 3};
        QTest::addRow("%s: move up", how) << byKey << QStringLiteral("Move &Up") << QList<int>{0, 2, 1, 3};
        QTest::addRow("%s: move down", how)
            << byKey << QStringLiteral("Move Do&wn") << QList<int>{0, 1, 3, 2};
    }
}

void TestButtonOrder::menuActsOnItsButton()
{
    QFETCH(bool, byKey);
    QFETCH(QString, item);
    QFETCH(QList<int>, order);
    UserButtonsFixture f(4);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    // The menu acts whatever mode the window is in.
    QTest::mouseClick(form.cmdmodif, Qt::LeftButton);

    QMenu* menu = OpenMenu(form, 2, byKey);
    QVERIFY(menu);
    QAction* action = Item(menu, item);
    QVERIFY(action);
    // trigger() does nothing on a disabled action, so this check keeps a disabled item from
    // looking like one that had no effect.
    QVERIFY(action->isEnabled());
    action->trigger();

    QCOMPARE(Order(), order);
    const bool ran = item == QLatin1String("&Run");
    QCOMPARE(f.services.runner.calls.size(), size_t(ran ? 1 : 0));
    // Running unloads the window, so the test stops here: the checks below read its widgets.
    if (ran) {
        QCOMPARE(f.services.runner.calls[0].commandLine, UserButtonsFixture::Command(2));
        QVERIFY(!form.IsLoaded());
        return;
    }
    // Entry 3 has moved up to place 2 and takes the focus.
    if (item == QLatin1String("&Delete")) // the focus stays on the user buttons
        QCOMPARE(QApplication::focusWidget(), form.usic[2]);
    const bool modified = item == QLatin1String("&Modify");
    // Fetching the dialog does not show it, so this also works for the items that leave it closed.
    QCOMPARE(DefaultForms::Get<frmmod>().IsVisible(), modified);
    if (modified)
        QCOMPARE(DefaultForms::Get<frmmod>().txtcaption->text(), UserButtonsFixture::Caption(2));
    QCOMPARE(f.StoredCaptions(), UserButtonsFixture::TableCaptions());
    // One commit is expected for Modify too, although the table keeps its order.
    QCOMPARE(f.services.settings.commits, 1);
    // Modify and Delete put the window back in Run mode, while the two moves leave it in the
    // Modify mode set above.
    QCOMPARE(form.lblmode->text(),
             modified || item == QLatin1String("&Delete") ? QStringLiteral("Run") : QStringLiteral("Modify"));
}

void TestButtonOrder::menuChoiceAfterTheTableChangedDoesNothing()
{
    UserButtonsFixture f(3);
    auto& form = DefaultForms::Get<frmuser>();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
    // Opened while place 0 still holds "Button 0"; the caption changes under the open menu.
    QMenu* menu = OpenMenu(form, 0, false);
    QVERIFY(menu);
    // The first button goes away behind the menu's back, as another window's change would do it.
    Module1::ButtonCaptions[0] = QStringLiteral("Another");
    // The menu was opened for an entry that is no longer at its place, so Delete must not remove
    // the one that is there now.
    Item(menu, QStringLiteral("&Delete"))->trigger();
    menu->close();
    // The cast gives both sides the type int, which QCOMPARE needs, as the count is a 16-bit
    // value.
    QCOMPARE(int(Module1::ButtonCount), 3);
    QVERIFY(f.services.settings.writes.empty());

    // The last button cannot move further down.
    menu = OpenMenu(form, 2, true);
    QVERIFY(menu);
    QVERIFY(!Item(menu, QStringLiteral("Move Do&wn"))->isEnabled());
    QVERIFY(Item(menu, QStringLiteral("Move &Up"))->isEnabled());
    menu->close();
}

// Widgets and popups need the QApplication that this main() creates; the moc include below serves
// the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestButtonOrder)
#include "tst_button_order.moc"
