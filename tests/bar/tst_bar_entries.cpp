#include "BarFixture.h"
#include "BrowserMessages.h"
#include "FakeBrowserLink.h"
#include "frmAbout.h"
#include "frmcode.h"
#include "frmcust.h"
#include "frmuser.h"
#include "screenlock.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Goes into the installation text in init() and is compared with the address in every Open
// request, so both ends must use this one constant.
const QString HomeAddress = u"http://127.0.0.1:9/home"_s;

// Find() can yield null, so a form that does not exist counts as not showing instead of being
// dereferenced.
template <typename T> bool Showing()
{
    return DefaultForms::Find<T>() && DefaultForms::Find<T>()->IsVisible();
}

// Walks the list of loaded forms, which includes hidden ones; Showing() is the test for
// visibility.
int Loaded(const std::function<bool(Form*)>& kind)
{
    int count = 0;
    for (int i = 0; i < Forms::Count(); ++i)
        count += kind(Forms::At(i)) ? 1 : 0;
    return count;
}

// Recognises browser windows by their class, so the bar and the other forms in the same list are
// left out of the count.
int BrowserWindowsLoaded()
{
    return Loaded([](Form* form) { return dynamic_cast<BrowserStandIn*>(form) != nullptr; });
}

// What the bar asked of a browser process, as messages.
std::vector<BrowserMessages::Message> Requests(const FakeBrowserLink& link)
{
    // Reads the link's whole history on each call, so indexes stay stable: after two windows are
    // opened, requests 0 and 1 are the Open messages and anything later starts at 2.
    std::vector<BrowserMessages::Message> requests;
    for (const QByteArray& line : link.sent) {
        const auto message = BrowserMessages::Parse(line);
        // QVERIFY returns without a value and so does not fit a function that returns a vector;
        // qFatal ends the run instead.
        if (!message)
            qFatal("the bar sent a line that is no message: %s", line.constData());
        requests.push_back(*message);
    }
    return requests;
}
} // namespace

// The bar's entries to the other windows, with the real windows behind them.
class TestBarEntries : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and around each data row, so no
    // row sees windows left by the one before.
    void init();
    void cleanup();

    void buttonOpensOneWindowHowEverOftenClicked_data();
    void buttonOpensOneWindowHowEverOftenClicked();
    void webOpensANewWindowEachTime();
    void browserWindowClosedThereLeavesTheList();
    void deadBrowserProcessTakesOnlyItsWindows();
    void systemInformationLeavesTheAboutWindowUnloaded();
    void aboutIsModalOverTheBar();
    void closingUnloadsEveryKindOfWindowThenSaves();

private:
    frmMain& Bar() { return *Module1::MainWindow; }

    std::optional<BarFixture> world_;
    std::optional<ScopedFakeBrowserLinks> browsers_;
};

void TestBarEntries::init()
{
    world_.emplace(u"[Installation]\nInitialPassword=secret\nHomeAddress=%1\n"_s.arg(HomeAddress));
    browsers_.emplace();
    Module1::MainWindow = new frmMain;
    Module1::MainWindow->Show();
}

void TestBarEntries::cleanup()
{
    // The browser links go last, so they are still in place while world_ is torn down. The
    // members' own destruction would take them in the opposite order.
    world_.reset();
    browsers_.reset();
}

void TestBarEntries::buttonOpensOneWindowHowEverOftenClicked_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("User Icons") << u"Command1"_s;
    QTest::newRow("Custom Icons") << u"Command2"_s;
    QTest::newRow("lock") << u"lock"_s;
}

void TestBarEntries::buttonOpensOneWindowHowEverOftenClicked()
{
    QFETCH(QString, entry);
    // Pairs each data row's text with the handler to call and the check for the window it should
    // open. A row without an entry here makes at() throw.
    const std::map<QString, std::pair<void (frmMain::*)(), std::function<bool()>>> entries{
        {u"Command1"_s, {&frmMain::Command1_Click, &Showing<frmuser>}},
        {u"Command2"_s, {&frmMain::Command2_Click, &Showing<frmcust>}},
        {u"lock"_s, {&frmMain::lock_Click, &Showing<screenlock>}},
    };
    const auto& [click, showing] = entries.at(entry);
    (Bar().*click)();
    QVERIFY(showing());
    // The bar itself is one of the two. The count must still be 2 after the second click, which
    // shows that the open window was used again.
    QCOMPARE(Forms::Count(), 2);
    (Bar().*click)();
    QVERIFY(showing());
    QCOMPARE(Forms::Count(), 2);
    QVERIFY(world_->services.messages.shown.empty());
}

void TestBarEntries::webOpensANewWindowEachTime()
{
    // Triggering the action also covers its connection to the handler, which a direct call of
    // mnuViewBrowser_Click() would pass by.
    Bar().mnuViewBrowser->trigger();
    Bar().mnuViewBrowser->trigger();
    // Two windows in the list of open windows, both hosted by one browser process started by the first.
    QCOMPARE(BrowserWindowsLoaded(), 2);
    QCOMPARE(browsers_->links.size(), size_t(1));
    const FakeBrowserLink& link = *browsers_->links[0];
    QCOMPARE(link.starts, 1);
    const auto requests = Requests(link);
    QCOMPARE(requests.size(), size_t(2));
    for (const auto& request : requests) {
        QCOMPARE(request.verb, BrowserMessages::Verb::Open);
        QCOMPARE(request.address, HomeAddress);
    }
    // A Closed report names its window by id alone, so two windows sharing one could not be told
    // apart.
    QVERIFY(requests[0].id != requests[1].id);
    QVERIFY(world_->services.messages.shown.empty());
}

void TestBarEntries::browserWindowClosedThereLeavesTheList()
{
    Bar().mnuViewBrowser_Click();
    Bar().mnuViewBrowser_Click();
    FakeBrowserLink& link = *browsers_->links.at(0);
    const auto opened = Requests(link);
    // Report() plays the part of the browser process: the user closed the window over there and
    // the bar is told afterwards.
    link.Report(BrowserMessages::Closed(opened[0].id));
    QCOMPARE(BrowserWindowsLoaded(), 1);
    // One window is still open in this process, so closing the first must not end it.
    QVERIFY(!link.finished);
    link.Report(BrowserMessages::Closed(opened[1].id));
    QCOMPARE(BrowserWindowsLoaded(), 0);
    // Nothing asked back of a window that is already closed; with none left the process may end.
    QCOMPARE(link.sent.size(), 2);
    QVERIFY(link.finished);
    QVERIFY(Bar().IsLoaded());
    // The process now ends without an error. The link stays in the list, so the next one started
    // is at index 1.
    link.Die(false, {});

    // The next window starts a new process.
    Bar().mnuViewBrowser_Click();
    QCOMPARE(browsers_->links.size(), size_t(2));
    QCOMPARE(browsers_->links[1]->starts, 1);
    QCOMPARE(BrowserWindowsLoaded(), 1);
}

void TestBarEntries::deadBrowserProcessTakesOnlyItsWindows()
{
    BarFixture::FillTable(1);
    Bar().Command1_Click();
    Bar().mnuViewBrowser_Click();
    Bar().mnuViewBrowser_Click();
    auto& store = world_->services.settings;
    // Forgets what setup wrote, so the check for no writes below covers only the death of the
    // process.
    store.writes.clear();

    browsers_->links.at(0)->Die(true, u"The web browser has ended unexpectedly."_s);
    QCOMPARE(BrowserWindowsLoaded(), 0);
    QVERIFY(Bar().IsLoaded());
    QVERIFY(Showing<frmuser>());
    QVERIFY(store.writes.empty());
    // Two windows were lost, but the user is told once, because the message belongs to the process
    // and not to each window.
    QCOMPARE(world_->services.messages.shown.size(), size_t(1));
    QCOMPARE(world_->services.messages.shown[0].text, u"The web browser has ended unexpectedly."_s);
    // The test does not return to the event loop here, so objects waiting in deleteLater() are
    // deleted by hand. Only then can the link's entry read as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(browsers_->links[0].isNull());

    Bar().mnuViewBrowser_Click();
    QCOMPARE(browsers_->links.size(), size_t(2));
    QCOMPARE(browsers_->links[1]->starts, 1);
    // A single Open request: the windows lost with the old process are not opened again in the new
    // one.
    QCOMPARE(Requests(*browsers_->links[1]).size(), size_t(1));
    QCOMPARE(BrowserWindowsLoaded(), 1);
}

void TestBarEntries::systemInformationLeavesTheAboutWindowUnloaded()
{
    // This installation names no system information program, so the user is told what was looked for.
    Bar().Systeminfo_Click();
    // The form object exists, since the bar's entry goes through it, yet it was not loaded, so no
    // About window joins the open forms.
    QVERIFY(DefaultForms::Find<frmAbout>());
    QVERIFY(!DefaultForms::Find<frmAbout>()->IsLoaded());
    QCOMPARE(world_->services.messages.shown.size(), size_t(1));
    QCOMPARE(world_->services.messages.shown[0].text,
             u"No system information program was found; looked for: MSINFO32.EXE."_s);
}

void TestBarEntries::aboutIsModalOverTheBar()
{
    QWidget* modal = nullptr;
    // Has to be queued before the menu action, which blocks until the window closes. The timer
    // fires inside the modal window's own event loop, notes the window and presses OK; without
    // such a loop, modal would still be null at the check below.
    QTimer::singleShot(0, Bar().Window(), [&] {
        modal = QApplication::activeModalWidget();
        DefaultForms::Get<frmAbout>().cmdOK_Click();
    });
    Bar().mnuHelpAbout->trigger();
    // The menu handler returned only once the window had closed.
    QVERIFY(modal);
    QCOMPARE(modal->parentWidget(), Bar().Window());
    QCOMPARE(modal->windowTitle(), u"About Orvane"_s);
    QVERIFY(!DefaultForms::Find<frmAbout>()->IsLoaded());
}

void TestBarEntries::closingUnloadsEveryKindOfWindowThenSaves()
{
    BarFixture::FillTable(2);
    Bar().Command1_Click();
    Bar().Command2_Click();
    Bar().lock_Click();
    DefaultForms::Get<screenlock>().pas_Click();    // opens the password dialog
    DefaultForms::Get<frmcode>().cmdCancel_Click(); // which now waits hidden
    Bar().mnuViewBrowser_Click();
    Bar().mnuViewBrowser_Click();
    QVERIFY(DefaultForms::Get<frmcode>().IsLoaded());
    QVERIFY(!DefaultForms::Get<frmcode>().IsVisible());
    // The bar, frmuser, frmcust, screenlock, the hidden frmcode and two browser windows make
    // seven.
    QCOMPARE(Forms::Count(), 7);

    auto& store = world_->services.settings;
    store.writes.clear();
    FakeBrowserLink& browser = *browsers_->links.at(0);
    const auto opened = Requests(browser);
    // Stays empty if the process is never told to finish, so that case differs from finishing with
    // 0 writes made.
    std::optional<size_t> writesWhenBrowserFinished;
    browser.onFinish = [&] { writesWhenBrowserFinished = store.writes.size(); };
    // Must be listening before Exit_Click(). Seven forms unload, but the signal may come only
    // once, after the last.
    QSignalSpy programEnds(&Forms::Instance(), &Forms::LastUnloaded);
    Bar().Exit_Click();

    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(programEnds.count(), 1);
    // Both browser windows were asked to close, newest first, and the browser process to end, before saving.
    const auto requests = Requests(browser);
    QCOMPARE(requests.size(), size_t(4));
    QCOMPARE(requests[2].verb, BrowserMessages::Verb::Close);
    QCOMPARE(requests[2].id, opened[1].id);
    QCOMPARE(requests[3].verb, BrowserMessages::Verb::Close);
    QCOMPARE(requests[3].id, opened[0].id);
    // Zero writes at that moment means the browser process was finished before the first setting
    // was saved.
    QCOMPARE(writesWhenBrowserFinished, std::optional<size_t>(0));
    QStringList keys;
    for (const auto& write : store.writes)
        keys << write.key;
    // The order is fixed: the count, then four keys for each button, then the password. Button i
    // uses 2i+1, 2i, icon i and iconcommand i, so button 1 writes 3, 2, icon1 and iconcommand1.
    QCOMPARE(keys, (QStringList{u"ind"_s, u"1"_s, u"0"_s, u"icon0"_s, u"iconcommand0"_s, u"3"_s, u"2"_s,
                                u"icon1"_s, u"iconcommand1"_s, u"pass"_s}));
    QCOMPARE(store.Get(u"ind"_s), u"2"_s);
}

QTEST_MAIN(TestBarEntries)
#include "tst_bar_entries.moc"
