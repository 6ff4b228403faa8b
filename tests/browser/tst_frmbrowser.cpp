/*
 * Drives the browser window as a user would and compares what it asks of a scripted web view with
 * what it shows. A test opens a window through Fixture, feeds state and events into the
 * FakeWebView behind it, and reads back the recorded calls, the address list, the caption and the
 * timer. That timer is the watch that ties these together: while the view is busy its tick sets
 * the caption to "Working...", and once the view is idle it shows the page title and stops. Many
 * tests therefore clear the calls and stop the timer after the load, so that what follows comes
 * from the step under test.
 */
#include "../about/LongerTranslation.h"
#include "AccessibleChecks.h"
#include "FakeWebView.h"
#include "Fakes.h"
#include "Form.h"
#include "Twips.h"
#include "UnloadAllForms.h"
#include "frmBrowser.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {
// The caption a window has until its view's title or the busy text replaces it.
const QString Caption = QStringLiteral("Browse the Web");

// One test's world: recording services, the default forms and a factory of scripted views. Every window a
// test leaves open is closed at its end.
struct Fixture {
    FakeServices services;
    DefaultForms forms;
    FakeWebViewFactory factory;
    // Declared after factory, so it is destroyed first and the factory is no longer installed when
    // it goes away.
    ScopedWebViewFactory scope{factory};

    // Runs before the members are destroyed, so the windows close while their services, default
    // forms and view factory still exist.
    ~Fixture() { UnloadAllForms(); }

    // Returns a reference, so there is nothing to hand back when no window opens: qFatal ends the
    // whole run. Tests that expect the opening to fail call frmBrowser::OpenNew themselves.
    frmBrowser& Open(const QString& address)
    {
        frmBrowser* browser = frmBrowser::OpenNew(address);
        if (!browser)
            qFatal("the browser window did not open");
        return *browser;
    }
    // Views are numbered in the order their windows were opened. The reference is good only until
    // that window is deleted, and at() throws for an index that was never made.
    FakeWebView& View(size_t index = 0) { return *factory.views.at(index); }
};

// Reads the list from the top down. The text in the edit field is not part of it, so a typed
// address shows up here only once it has become an entry.
QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Puts the keyboard into the address box, as a click there would.
void FocusAddressBox(frmBrowser& browser)
{
    // Qt gives the keyboard focus only to a widget in the active window, and activation can arrive
    // later, so the focus is waited for. QTRY_VERIFY leaves with a bare return on failure, which
    // is why this helper returns void; the test that called it goes on, already marked as failed.
    browser.Window()->activateWindow();
    browser.cboAddress->setFocus();
    QTRY_VERIFY(browser.cboAddress->lineEdit()->hasFocus());
}

// A key typed as a person types it: sent to the window, Qt routes it to the widget with the focus. (Sent to
// the box's line edit directly, a key skips the box, which hands keys on to the line edit itself.)
void Type(frmBrowser& browser, Qt::Key key)
{
    // The window must have been shown, because windowHandle() is null until there is a native
    // window.
    QTest::keyClick(browser.Window()->windowHandle(), key);
}

QString CaptionOf(const frmBrowser& browser)
{
    return browser.Window()->windowTitle();
}

// Finds a button by the key in its action's data, not by its text, which is empty, or its tooltip,
// which is translated. The match is case-sensitive: "Back" is found, while "back" gives null.
QAction* ToolAction(const frmBrowser& browser, const QString& key)
{
    for (QAction* action : browser.tbToolBar->actions()) {
        if (action->data().toString() == key)
            return action;
    }
    return nullptr;
}

// The widget the tool bar made for the action, or null when no button has that key.
QWidget* ToolButton(const frmBrowser& browser, const QString& key)
{
    QAction* action = ToolAction(browser, key);
    return action ? browser.tbToolBar->widgetForAction(action) : nullptr;
}

} // namespace

// QTest runs a slot named X_data first to fill the rows, and then X once for each row. Each run
// that needs a window builds its own Fixture, so no list, caption or timer carries over from one
// row to the next.
class TestFrmBrowser : public QObject {
    Q_OBJECT
private slots:
    void design();
    void load_data();
    void load();
    void navigateComplete_data();
    void navigateComplete();
    void pickFromList_data();
    void pickFromList();
    void typedAddress_data();
    void typedAddress();
    void leavingTheBoxNavigatesNothing();
    void busyWatch();
    void failedNavigateAtLoad();
    void toolbar_data();
    void toolbar();
    void resizeRule_data();
    void resizeRule();
    void twoWindowsAreIndependent();
    void cascade_data();
    void cascade();
    void closeBoxUnloads();
    void windowKeys_data();
    void windowKeys();
    void addressKeySelectsTheText();
    void closeKey();
    void moduleCannotLoad_data();
    void moduleCannotLoad();
    void sandboxRefusedAsRoot_data();
    void sandboxRefusedAsRoot();
    void toolButtonsForAssistiveTechnology_data();
    void toolButtonsForAssistiveTechnology();
    void addressBoxNamedByItsLabel();
    void longerTranslation_data();
    void longerTranslation();
};

void TestFrmBrowser::design()
{
    Fixture fixture;
    // An empty start address opens no page, so what is checked here is the form as its design and
    // its load leave it.
    frmBrowser& browser = fixture.Open(QString());
    QWidget* window = browser.Window();

    QCOMPARE(window->windowTitle(), Caption);
    // A pixel is 15 twips here: 5235 x 5145 twips are 349 x 343 pixels, and the position 2175,
    // 1950 is the pixel 145, 130 from which the cascade test starts.
    QCOMPARE(window->size(), Twips::Size(5235, 5145));
    QCOMPARE(window->pos(), Twips::Point(2175, 1950));
    QVERIFY(window->windowFlags().testFlag(Qt::Tool)); // off the task bar
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // A parent would take the window down with it when it is destroyed.
    QVERIFY(window->parentWidget() == nullptr);
    QVERIFY(!window->windowIcon().isNull());

    QStringList keys, tooltips;
    for (QAction* action : browser.tbToolBar->actions()) {
        // The data is the key the click handler works by, and the tooltip is what the user reads.
        // In English the two lists are equal, so one expected list serves both, and it fixes the
        // order of the buttons as well.
        keys << action->data().toString();
        tooltips << action->toolTip();
        QVERIFY(action->text().isEmpty()); // picture only
        QCOMPARE(browser.tbToolBar->widgetForAction(action)->size(), QSize(31, 30));
    }
    const QStringList expected{QStringLiteral("Back"), QStringLiteral("Forward"),
                               QStringLiteral("Stop"), QStringLiteral("Refresh"),
                               QStringLiteral("Home"), QStringLiteral("Search")};
    QCOMPARE(keys, expected);
    QCOMPARE(tooltips, expected);
    QCOMPARE(browser.imlIcons.size(), 6);
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QPixmap& picture : std::as_const(browser.imlIcons)) {
        QCOMPARE(picture.size(), QSize(24, 24));
        // The pictures' 191 grey background is not the list's mask colour and stays.
        QCOMPARE(picture.toImage().pixelColor(0, 0), QColor(191, 191, 191));
    }
    // At a device pixel ratio of 2 each button shows its picture drawn at twice the size, not the 1x one
    // blown up.
    const QStringList pictures{QStringLiteral("back"), QStringLiteral("forward"),
                               QStringLiteral("stop"), QStringLiteral("refresh"),
                               QStringLiteral("home"), QStringLiteral("search")};
    for (int i = 0; i < pictures.size(); ++i) {
        // Asks for 24 x 24 at a ratio of 2, which is 48 x 48 real pixels. The comparison below is
        // with the @2x picture after it has gone through the same ListPicture step.
        const QPixmap sharp = browser.tbToolBar->actions().at(i)->icon().pixmap(QSize(24, 24), 2.0);
        const QPixmap drawn =
            frmBrowser::ListPicture(QPixmap(QStringLiteral(":/pictures/%1@2x.bmp").arg(pictures[i])));
        // A wrong resource path gives a null pixmap; this names the picture at fault instead of
        // failing later on the pixels.
        QVERIFY2(!drawn.isNull(), qPrintable(pictures[i]));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        // QImage counts images of different formats as unequal even when their pixels match, so
        // both are brought to one format.
        QCOMPARE(sharp.toImage().convertToFormat(QImage::Format_ARGB32),
                 drawn.toImage().convertToFormat(QImage::Format_ARGB32));
    }
    // Three pixels show how exact the mask is: grey 192 turns transparent, while grey 191, one
    // step darker, and the colour 0, 230, 240 stay as they are.
    QImage sample(3, 1, QImage::Format_RGB32);
    sample.setPixelColor(0, 0, QColor(192, 192, 192));
    sample.setPixelColor(1, 0, QColor(191, 191, 191));
    sample.setPixelColor(2, 0, QColor(0, 230, 240));
    const QImage listed = frmBrowser::ListPicture(QPixmap::fromImage(sample)).toImage();
    QCOMPARE(listed.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(listed.pixelColor(1, 0), QColor(191, 191, 191));
    QCOMPARE(listed.pixelColor(2, 0), QColor(0, 230, 240));

    // The tool bar takes the top 540 twips, 36 pixels, and the address area the next 675, 45
    // pixels, so the two bands end at pixel 81.
    QCOMPARE(browser.tbToolBar->geometry(), QRect(0, 0, window->width(), Twips::ToPixels(540)));
    QCOMPARE(browser.picAddress->geometry(),
             QRect(0, Twips::ToPixels(540), window->width(), Twips::ToPixels(675)));

    QCOMPARE(browser.lblAddress->text(), QStringLiteral("&Address:"));
    // The buddy gets the focus when the label's access key, marked by the ampersand, is pressed.
    QCOMPARE(browser.lblAddress->buddy(), browser.cboAddress);
    QVERIFY(browser.cboAddress->isEditable());
    // With another policy the combo box would add typed text to the list on Enter by itself; here
    // an address enters the list only through the form's own code.
    QCOMPARE(browser.cboAddress->insertPolicy(), QComboBox::NoInsert);
    // Moved by the load: left 50, 15 under the label.
    QCOMPARE(browser.cboAddress->pos(), Twips::Point(50, 330));
    QCOMPARE(browser.brwWebBrowser->Widget()->pos(), Twips::Point(0, 1320));
    // The view has the focus first; Tab goes on to the address box.
    QCOMPARE(window->focusWidget(), browser.brwWebBrowser->Widget());
    // Sent to the view, which holds the focus, so this checks its place in the tab order.
    QTest::keyClick(browser.brwWebBrowser->Widget(), Qt::Key_Tab);
    QTRY_COMPARE(window->focusWidget(), browser.cboAddress);
    // In milliseconds; the tests that wait for a tick rely on its coming soon.
    QCOMPARE(browser.timTimer->interval(), 5);
}

void TestFrmBrowser::load_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("watching");
    QTest::addColumn<QStringList>("calls");

    const QString home = QStringLiteral("http://home.example/");
    QTest::newRow("start address") << home << home << QStringList{home} << true
                                   << QStringList{QStringLiteral("Navigate ") + home};
    // The capitals and the spaces at both ends must reach the box, the list and the view
    // unchanged.
    const QString spaced = QStringLiteral("  Home.Example  ");
    QTest::newRow("start address exactly as set") << spaced << spaced << QStringList{spaced} << true
                                                  << QStringList{QStringLiteral("Navigate ") + spaced};
    QTest::newRow("empty start address: nothing opens")
        << QString() << QStringLiteral("Loading") << QStringList() << false << QStringList();
}

void TestFrmBrowser::load()
{
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QStringList, list);
    QFETCH(bool, watching);
    QFETCH(QStringList, calls);

    Fixture fixture;
    frmBrowser& browser = fixture.Open(start);
    QVERIFY(browser.Window()->isVisible());
    QCOMPARE(browser.cboAddress->currentText(), text);
    QCOMPARE(Entries(browser.cboAddress), list);
    // From the opening to the last check this test runs no event loop. A tick of the timer would
    // find the scripted view idle, switch the watch off and replace the caption.
    QCOMPARE(CaptionOf(browser), Caption);
    QCOMPARE(browser.timTimer->isActive(), watching);
    QCOMPARE(fixture.View().calls, calls);
}

void TestFrmBrowser::navigateComplete_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QStringList>("after");

    // The rule behind the rows: the reported address goes to the top, and an entry exactly equal
    // to it is taken out of its old place. With a, b, c in the list, reporting b gives b, a, c;
    // the other entries keep their order.
    const QString a = QStringLiteral("http://a.example/");
    const QString b = QStringLiteral("http://b.example/");
    const QString c = QStringLiteral("http://c.example/");
    QTest::newRow("first address") << QStringList() << a << QStringList{a};
    QTest::newRow("new address goes on top") << QStringList{a, b} << c << QStringList{c, a, b};
    QTest::newRow("known address moves to top") << QStringList{a, b, c} << b << QStringList{b, a, c};
    QTest::newRow("last entry moves to top") << QStringList{a, b, c} << c << QStringList{c, a, b};
    QTest::newRow("top entry stays once") << QStringList{a, b} << a << QStringList{a, b};
    // Addresses are compared character by character, so these two stay separate entries, as do
    // those that differ only in the last slash.
    QTest::newRow("letter case makes another address")
        << QStringList{QStringLiteral("http://A.example/")} << a
        << QStringList{a, QStringLiteral("http://A.example/")};
    QTest::newRow("trailing slash makes another address")
        << QStringList{QStringLiteral("http://a.example")} << a
        << QStringList{a, QStringLiteral("http://a.example")};
}

void TestFrmBrowser::navigateComplete()
{
    QFETCH(QStringList, before);
    QFETCH(QString, reported);
    QFETCH(QStringList, after);

    Fixture fixture;
    // Opened without an address, so the list holds only the entries added below and the view has
    // been asked for nothing.
    frmBrowser& browser = fixture.Open(QString());
    browser.cboAddress->addItems(before);
    FakeWebView& view = fixture.View();

    // Raises the completion event as the engine would, with no navigation having been asked for,
    // so every call seen afterwards is the window's own doing.
    view.Complete(reported, QStringLiteral("A page"));
    QCOMPARE(Entries(browser.cboAddress), after);
    QCOMPARE(browser.cboAddress->currentIndex(), 0);
    QCOMPARE(browser.cboAddress->currentText(), reported);
    QCOMPARE(CaptionOf(browser), QStringLiteral("A page"));
    // Selecting entry 0 inside the handler starts no second navigation...
    QVERIFY(view.calls.isEmpty());
    QVERIFY(!browser.timTimer->isActive());
    // ...and afterwards a choice navigates again.
    FocusAddressBox(browser);
    // Return navigates to the text in the box, which is now the reported address. It would find no
    // call if the handler had left its guard on.
    Type(browser, Qt::Key_Return);
    QCOMPARE(view.calls, QStringList{QStringLiteral("Navigate ") + reported});
}

void TestFrmBrowser::pickFromList_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("arrow key") << false;
    QTest::newRow("mouse in the drop-down list") << true;
}

void TestFrmBrowser::pickFromList()
{
    QFETCH(bool, byMouse);

    const QString start = QStringLiteral("http://start.example/");
    const QString other = QStringLiteral("http://other.example/");
    Fixture fixture;
    frmBrowser& browser = fixture.Open(start);
    FakeWebView& view = fixture.View();
    // Two completions put the newest on top: other is entry 0 and current, start is entry 1. Both
    // ways of picking below therefore aim at start.
    view.Complete(start, QStringLiteral("Start"));
    view.Complete(other, QStringLiteral("Other"));
    view.calls.clear();
    // Stopped by hand, so that finding it active below proves that the pick started it.
    browser.timTimer->stop();
    QCOMPARE(Entries(browser.cboAddress), (QStringList{other, start}));

    if (byMouse) {
        browser.cboAddress->showPopup();
        QAbstractItemView* list = browser.cboAddress->view();
        // The popup may open with a delay, and an entry has no place to click before the list is
        // on the screen.
        QTRY_VERIFY(list->isVisible());
        const QRect entry = list->visualRect(browser.cboAddress->model()->index(1, 0));
        // The click goes to the viewport, the child widget that takes an item view's mouse events,
        // and whose coordinates visualRect uses.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    } else {
        // From entry 0 the Down key moves to entry 1 and chooses it at once, with no Enter.
        QTest::keyClick(browser.cboAddress->lineEdit(), Qt::Key_Down);
    }
    QCOMPARE(view.calls, QStringList{QStringLiteral("Navigate ") + start});
    QVERIFY(browser.timTimer->isActive());
    // The list changes only when the navigation completes.
    QCOMPARE(Entries(browser.cboAddress), (QStringList{other, start}));
    // Only this event moves start from second place to the top.
    view.Complete(start, QStringLiteral("Start"));
    QCOMPARE(Entries(browser.cboAddress), (QStringList{start, other}));
}

void TestFrmBrowser::typedAddress_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enter");

    const QString start = QStringLiteral("http://start.example/");
    QTest::newRow("new address") << start << QStringLiteral("http://typed.example/") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << start << QStringLiteral("http://typed.example/") << int(Qt::Key_Enter);
    QTest::newRow("taken exactly as typed") << start << QStringLiteral(" Typed ") << int(Qt::Key_Return);
    // Text equal to an entry must start one navigation, not one for the key and another for the
    // entry it matches.
    QTest::newRow("a list entry, once") << start << start << int(Qt::Key_Return);
    // The box must not swap the typed text for the entry that differs from it only in letter case.
    QTest::newRow("a list entry in other letter case, as typed")
        << start << QStringLiteral("HTTP://START.example/") << int(Qt::Key_Return);
    QTest::newRow("a prefix of an entry, not completed")
        << start << QStringLiteral("http://st") << int(Qt::Key_Enter);
    QTest::newRow("after an empty start")
        << QString() << QStringLiteral("http://typed.example/") << int(Qt::Key_Return);
}

void TestFrmBrowser::typedAddress()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(int, enter);

    Fixture fixture;
    frmBrowser& browser = fixture.Open(start);
    FakeWebView& view = fixture.View();
    // Drops the navigation made by the load; in the row with an empty start there is none.
    view.calls.clear();
    browser.timTimer->stop();
    const QStringList before = Entries(browser.cboAddress);

    FocusAddressBox(browser);
    // Selecting everything makes the first key replace the old text, be it the start address or
    // the "Loading" of an empty start.
    browser.cboAddress->lineEdit()->selectAll();
    for (const QChar character : typed)
        QTest::keyClick(browser.Window()->windowHandle(), character.toLatin1());
    QCOMPARE(browser.cboAddress->currentText(), typed);
    QVERIFY(view.calls.isEmpty()); // other keys do nothing
    Type(browser, Qt::Key(enter));
    QCOMPARE(view.calls, QStringList{QStringLiteral("Navigate ") + typed});
    QVERIFY(browser.timTimer->isActive());
    // Compared with the typed text as it was, spaces and capitals included.
    QCOMPARE(browser.cboAddress->currentText(), typed); // the key reached the box and changed nothing
    // Enter starts a navigation but adds no entry; the list waits for the page to complete.
    QCOMPARE(Entries(browser.cboAddress), before);

    // Once loaded, the address heads the list.
    view.Complete(typed, QStringLiteral("Typed"));
    QCOMPARE(Entries(browser.cboAddress).value(0), typed);
}

void TestFrmBrowser::leavingTheBoxNavigatesNothing()
{
    const QString start = QStringLiteral("http://start.example/");
    const QString other = QStringLiteral("http://other.example/");
    Fixture fixture;
    frmBrowser& browser = fixture.Open(start);
    FakeWebView& view = fixture.View();
    view.Complete(start, QStringLiteral("Start"));
    view.Complete(other, QStringLiteral("Other"));
    view.calls.clear();

    browser.Window()->activateWindow();
    browser.cboAddress->setFocus();
    QTRY_VERIFY(browser.cboAddress->lineEdit()->hasFocus());
    // The typed text equals the second entry in the list, the case in which leaving the box could
    // most easily be taken for choosing that entry.
    browser.cboAddress->lineEdit()->selectAll();
    QTest::keyClicks(browser.cboAddress->lineEdit(), start);
    // Moves the focus to the page with no Enter pressed.
    view.Widget()->setFocus();
    QTRY_VERIFY(!browser.cboAddress->lineEdit()->hasFocus());
    QVERIFY(view.calls.isEmpty());
    // The text stays in the box, although nothing was opened for it.
    QCOMPARE(browser.cboAddress->currentText(), start);
}

void TestFrmBrowser::busyWatch()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    FakeWebView& view = fixture.View();
    // Set without raising an event, so the caption can change only through a tick of the timer or
    // the download event below.
    view.title = QStringLiteral("Start page");

    // Must be set before the event loop runs: a first tick that found the view idle would stop the
    // timer, and "Working..." would never appear.
    view.busy = true;
    QTRY_COMPARE(CaptionOf(browser), QStringLiteral("Working..."));
    QVERIFY(browser.timTimer->isActive());
    // An event sets the title, and the next tick sets "Working..." again while the view is busy.
    view.FinishDownload();
    // Compared at once, with no waiting, because the next tick puts "Working..." back.
    QCOMPARE(CaptionOf(browser), QStringLiteral("Start page"));
    QTRY_COMPARE(CaptionOf(browser), QStringLiteral("Working..."));

    view.busy = false;
    // One tick both stops the timer and shows the title, so the caption needs no waiting of its
    // own afterwards.
    QTRY_VERIFY(!browser.timTimer->isActive());
    QCOMPARE(CaptionOf(browser), QStringLiteral("Start page"));
}

void TestFrmBrowser::failedNavigateAtLoad()
{
    Fixture fixture;
    fixture.factory.views.clear();
    // The view made by the next window refuses its first navigation.
    struct Refusing : FakeWebViewFactory {
        // Refusal and title have to be set while the view is being made, because the window sends
        // its first navigation before OpenNew returns and a test gets hold of the view only after
        // that.
        WebView* Create(QWidget* parent, QString* error) override
        {
            // failWith is not set in this factory, so the base always returns a view, and it is a
            // FakeWebView.
            auto* view = static_cast<FakeWebView*>(FakeWebViewFactory::Create(parent, error));
            view->failing << QStringLiteral("Navigate");
            view->title = QStringLiteral("Nothing here");
            return view;
        }
    } refusing;
    // Takes the place of the fixture's factory for the window opened next. Declared after
    // refusing, so it is uninstalled before refusing is destroyed.
    ScopedWebViewFactory scope(refusing);

    frmBrowser& browser = fixture.Open(QStringLiteral("no such place"));
    QCOMPARE(refusing.views.at(0)->calls, QStringList{QStringLiteral("Navigate no such place")});
    // The address is in the list although the navigation was refused.
    QCOMPARE(Entries(browser.cboAddress), QStringList{QStringLiteral("no such place")});
    // The failure leaves the timer on; its first tick finds the view idle and shows the title.
    QVERIFY(browser.timTimer->isActive());
    QTRY_VERIFY(!browser.timTimer->isActive());
    QCOMPARE(CaptionOf(browser), QStringLiteral("Nothing here"));
}

void TestFrmBrowser::toolbar_data()
{
    // key is the button, fails the operation the view refuses, calls what the view must have been
    // asked, and watching whether the timer runs right after the click.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fails");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("watching");

    QTest::newRow("Back") << QStringLiteral("Back") << QString() << QStringList{QStringLiteral("GoBack")}
                          << true;
    QTest::newRow("Forward") << QStringLiteral("Forward") << QString()
                             << QStringList{QStringLiteral("GoForward")} << true;
    QTest::newRow("Refresh") << QStringLiteral("Refresh") << QString()
                             << QStringList{QStringLiteral("Refresh")} << true;
    QTest::newRow("Home is the view's own home page")
        << QStringLiteral("Home") << QString() << QStringList{QStringLiteral("GoHome")} << true;
    QTest::newRow("Search") << QStringLiteral("Search") << QString()
                            << QStringList{QStringLiteral("GoSearch")} << true;
    QTest::newRow("Stop switches the watch off")
        << QStringLiteral("Stop") << QString() << QStringList{QStringLiteral("Stop")} << false;
    // The refused GoBack shows no error here, and the watch is switched on just as after a
    // successful one.
    QTest::newRow("Back with no page: the error is ignored")
        << QStringLiteral("Back") << QStringLiteral("GoBack") << QStringList{QStringLiteral("GoBack")}
        << true;
    // A key that matches no button asks nothing of the view, yet the watch is still switched on.
    QTest::newRow("keys match case-sensitively")
        << QStringLiteral("back") << QString() << QStringList() << true;
}

void TestFrmBrowser::toolbar()
{
    QFETCH(QString, key);
    QFETCH(QString, fails);
    QFETCH(QStringList, calls);
    QFETCH(bool, watching);

    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    FakeWebView& view = fixture.View();
    // Gives the view the title "Start page" and leaves it idle, which the last caption check
    // relies on.
    view.Complete(QStringLiteral("http://start.example/"), QStringLiteral("Start page"));
    view.calls.clear();
    view.failing << fails;
    browser.timTimer->stop();
    // A caption no code of the window would set, so that any change by the click or by a tick can
    // be seen.
    browser.Window()->setWindowTitle(QStringLiteral("before"));

    if (QAction* action = ToolAction(browser, key)) {
        QTest::mouseClick(browser.tbToolBar->widgetForAction(action), Qt::LeftButton);
    } else {
        // No button has this key, so the click handler is called directly with an action made for
        // the purpose.
        QAction unknown;
        unknown.setData(key);
        browser.tbToolBar_ButtonClick(&unknown);
    }
    QCOMPARE(view.calls, calls);
    QCOMPARE(browser.timTimer->isActive(), watching);
    // "Stop" shows the page title at once; the others leave it to the watch, which, with the view idle,
    // switches itself off on its next tick and shows the title.
    if (watching)
        QCOMPARE(CaptionOf(browser), QStringLiteral("before"));
    QTRY_COMPARE(CaptionOf(browser), QStringLiteral("Start page"));
    QTRY_VERIFY(!browser.timTimer->isActive());
    // Home and Search are operations of the view itself; none of the buttons may navigate to an
    // address of its own.
    QVERIFY(!view.calls.join(QLatin1Char(' ')).contains(QStringLiteral("Navigate")));
}

void TestFrmBrowser::resizeRule_data()
{
    // Box and view are both 100 twips narrower than the client, and the view's height is the
    // client's less 1215 and 100; nothing goes below zero. At 15 twips a pixel, 600 x 500 is 9000
    // x 7500 twips, which gives a width of 8900 and a height of 6185.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<QSize>("view");

    // Client 349 x 343 pixels is 5235 x 5145 twips; the address area ends at 1215 twips (81 pixels).
    QTest::newRow("as designed") << QSize(349, 343) << Twips::ToPixels(5135)
                                 << Twips::Size(5135, 5145 - 1215 - 100);
    QTest::newRow("wider and taller")
        << QSize(600, 500) << Twips::ToPixels(8900) << Twips::Size(8900, 7500 - 1315);
    // 6 pixels are 90 twips, and 90 less 100 is below zero, so the width is cut to 0; the height
    // still follows the rule.
    QTest::newRow("too narrow: widths become zero")
        << QSize(6, 400) << 0 << QSize(0, Twips::ToPixels(6000 - 1315));
    // 60 pixels are 900 twips, less than the 1315 to be taken off, so only the height becomes 0.
    QTest::newRow("too low: the view's height becomes zero")
        << QSize(300, 60) << Twips::ToPixels(4400) << QSize(Twips::ToPixels(4400), 0);
    QTest::newRow("tiny") << QSize(1, 1) << 0 << QSize(0, 0);
}

void TestFrmBrowser::resizeRule()
{
    QFETCH(QSize, client);
    QFETCH(int, boxWidth);
    QFETCH(QSize, view);

    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    // Taken before the resize, to show afterwards that these parts did not follow the window.
    const QPoint boxAt = browser.cboAddress->pos();
    const int boxHeight = browser.cboAddress->height();
    const QRect label = browser.lblAddress->geometry();

    browser.Window()->resize(client);
    // The window system may apply the new size only after resize() has returned, and the layout
    // follows it.
    QTRY_COMPARE(browser.Window()->size(), client);
    QCOMPARE(browser.cboAddress->width(), boxWidth);
    QCOMPARE(browser.brwWebBrowser->Widget()->size(), view);
    // Nothing else moves or changes size; the top bands span the client width.
    QCOMPARE(browser.cboAddress->pos(), boxAt);
    QCOMPARE(browser.cboAddress->height(), boxHeight);
    QCOMPARE(browser.lblAddress->geometry(), label);
    QCOMPARE(browser.brwWebBrowser->Widget()->pos(), Twips::Point(0, 1320));
    QCOMPARE(browser.tbToolBar->width(), client.width());
    QCOMPARE(browser.picAddress->width(), client.width());
}

void TestFrmBrowser::twoWindowsAreIndependent()
{
    Fixture fixture;
    // Both windows start from the same address, so a list or view shared between them would show
    // up as soon as one of them changes.
    const QString home = QStringLiteral("http://home.example/");
    frmBrowser& first = fixture.Open(home);
    frmBrowser& second = fixture.Open(home);
    QVERIFY(&first != &second);
    QVERIFY(first.Window() != second.Window());
    QCOMPARE(Forms::Count(), 2);
    // The second is not hidden exactly under the first.
    QVERIFY(first.Window()->pos() != second.Window()->pos());

    // Completing a page in the first window may change neither the second's list nor its view's
    // calls.
    fixture.View(0).Complete(QStringLiteral("http://elsewhere.example/"), QStringLiteral("Elsewhere"));
    QCOMPARE(Entries(second.cboAddress), QStringList{home});
    QCOMPARE(fixture.View(1).calls, QStringList{QStringLiteral("Navigate ") + home});

    first.Window()->close();
    QCOMPARE(Forms::Count(), 1);
    QVERIFY(second.IsLoaded());
    QCOMPARE(Entries(second.cboAddress), QStringList{home});
    // With the first window closed, the events of the second view must still reach the second
    // window.
    fixture.View(1).Complete(home, QStringLiteral("Home"));
    QCOMPARE(CaptionOf(second), QStringLiteral("Home"));
}

void TestFrmBrowser::cascade_data()
{
    QTest::addColumn<QList<QPoint>>("taken");
    QTest::addColumn<QPoint>("expected");
    // The starting place is tried first, and while a window stands there the place moves on by 20
    // in both directions.
    const QPoint designed(145, 130); // with steps of 20
    QTest::newRow("NoneOpen") << QList<QPoint>{} << designed;
    QTest::newRow("DesignedPlaceFree") << QList<QPoint>{{165, 150}} << designed;
    QTest::newRow("OneAtTheDesignedPlace") << QList<QPoint>{designed} << QPoint(165, 150);
    // 145, 130 is taken, then 165, 150, then 185, 170; the first free place is 205, 190.
    QTest::newRow("ARowOfThree") << QList<QPoint>{designed, {165, 150}, {185, 170}} << QPoint(205, 190);
    // The search stops at the first free place, 165, 150, and does not go on past the last window.
    // The order of the taken places does not matter: here the farther one comes first.
    QTest::newRow("AGapInTheRow") << QList<QPoint>{{185, 170}, designed} << QPoint(165, 150);
    // Windows that stand away from the row do not move the starting place.
    QTest::newRow("MovedElsewhere") << QList<QPoint>{{0, 0}, {400, 300}} << designed;
}

void TestFrmBrowser::cascade()
{
    QFETCH(QList<QPoint>, taken);
    QFETCH(QPoint, expected);
    // Plain arithmetic on positions: no window is needed, so no Fixture is made.
    QCOMPARE(frmBrowser::CascadePosition(QPoint(145, 130), taken, 20), expected);
}

void TestFrmBrowser::closeBoxUnloads()
{
    Fixture fixture;
    // A QPointer, since the window deletes itself after closing; it turns null then, where a plain
    // pointer would dangle.
    QPointer<frmBrowser> browser = &fixture.Open(QStringLiteral("http://start.example/"));
    FakeWebView& view = fixture.View();
    // Closing must also work while a page is still loading and the watch is running.
    view.busy = true;
    browser->Window()->close();
    // The form is out of the list as soon as close() returns, while its objects wait for the
    // deferred deletion. That is why the view can still be used below.
    QCOMPARE(Forms::Count(), 0);
    // The events of a view whose window is going away reach no one.
    view.Complete(QStringLiteral("http://late.example/"), QStringLiteral("Late"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(browser.isNull()); // a one-use window deletes itself
    QVERIFY(fixture.factory.views.at(0).isNull());
}

void TestFrmBrowser::windowKeys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("inAddressBox"); // else the view has the focus
    QTest::addColumn<QString>("call");

    // Gives six rows: each of the three keys once with the focus in the page and once in the
    // address box.
    for (const bool inBox : {false, true}) {
        const char* where = inBox ? " in the address box" : " in the page";
        QTest::addRow("Alt+Left%s", where) << (Qt::ALT | Qt::Key_Left) << inBox << QStringLiteral("GoBack");
        QTest::addRow("Alt+Right%s", where)
            << (Qt::ALT | Qt::Key_Right) << inBox << QStringLiteral("GoForward");
        // Written out as a QKeyCombination because a value must have exactly its column's type,
        // and a bare Qt::Key is another type.
        QTest::addRow("F5%s", where) << QKeyCombination(Qt::Key_F5) << inBox << QStringLiteral("Refresh");
    }
}

// Keys of the whole window, typed as a person types them, reach the view whichever control has the focus.
void TestFrmBrowser::windowKeys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(bool, inAddressBox);
    QFETCH(QString, call);
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    // Keys go to the active window, so typing before it is active could be lost.
    QVERIFY(QTest::qWaitForWindowActive(browser.Window()));
    if (inAddressBox)
        FocusAddressBox(browser);
    FakeWebView& view = fixture.View();
    // Drops the load's Navigate, so only the key's own call is left.
    view.calls.clear();
    // Goes in at the window, so Qt tries the shortcuts before the focused widget gets the key.
    QTest::keyClick(browser.Window()->windowHandle(), key.key(), key.keyboardModifiers());
    // Exactly one call: the focused control must not act on the key as well.
    QCOMPARE(view.calls, QStringList{call});
}

void TestFrmBrowser::addressKeySelectsTheText()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    QVERIFY(QTest::qWaitForWindowActive(browser.Window()));
    // The key has to work from the page, so the focus must be there and not already in the box.
    QCOMPARE(QApplication::focusWidget(), browser.brwWebBrowser->Widget());
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(browser.cboAddress->lineEdit()->hasFocus());
    QCOMPARE(browser.cboAddress->lineEdit()->selectedText(), browser.cboAddress->currentText());

    // Again from the box itself, where typing has left nothing selected.
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_X);
    QVERIFY(!browser.cboAddress->lineEdit()->hasSelectedText());
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(browser.cboAddress->lineEdit()->selectedText(), QStringLiteral("x"));
}

void TestFrmBrowser::closeKey()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    QVERIFY(QTest::qWaitForWindowActive(browser.Window()));
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    // Checked with no waiting: the form is unloaded by the time the key has been handled.
    QCOMPARE(Forms::Count(), 0);
}

void TestFrmBrowser::moduleCannotLoad_data()
{
    QTest::addColumn<QString>("content"); // what lies where the module should be; empty: nothing
    QTest::addColumn<QString>("reason");

    // Two ways to fail with different reasons: nothing at the path, and a file there that the
    // library loader rejects, whose reason names the file.
    QTest::newRow("module missing") << QString() << QStringLiteral("is missing");
    QTest::newRow("not a module") << QStringLiteral("not a library")
                                  << QStringLiteral("liborvane_webengine.so");
}

void TestFrmBrowser::moduleCannotLoad()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);

    Fixture fixture;
    QTemporaryDir dir;
    const QString path = dir.filePath(ModuleWebViewFactory::ModuleFileName());
    if (!content.isEmpty()) {
        // The inner block closes the file, and so writes it out, before the module is loaded from
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    // The only place to look is the temporary directory, so a module installed on the machine
    // cannot make the test pass or fail.
    ModuleWebViewFactory module({path});
    ScopedWebViewFactory scope(module);

    // A window that cannot get its view is not left half open: the caller gets null and the list
    // of forms stays empty.
    QCOMPARE(frmBrowser::OpenNew(QStringLiteral("http://home.example/")), nullptr);
    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(fixture.services.messages.shown.size(), size_t(1));
    const auto& message = fixture.services.messages.shown.front();
    QCOMPARE(message.title, QStringLiteral("Orvane"));
    QVERIFY2(message.text.startsWith(QStringLiteral("The web browser cannot be opened")),
             qPrintable(message.text));
    QVERIFY2(message.text.contains(reason), qPrintable(message.text));
    // The failure ends with the message; the services' runner is asked for nothing in place of the
    // window.
    QVERIFY(fixture.services.runner.calls.empty());
}

void TestFrmBrowser::sandboxRefusedAsRoot_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<QByteArray>("disableSandbox");
    QTest::addColumn<QByteArray>("chromiumFlags");
    QTest::addColumn<bool>("refused");
    // Only root is refused, and only while the sandbox is still on. Either setting lifts the
    // refusal: the first one set to 1, or --no-sandbox among the flags, here found behind another
    // flag.
    QTest::newRow("OrdinaryUser") << false << QByteArray() << QByteArray() << false;
    QTest::newRow("RootWithSandbox") << true << QByteArray() << QByteArray() << true;
    QTest::newRow("RootSandboxOff") << true << QByteArray("1") << QByteArray() << false;
    QTest::newRow("RootNoSandboxFlag")
        << true << QByteArray() << QByteArray("--disable-gpu --no-sandbox") << false;
    QTest::newRow("RootOtherFlags") << true << QByteArray() << QByteArray("--disable-gpu") << true;
}

void TestFrmBrowser::sandboxRefusedAsRoot()
{
    QFETCH(bool, root);
    QFETCH(QByteArray, disableSandbox);
    QFETCH(QByteArray, chromiumFlags);
    QFETCH(bool, refused);
    // The user and both settings are passed in, so the root rows run without being root and
    // without changing the environment.
    const QString problem = SandboxProblem(root, disableSandbox, chromiumFlags);
    // An empty text means there is no problem.
    QCOMPARE(!problem.isEmpty(), refused);
    if (refused)
        QVERIFY(problem.contains(QStringLiteral("root")));
}

void TestFrmBrowser::toolButtonsForAssistiveTechnology_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("call");
    // These columns are QStrings; QTest converts a plain literal to one.
    QTest::newRow("Back") << "Back"
                          << "GoBack";
    QTest::newRow("Forward") << "Forward"
                             << "GoForward";
    QTest::newRow("Stop") << "Stop"
                          << "Stop";
    QTest::newRow("Refresh") << "Refresh"
                             << "Refresh";
    QTest::newRow("Home") << "Home"
                          << "GoHome";
    QTest::newRow("Search") << "Search"
                            << "GoSearch";
}

void TestFrmBrowser::toolButtonsForAssistiveTechnology()
{
    QFETCH(QString, key);
    QFETCH(QString, call);

    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    QVERIFY(QTest::qWaitForWindowActive(browser.Window()));
    FakeWebView& view = fixture.View();
    QWidget* button = ToolButton(browser, key);
    QVERIFY(button);

    // A picture only, so it is called what its tooltip says.
    const QString problem = NotANamedPushButton(button, key);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(button->toolTip(), key);
    QVERIFY(QAccessible::queryAccessibleInterface(button)->state().focusable);

    // A click leaves the keyboard where it was.
    QCOMPARE(QApplication::focusWidget(), browser.brwWebBrowser->Widget());
    // Only the focus matters for this click; the call it makes is cleared below, together with the
    // load's.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), browser.brwWebBrowser->Widget());
    view.calls.clear();

    // Tab reaches it, it is drawn otherwise with the focus, and Space presses it.
    const QImage unfocused = button->grab().toImage();
    QVERIFY(ReachedByTab(browser.Window(), button));
    QVERIFY(button->grab().toImage() != unfocused);
    // Sent to the window, so it reaches the button only if the focus really is there.
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_Space);
    QCOMPARE(view.calls, QStringList{call});
}

void TestFrmBrowser::addressBoxNamedByItsLabel()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("http://start.example/"));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(browser.cboAddress);
    QVERIFY(box);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(browser.lblAddress);
    QStringList labels;
    // Each relation is a pair of the other object and the kind of relation; asking for Label
    // leaves only the objects that name the box.
    for (const auto& [other, relation] : box->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    // Exactly one label, compared by the name it reports itself, so the check does not depend on
    // how the access key is written.
    QCOMPARE(labels, QStringList{label->text(QAccessible::Name)});
    // The line edit inside the box is what holds the focus while typing, so it needs the name too,
    // without the ampersand.
    QCOMPARE(QAccessible::queryAccessibleInterface(browser.cboAddress->lineEdit())->text(QAccessible::Name),
             QStringLiteral("Address:"));
}

void TestFrmBrowser::longerTranslation_data()
{
    // what picks the branch of the test, and english is the source text whose translation must
    // appear there.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("english");

    QTest::newRow("caption") << "caption"
                             << "Browse the Web";
    QTest::newRow("caption while busy") << "busy"
                                        << "Working...";
    for (const char* key : {"Back", "Forward", "Stop", "Refresh", "Home", "Search"})
        QTest::addRow("tool button %s", key) << "tool button" << QString::fromLatin1(key);
    QTest::newRow("address label") << "label"
                                   << "&Address:";
    QTest::newRow("address box before a start address") << "box"
                                                        << "Loading";
    // %1 stands for the reason, which is translated separately and put in afterwards.
    QTest::newRow("no web engine") << "message"
                                   << "The web browser cannot be opened, because its web engine could not be "
                                      "loaded.\n\n%1";
}

void TestFrmBrowser::longerTranslation()
{
    QFETCH(QString, what);
    QFETCH(QString, english);

    // Created before any window, so the texts are translated as they are set, and declared before
    // the fixture, so it outlives the windows.
    const LongerTranslation language;
    // Without a usable translation the comparisons below would say nothing about it, so this stops
    // the test first.
    QVERIFY2(LongerTranslation::Problem().isEmpty(), qPrintable(LongerTranslation::Problem()));
    const QString translated = language.Of(english);
    Fixture fixture;
    if (what == QLatin1String("message")) {
        QTemporaryDir dir;
        const QString path = dir.filePath(ModuleWebViewFactory::ModuleFileName());
        ModuleWebViewFactory module({path});
        ScopedWebViewFactory scope(module);
        QCOMPARE(frmBrowser::OpenNew(QStringLiteral("http://home.example/")), nullptr);
        QCOMPARE(fixture.services.messages.shown.size(), size_t(1));
        // The reason has its own translation with two placeholders. Both are filled in a single
        // arg() call, so a percent sign and digit in the path would not be taken for a
        // placeholder.
        const QString why = language.Of(QStringLiteral("The module %1 is missing; it was looked for as %2."))
                                .arg(ModuleWebViewFactory::ModuleFileName(), path);
        QCOMPARE(fixture.services.messages.shown.front().text, translated.arg(why));
        // No window was opened in this branch, so there is nothing more to look at.
        return;
    }

    // "Loading" stays in the box only when there is no start address; the other branches open a
    // page.
    frmBrowser& browser =
        fixture.Open(what == QLatin1String("box") ? QString() : QStringLiteral("http://a/"));
    if (what == QLatin1String("caption")) {
        QCOMPARE(CaptionOf(browser), translated);
    } else if (what == QLatin1String("busy")) {
        // Set before the event loop runs, so the first tick finds the view busy and does not stop
        // the watch.
        fixture.View().busy = true;
        QTRY_COMPARE(CaptionOf(browser), translated);
    } else if (what == QLatin1String("tool button")) {
        // Shown and spoken in the user's language; what it does stays the same.
        QWidget* button = ToolButton(browser, english);
        // The button is found by its English key although its tooltip is translated: the key in
        // the action's data must stay untranslated for the click handler to match it.
        QVERIFY(button);
        QCOMPARE(button->toolTip(), translated);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), translated);
    } else if (what == QLatin1String("label")) {
        QCOMPARE(browser.lblAddress->text(), translated);
        // The label has a fixed place in the form, so the longer text has to fit the width it was
        // given.
        QVERIFY(browser.lblAddress->sizeHint().width() <= browser.lblAddress->width());
        // The spoken name leaves out the access key mark that the label's own text keeps.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(browser.cboAddress->lineEdit())->text(QAccessible::Name),
            WithoutAccessKey(translated));
    } else if (what == QLatin1String("box")) {
        QCOMPARE(browser.cboAddress->currentText(), translated);
    } else {
        // A row whose what matches no branch fails here instead of passing unchecked.
        QFAIL(qPrintable(what));
    }
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestFrmBrowser)
#include "tst_frmbrowser.moc"
