#include "BarFixture.h"
#include "FakeWebView.h"
#include "frmAbout.h"
#include "frmBrowser.h"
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
const QString HomeAddress = u"http://127.0.0.1:9/home"_s;

template <typename T> bool Showing()
{
    return DefaultForms::Find<T>() && DefaultForms::Find<T>()->IsVisible();
}

int Loaded(const std::function<bool(Form*)>& kind)
{
    int count = 0;
    for (int i = 0; i < Forms::Count(); ++i)
        count += kind(Forms::At(i)) ? 1 : 0;
    return count;
}
} // namespace

// The bar's entries to the other windows, with the real windows behind them.
class TestBarEntries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void buttonOpensOneWindowHowEverOftenClicked_data();
    void buttonOpensOneWindowHowEverOftenClicked();
    void webOpensANewWindowEachTime();
    void systemInformationLeavesTheAboutWindowUnloaded();
    void aboutIsModalOverTheBar();
    void closingUnloadsEveryKindOfWindowThenSaves();

private:
    frmMain& Bar() { return *Module1::MainWindow; }

    std::optional<BarFixture> world_;
    std::optional<FakeWebViewFactory> views_;
    std::optional<ScopedWebViewFactory> viewScope_;
};

void TestBarEntries::init()
{
    world_.emplace(u"[Installation]\nInitialPassword=secret\nHomeAddress=%1\n"_s.arg(HomeAddress));
    views_.emplace();
    viewScope_.emplace(*views_);
    Module1::MainWindow = new frmMain;
    Module1::MainWindow->Show();
}

void TestBarEntries::cleanup()
{
    world_.reset();
    viewScope_.reset();
    views_.reset();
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
    const std::map<QString, std::pair<void (frmMain::*)(), std::function<bool()>>> entries{
        {u"Command1"_s, {&frmMain::Command1_Click, &Showing<frmuser>}},
        {u"Command2"_s, {&frmMain::Command2_Click, &Showing<frmcust>}},
        {u"lock"_s, {&frmMain::lock_Click, &Showing<screenlock>}},
    };
    const auto& [click, showing] = entries.at(entry);
    (Bar().*click)();
    QVERIFY(showing());
    QCOMPARE(Forms::Count(), 2);
    (Bar().*click)();
    QVERIFY(showing());
    QCOMPARE(Forms::Count(), 2);
    QVERIFY(world_->services.messages.shown.empty());
}

void TestBarEntries::webOpensANewWindowEachTime()
{
    Bar().mnuViewBrowser->trigger();
    Bar().mnuViewBrowser->trigger();
    QCOMPARE(Loaded([](Form* form) { return dynamic_cast<frmBrowser*>(form) != nullptr; }), 2);
    QCOMPARE(views_->views.size(), size_t(2));
    for (const auto& view : views_->views) {
        QVERIFY(view);
        QVERIFY(view->calls.contains(u"Navigate "_s + HomeAddress));
        // Without an owner: the bar stays usable and the window stands on its own.
        QVERIFY(!view->window()->parentWidget());
    }
    QVERIFY(views_->views[0]->window() != views_->views[1]->window());
}

void TestBarEntries::systemInformationLeavesTheAboutWindowUnloaded()
{
    // This installation names no system information program, so the user is told it is unavailable.
    Bar().Systeminfo_Click();
    QVERIFY(DefaultForms::Find<frmAbout>());
    QVERIFY(!DefaultForms::Find<frmAbout>()->IsLoaded());
    QCOMPARE(world_->services.messages.shown.size(), size_t(1));
    QCOMPARE(world_->services.messages.shown[0].text, u"System Information Is Unavailable At This Time"_s);
}

void TestBarEntries::aboutIsModalOverTheBar()
{
    QWidget* modal = nullptr;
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
    QCOMPARE(Forms::Count(), 7);

    auto& store = world_->services.settings;
    store.writes.clear();
    QSignalSpy programEnds(&Forms::Instance(), &Forms::LastUnloaded);
    Bar().Exit_Click();

    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(programEnds.count(), 1);
    for (const auto& view : views_->views) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view.isNull());
    }
    QStringList keys;
    for (const auto& write : store.writes)
        keys << write.key;
    QCOMPARE(keys, (QStringList{u"ind"_s, u"1"_s, u"0"_s, u"3"_s, u"2"_s, u"pass"_s}));
    QCOMPARE(store.Get(u"ind"_s), u"2"_s);
}

QTEST_MAIN(TestBarEntries)
#include "tst_bar_entries.moc"
