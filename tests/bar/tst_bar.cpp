/*
 * Drives the real bar window with clicks, keys and accessibility actions, and compares its layout
 * and behaviour with fixed tables. Before each test, init() builds a fresh BarFixture and a bar
 * that is not yet shown; ShownBar() shows it, and cleanup() tears both down. Clicks on the program
 * buttons end in the fixture's recording runner, messages and settings store, so the tests read
 * what was asked for there and start no real program. Positions and sizes are written in twips and
 * converted with the Twips helpers before they are compared.
 */
#include "AccessibleChecks.h"
#include "BarFixture.h"
#include "PictureButton.h"
#include "Twips.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// The bar's outer rectangle: 765 x 8650 twips at the corner, wider where the frame leaves the client less
// than the 735 twips its push buttons need.
QRect ExpectedOuter(const QWidget* window)
{
    // The left and right frame together. At 15 twips to the pixel the bar is 51 pixels wide and
    // its push buttons need 49: a frame of 2 pixels leaves the width at 51, one of 8 gives 49 + 8
    // = 57.
    const int frameWidth = window->frameGeometry().width() - window->width();
    const int width = std::max(Twips::ToPixels(765), Twips::ToPixels(735) + frameWidth);
    return {0, 0, width, Twips::ToPixels(8650)};
}
// A window of another part of the program, recording when it is unloaded and how many settings had been
// written by then. It may close a dialog of its own as it goes.
class OtherWindow : public Form {
public:
    OtherWindow(QString name, QStringList& log, const FakeSettingsStore& store)
        : name_(std::move(name)), log_(log), store_(store)
    {}
    // Not owned, and null for a window without a dialog. When set, the dialog must still exist
    // when this window unloads.
    OtherWindow* ownDialog = nullptr;

protected:
    QWidget* CreateWindow() override { return new QWidget; }
    void Form_Unload() override
    {
        // Logged before the dialog is unloaded, so the window that does the closing comes first in
        // the log.
        log_ << u"%1 unloaded after %2 writes"_s.arg(name_).arg(store_.writes.size());
        if (ownDialog)
            ownDialog->Unload();
    }

private:
    QString name_;
    // Held by reference, so the log and the store must outlive the window.
    QStringList& log_;
    const FakeSettingsStore& store_;
};

QWidget* Control(const frmMain& bar, const QString& name)
{
    // Gives null both before the bar has a window and for an unknown object name, so callers check
    // the result before using it.
    return bar.Window() ? bar.Window()->findChild<QWidget*>(name) : nullptr;
}

void ProgramButtonRows()
{
    // Shared by two tests. The style column matters to the one that checks the calls; the one for
    // failed starts does not fetch it.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("style");
    QTest::newRow("FD: floppy, ends with a backslash") << u"FD"_s << u"explorer a:\\"_s << 1;
    QTest::newRow("HD: hard disk, no backslash") << u"HD"_s << u"explorer c:"_s << 1;
    QTest::newRow("CD: ends with a backslash") << u"CD"_s << u"explorer d:\\"_s << 1;
    QTest::newRow("Control") << u"Control"_s << u"control"_s << 1;
    QTest::newRow("Dos: maximized") << u"Dos"_s << u"command.com"_s << 3;
    QTest::newRow("telnet") << u"telnet"_s << u"telnet"_s << 1;
    QTest::newRow("paintbrush") << u"paintbrush"_s << u"pbrush"_s << 1;
}
} // namespace

class TestBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowAsDesigned();
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void placedAtTopLeftWhateverHappens_data();
    void placedAtTopLeftWhateverHappens();
    void programButtonStartsItsCommandOnEveryClick_data();
    void programButtonStartsItsCommandOnEveryClick();
    void programThatCannotStartIsNamed_data();
    void programThatCannotStartIsNamed();
    void hideToolbarMinimizes();
    void tabReachesEveryControlAndNamesIt();
    void keysAndScreenReaderPressAPicture_data();
    void keysAndScreenReaderPressAPicture();
    void everyControlStaysOnTheScreen();
    void closingUnloadsOthersNewestFirstThenSaves_data();
    void closingUnloadsOthersNewestFirstThenSaves();

private:
    frmMain& ShownBar();
    // Optional so that each test can build and destroy its own world. Destroying it also unloads
    // the windows still open and deletes the bar.
    std::optional<BarFixture> world_;
};

void TestBar::init()
{
    world_.emplace();
    // Made after the fixture, whose constructor resets Module1. The fixture's destructor deletes
    // the bar through this pointer, so a test must not delete it.
    Module1::MainWindow = new frmMain;
}

void TestBar::cleanup()
{
    world_.reset();
}

frmMain& TestBar::ShownBar()
{
    Module1::MainWindow->Show();
    return *Module1::MainWindow;
}

void TestBar::windowAsDesigned()
{
    const frmMain& bar = ShownBar();
    QWidget* window = bar.Window();
    QCOMPARE(window->windowTitle(), u"Orvane"_s);
    QVERIFY(!window->windowIcon().isNull());
    // A normal window, so it keeps its task bar entry; a close box and nothing else; not resizable.
    QCOMPARE(window->windowType(), Qt::Window);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());

    QStringList captions;
    QStringList names;
    // The commands are gathered across all menu bars of the window, so the lists below hold
    // whether they share one bar or are spread over several lines.
    for (const QMenuBar* menu : window->findChildren<QMenuBar*>()) {
        // Each line keeps its command in view even inside a window manager's frame of a few pixels.
        QVERIFY2(menu->sizeHint().width() <= Twips::ToPixels(765) - 6,
                 qPrintable(menu->actions().value(0)->text()));
        for (const QAction* action : menu->actions()) {
            captions << action->text();
            names << action->objectName();
            QVERIFY2(!action->menu(), "a menu command has no submenu");
        }
    }
    QCOMPARE(captions, (QStringList{u"&Web"_s, u"&About"_s}));
    QCOMPARE(names, (QStringList{u"mnuViewBrowser"_s, u"mnuHelpAbout"_s}));
    QCOMPARE(bar.mnuViewBrowser->text(), u"&Web"_s);
}

void TestBar::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("picture");
    // The row's name doubles as the control's object name. The rectangle is x, y, width and height
    // in twips, the size is in pixels, and the caption stays empty because a picture has none.
    const auto picture = [](const char* name, QRect twips, const char* tip, QSize size) {
        QTest::newRow(name) << QString::fromLatin1(name) << twips << QString::fromLatin1(tip) << QString()
                            << size;
    };
    // 525 x 450 twips are 35 x 30 pixels at 15 twips to the pixel, exactly the size of the
    // picture.
    picture("FD", {120, 0, 525, 450}, "Explore Disk Drive", {35, 30});
    picture("HD", {120, 480, 510, 255}, "Explore Hard Drive", {34, 17});
    picture("CD", {120, 840, 510, 495}, "Explore CD Drive", {34, 33});
    picture("Control", {120, 1440, 525, 450}, "Edit Control Panel", {35, 30});
    picture("systeminfo", {120, 1920, 525, 510}, "System Information", {35, 34});
    picture("Dos", {120, 2520, 495, 510}, "Drop to Dos", {33, 34});
    picture("lock", {120, 3120, 480, 480}, "Lock Desktop", {32, 32});
    picture("telnet", {120, 3720, 600, 510}, "Telnet", {40, 34});
    picture("paintbrush", {0, 4320, 600, 555}, "PaintBrush", {40, 37});
    // Its box keeps its own size, and the picture is drawn to fit inside it.
    picture("exit", {0, 4920, 615, 735}, "Exit Desktop", {40, 48});
    // Push buttons carry no picture, so their empty size is not compared. The empty tooltip of
    // Command2 is compared, though: that button must have none.
    QTest::newRow("Command1") << u"Command1"_s << QRect(0, 5760, 735, 495) << u"User Customized Icons"_s
                              << u"&User Icons"_s << QSize();
    QTest::newRow("Command2") << u"Command2"_s << QRect(0, 6240, 735, 495) << QString() << u"&Custom Icons"_s
                              << QSize();
    QTest::newRow("Command3") << u"Command3"_s << QRect(0, 6720, 735, 615) << u"Hide Orvane"_s
                              << u"Hide Toolbar"_s << QSize();
}

void TestBar::controlsAsDesigned()
{
    QFETCH(QString, control);
    QFETCH(QRect, twips);
    QFETCH(QString, toolTip);
    QFETCH(QString, caption);
    QFETCH(QSize, picture);

    const frmMain& bar = ShownBar();
    QWidget* widget = Control(bar, control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), Twips::Rect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(widget->toolTip(), toolTip);
    QVERIFY(widget->isVisible());
    // The control's type decides which columns count: a push button is checked by its caption, and
    // anything else must be a PictureButton whose pixmap has the listed size and fits its box.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), caption);
    } else {
        auto* box = qobject_cast<PictureButton*>(widget);
        QVERIFY(box);
        QCOMPARE(box->pixmap().size(), picture);
        // A picture larger than its box is shown cut at the box's edges.
        const QSize shown = box->pixmap().deviceIndependentSize().toSize();
        QVERIFY2(box->rect().contains(QRect(QPoint(), shown)),
                 qPrintable(u"a %1x%2 picture in a %3x%4 box"_s.arg(shown.width())
                                .arg(shown.height())
                                .arg(box->width())
                                .arg(box->height())));
    }
}

void TestBar::placedAtTopLeftWhateverHappens_data()
{
    QTest::addColumn<QPoint>("movedTo");
    QTest::newRow("as loaded") << QPoint(0, 0);
    QTest::newRow("moved away by the user") << QPoint(300, 200);
}

void TestBar::placedAtTopLeftWhateverHappens()
{
    QFETCH(QPoint, movedTo);
    QWidget* window = ShownBar().Window();
    // The frame's size is known only after the window manager has framed the window, so the test
    // waits for the window to appear before it moves it.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->move(movedTo);
    // The outer rectangle, frame included, is 765 x 8650 twips at the corner; a frame that would leave the
    // client narrower than its 735-twip push buttons widens it instead.
    QTRY_COMPARE(window->frameGeometry(), ExpectedOuter(window));
    // Checked apart from the outer rectangle, since it is the client width that the push buttons
    // have to fit into.
    QVERIFY(window->width() >= Twips::ToPixels(735));
}

void TestBar::programButtonStartsItsCommandOnEveryClick_data()
{
    ProgramButtonRows();
}

void TestBar::programButtonStartsItsCommandOnEveryClick()
{
    QFETCH(QString, control);
    QFETCH(QString, commandLine);
    QFETCH(int, style);

    QWidget* button = Control(ShownBar(), control);
    QVERIFY(button);
    // Two clicks must give two calls: a button that went dead after its first start, or ignored a
    // repeated command, would fail the count.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);

    const auto& calls = world_->services.runner.calls;
    QCOMPARE(calls.size(), size_t(2));
    for (const auto& call : calls) {
        QCOMPARE(call.commandLine, commandLine);
        QCOMPARE(call.windowStyle, style);
    }
    QVERIFY(world_->services.messages.shown.empty());
}

void TestBar::programThatCannotStartIsNamed_data()
{
    ProgramButtonRows();
}

void TestBar::programThatCannotStartIsNamed()
{
    QFETCH(QString, control);
    QFETCH(QString, commandLine);

    // The runner now reports failure for every start, so a single click must lead to one message
    // and leave the bar loaded.
    world_->services.runner.succeed = false;
    QTest::mouseClick(Control(ShownBar(), control), Qt::LeftButton);

    const auto& shown = world_->services.messages.shown;
    QCOMPARE(shown.size(), size_t(1));
    // The command line must appear whole and in quotes, for example "explorer c:" with its
    // argument and not just the program's name.
    QVERIFY2(shown.front().text.contains(u'"' + commandLine + u'"'), qPrintable(shown.front().text));
    QCOMPARE(shown.front().title, u"Orvane"_s);
    QVERIFY(Module1::MainWindow->IsLoaded());
}

void TestBar::tabReachesEveryControlAndNamesIt()
{
    const frmMain& bar = ShownBar();
    QVERIFY(QTest::qWaitForWindowExposed(bar.Window()));
    // The order from top to bottom on the bar: ten pictures, then three push buttons.
    const QList<QAbstractButton*> order = {
        bar.FD,     bar.HD,         bar.CD,   bar.Control,  bar.systeminfo, bar.Dos,     bar.lock,
        bar.telnet, bar.paintbrush, bar.exit, bar.Command1, bar.Command2,   bar.Command3};
    bar.FD->setFocus();
    for (qsizetype i = 0; i < order.size(); ++i) {
        QAbstractButton* button = order[i];
        // Checked before Tab is sent on, so a wrong step is reported at the control where the
        // order broke.
        QCOMPARE(QApplication::focusWidget(), button);
        // A picture is named by its tooltip, a push button by its caption without the access key's mark.
        const QString name =
            qobject_cast<PictureButton*>(button) ? button->toolTip() : QString(button->text()).remove(u'&');
        QVERIFY(!name.isEmpty());
        // An empty text means that the control passed; otherwise it says what is wrong and becomes
        // the failure message.
        const QString problem = NotANamedPushButton(button, name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTest::keyClick(button, Qt::Key_Tab);
    }
    // The Tab sent from Command3, the last control, must wrap round to FD.
    QCOMPARE(QApplication::focusWidget(), order.first());
}

void TestBar::keysAndScreenReaderPressAPicture_data()
{
    QTest::addColumn<int>("key"); // 0: the screen reader's press action
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("press action") << 0;
}

void TestBar::keysAndScreenReaderPressAPicture()
{
    QFETCH(int, key);
    const frmMain& bar = ShownBar();
    QVERIFY(QTest::qWaitForWindowExposed(bar.Window()));
    bar.HD->setFocus();
    // A key of 0 stands for no key: the press then goes through the accessibility interface, as a
    // screen reader would send it.
    if (key)
        QTest::keyClick(bar.HD, Qt::Key(key));
    else
        QAccessible::queryAccessibleInterface(bar.HD)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    const auto& calls = world_->services.runner.calls;
    // Polled, so a press that takes effect only once events are processed still counts. Comparing
    // with exactly 1 also catches a press that has already started the program twice.
    QTRY_COMPARE(calls.size(), size_t(1));
    QCOMPARE(calls.front().commandLine, u"explorer c:"_s);
}

void TestBar::everyControlStaysOnTheScreen()
{
    // Run at a scale factor of 2 too, where the designed bar is taller than the screen.
    const frmMain& bar = ShownBar();
    QWidget* window = bar.Window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The available geometry leaves out panels and docks where the platform reports them, so lying
    // on the screen is not enough.
    const QRect area = window->screen()->availableGeometry();
    QTRY_VERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(u"%1 outside %2"_s.arg(QDebug::toString(window->frameGeometry()),
                                                   QDebug::toString(area))));
    // A window shrunk to fit could still have buttons laid out beyond its edge, so each one is
    // also checked in screen coordinates.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // The menu bar's own overflow arrow stays hidden while both commands fit.
        if (qobject_cast<QMenuBar*>(button->parentWidget()))
            continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(area.contains(onScreen), qPrintable(button->objectName()));
        QVERIFY(button->isVisible());
    }
}

void TestBar::hideToolbarMinimizes()
{
    frmMain& bar = ShownBar();
    QVERIFY(QTest::qWaitForWindowExposed(bar.Window()));
    QTest::mouseClick(bar.Command3, Qt::LeftButton);
    QTRY_VERIFY(bar.Window()->isMinimized());
    // Hiding only minimizes: the form stays loaded and no program is started.
    QVERIFY(bar.IsLoaded());
    QVERIFY(world_->services.runner.calls.empty());

    bar.Window()->showNormal();
    QTRY_VERIFY(!bar.Window()->isMinimized());
    // Restoring must bring back the same corner and size, whatever the window manager did with the
    // window meanwhile.
    QTRY_COMPARE(bar.Window()->frameGeometry(), ExpectedOuter(bar.Window()));
}

void TestBar::closingUnloadsOthersNewestFirstThenSaves_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("exit picture") << false;
    QTest::newRow("close box") << true;
}

void TestBar::closingUnloadsOthersNewestFirstThenSaves()
{
    QFETCH(bool, closeBox);
    auto& store = world_->services.settings;
    frmMain& bar = ShownBar();
    // Two buttons in the table give two groups of four keys in the settings checked below.
    BarFixture::FillTable(2);

    QStringList log;
    OtherWindow userButtons(u"user buttons"_s, log, store);
    OtherWindow hiddenDialog(u"hidden dialog"_s, log, store);
    OtherWindow browser(u"browser"_s, log, store);
    // The newest window closes an older dialog itself, so the list is shorter than it was at the start.
    browser.ownDialog = &hiddenDialog;
    userButtons.Show();
    // Loaded but not shown, so this form is open without being visible; closing must unload it
    // too.
    hiddenDialog.Load();
    browser.Show();
    // The bar and the three windows above.
    QCOMPARE(Forms::Count(), 4);
    QSignalSpy programEnds(&Forms::Instance(), &Forms::LastUnloaded);

    // close() gives false because the window does not accept the close event, yet the form must be
    // unloaded all the same, as the checks at the end show.
    if (closeBox)
        QVERIFY(!bar.Window()->close());
    else
        QTest::mouseClick(bar.exit, Qt::LeftButton);

    // The order is the reverse of opening, and the dialog closed by the browser appears once, not
    // twice. A count of 0 in every entry shows that no setting was written before the other
    // windows had gone.
    QCOMPARE(log,
             (QStringList{u"browser unloaded after 0 writes"_s, u"hidden dialog unloaded after 0 writes"_s,
                          u"user buttons unloaded after 0 writes"_s}));
    QStringList keys;
    for (const auto& write : store.writes)
        keys << write.key;
    // First the number of buttons, then four keys for each button, and the password last. Button i
    // has its caption under 2i + 1 and its command under 2i: for button 1 these are "3" and "2",
    // which the next checks read back.
    QCOMPARE(keys, (QStringList{u"ind"_s, u"1"_s, u"0"_s, u"icon0"_s, u"iconcommand0"_s, u"3"_s, u"2"_s,
                                u"icon1"_s, u"iconcommand1"_s, u"pass"_s}));
    QCOMPARE(store.Get(u"ind"_s), u"2"_s);
    QCOMPARE(store.Get(u"3"_s), u"caption 1"_s);
    QCOMPARE(store.Get(u"2"_s), u"command 1"_s);
    // The stored password must be in hashed form. A missing entry turns into an empty string,
    // which fails the check.
    QVERIFY(store.Get(u"pass"_s).value_or(QString()).startsWith(u"pbkdf2-sha256$"_s));
    QVERIFY(!bar.IsLoaded());
    QCOMPARE(Forms::Count(), 0);
    // Four forms are unloaded, but the signal that the last one has gone must come once.
    QCOMPARE(programEnds.count(), 1);
}

QTEST_MAIN(TestBar)
#include "tst_bar.moc"
