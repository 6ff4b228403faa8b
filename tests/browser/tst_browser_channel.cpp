/*
 * Checks the line messages between the bar and the browser process from both ends. Data rows are
 * written and parsed back by BrowserMessages; a BrowserHost over scripted views is fed lines
 * directly and its replies are collected; and a ProcessBrowserLink runs small shell scripts as
 * real processes to show how their end is told. Closed windows are deleted through posted events,
 * so the tests run those events themselves where no event loop does.
 */
#include "BrowserHost.h"
#include "BrowserMessages.h"
#include "BrowserWindows.h"
#include "FakeWebView.h"
#include "Fakes.h"
#include "Form.h"
#include "UnloadAllForms.h"
#include "frmBrowser.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The verb is a column of test data, and QTest stores column values by their metatype.
Q_DECLARE_METATYPE(BrowserMessages::Verb)

namespace {
// The browser process's side with scripted web views; every line it sends to the bar is kept.
struct HostFixture {
    FakeServices services;
    DefaultForms forms;
    FakeWebViewFactory factory;
    ScopedWebViewFactory scope{factory};
    QByteArrayList replies;
    // Declared after replies, which its callback writes to, so the list is still there while the
    // host is being destroyed.
    BrowserHost host{[this](const QByteArray& line) { replies << line; }};

    // The body runs before any member is destroyed, so the windows are unloaded while the host,
    // the view factory and the services still exist.
    ~HostFixture() { UnloadAllForms(); }
    // Null when the form at index is of another class.
    frmBrowser* Window(int index) { return dynamic_cast<frmBrowser*>(Forms::At(index)); }
    // Runs the deletions waiting from deleteLater at once, instead of waiting for an event loop
    // that these tests do not run.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
} // namespace

// The lines between the bar and the browser process, and the browser process's side of them.
class TestBrowserChannel : public QObject {
    Q_OBJECT
private slots:
    void messagesRoundTrip_data();
    void messagesRoundTrip();
    void notAMessage_data();
    void notAMessage();

    void openShowsAWindowOnTheAddress();
    void closeFromTheBar();
    void closedByTheUserIsReported();
    void endOfRequestsClosesEveryWindowNewestFirst();
    void windowThatCannotOpenIsReportedClosed();

    void processEnd_data();
    void processEnd();
    void processEndWithWindowsIsTold_data();
    void processEndWithWindowsIsTold();

private:
    QString StandInProcess(const QByteArray& script);
    QTemporaryDir dir_;
};

// Names the script after the current data row, "ends cleanly" becoming ends-cleanly. Both process
// tests use the same row names, so the later one overwrites the file of the earlier. An empty
// result means that writing it failed, which callers check before they start anything.
QString TestBrowserChannel::StandInProcess(const QByteArray& script)
{
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return {};
    // Closing flushes the buffered script, so that the process does not start on an empty or
    // partial file.
    file.close();
    // The file is started directly through its #! line, which needs the execute permission.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ? path : QString();
}

void TestBrowserChannel::messagesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<BrowserMessages::Verb>("verb");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("address");
    using BrowserMessages::Verb;
    QTest::newRow("OpenPlainAddress")
        << BrowserMessages::Open(1, u"http://127.0.0.1/a"_s) << Verb::Open << 1 << u"http://127.0.0.1/a"_s;
    QTest::newRow("OpenEmptyAddress") << BrowserMessages::Open(2, {}) << Verb::Open << 2 << QString();
    // A line end or a space inside an address must not end the line or split it.
    QTest::newRow("OpenAddressWithLineEndAndSpaces") << BrowserMessages::Open(3, u"a b\nclose 1\r\n%20ü"_s)
                                                     << Verb::Open << 3 << u"a b\nclose 1\r\n%20ü"_s;
    QTest::newRow("Close") << BrowserMessages::Close(40) << Verb::Close << 40 << QString();
    QTest::newRow("Opened") << BrowserMessages::Opened(5) << Verb::Opened << 5 << QString();
    QTest::newRow("Closed") << BrowserMessages::Closed(6) << Verb::Closed << 6 << QString();
}

void TestBrowserChannel::messagesRoundTrip()
{
    QFETCH(QByteArray, line);
    QFETCH(BrowserMessages::Verb, verb);
    QFETCH(int, id);
    QFETCH(QString, address);
    // The address "a b\nclose 1\r\n%20ü" holds two line feeds of its own; a count of one shows
    // that they were encoded and only the closing one is left.
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    const auto message = BrowserMessages::Parse(line);
    QVERIFY(message);
    QCOMPARE(message->verb, verb);
    QCOMPARE(message->id, id);
    QCOMPARE(message->address, address);
}

void TestBrowserChannel::notAMessage_data()
{
    QTest::addColumn<QByteArray>("line");
    // The rows hold the rules of a line: a known verb in lower case, an id that is a number above
    // zero, and exactly the arguments that verb takes.
    QTest::newRow("Empty") << QByteArray("\n");
    QTest::newRow("UnknownVerb") << QByteArray("navigate 1 x\n");
    QTest::newRow("NoId") << QByteArray("close\n");
    QTest::newRow("IdNotANumber") << QByteArray("close one\n");
    QTest::newRow("IdZero") << QByteArray("close 0\n");
    QTest::newRow("IdNegative") << QByteArray("closed -3\n");
    // An empty address is valid and an absent one is not, so the line written for an empty address
    // has to differ from this one.
    QTest::newRow("OpenWithoutAddress") << QByteArray("open 1\n");
    QTest::newRow("CloseWithMore") << QByteArray("close 1 2\n");
    QTest::newRow("VerbInCapitals") << QByteArray("OPEN 1 x\n");
}

void TestBrowserChannel::notAMessage()
{
    QFETCH(QByteArray, line);
    QVERIFY(!BrowserMessages::Parse(line));
}

void TestBrowserChannel::openShowsAWindowOnTheAddress()
{
    HostFixture world;
    // Receive does its work before it returns: the reply and the window are checked with no event
    // loop in between.
    world.host.Receive(BrowserMessages::Open(7, u"http://127.0.0.1:9/start"_s));
    QCOMPARE(world.replies, QByteArrayList{BrowserMessages::Opened(7)});
    QCOMPARE(Forms::Count(), 1);
    frmBrowser* window = world.Window(0);
    QVERIFY(window && window->IsVisible());
    QCOMPARE(window->StartingAddress, u"http://127.0.0.1:9/start"_s);
    QVERIFY(world.factory.views.at(0)->calls.contains(u"Navigate http://127.0.0.1:9/start"_s));
    // The same request again (a line seen twice) opens no second window.
    world.host.Receive(BrowserMessages::Open(7, u"http://127.0.0.1:9/start"_s));
    QCOMPARE(Forms::Count(), 1);
}

void TestBrowserChannel::closeFromTheBar()
{
    HostFixture world;
    world.host.Receive(BrowserMessages::Open(1, u"about:blank"_s));
    world.host.Receive(BrowserMessages::Open(2, u"about:blank"_s));
    // Drops the two Opened replies, so the comparison below sees only what the closing sends.
    world.replies.clear();
    world.host.Receive(BrowserMessages::Close(1));
    world.host.Receive(BrowserMessages::Close(99)); // gone already, or never there
    HostFixture::Settle();
    QCOMPARE(Forms::Count(), 1);
    // Window 2 still has its design caption, because no scripted navigation has completed in it.
    QCOMPARE(world.Window(0)->Window()->windowTitle(), u"Browse the Web"_s);
    // Id 99 draws no reply and closes nothing.
    QCOMPARE(world.replies, QByteArrayList{BrowserMessages::Closed(1)});
    QCOMPARE(world.host.WindowCount(), 1);
}

void TestBrowserChannel::closedByTheUserIsReported()
{
    HostFixture world;
    world.host.Receive(BrowserMessages::Open(3, u"about:blank"_s));
    world.replies.clear();
    QVERIFY(world.Window(0)->Window()->close() == false); // the close box unloads the form itself
    HostFixture::Settle();
    QCOMPARE(Forms::Count(), 0);
    // The bar did not ask for this closing, yet it gets the same line as for one it did.
    QCOMPARE(world.replies, QByteArrayList{BrowserMessages::Closed(3)});
}

void TestBrowserChannel::endOfRequestsClosesEveryWindowNewestFirst()
{
    HostFixture world;
    world.host.Receive(BrowserMessages::Open(1, u"about:blank"_s));
    world.host.Receive(BrowserMessages::Open(2, u"about:blank"_s));
    world.host.Receive(BrowserMessages::Open(3, u"about:blank"_s));
    world.replies.clear();
    // Connected before the call, because Finished is emitted while EndOfRequests runs.
    QSignalSpy finished(&world.host, &BrowserHost::Finished);
    world.host.EndOfRequests();
    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(finished.count(), 1);
    HostFixture::Settle();
    // Opened as 1, 2, 3 and so reported closed as 3, 2, 1.
    QCOMPARE(world.replies, (QByteArrayList{BrowserMessages::Closed(3), BrowserMessages::Closed(2),
                                            BrowserMessages::Closed(1)}));
}

void TestBrowserChannel::windowThatCannotOpenIsReportedClosed()
{
    HostFixture world;
    // Set before the request, so that the factory makes no view and hands this reason on.
    world.factory.failWith = u"no engine here"_s;
    world.host.Receive(BrowserMessages::Open(4, u"about:blank"_s));
    HostFixture::Settle();
    QCOMPARE(Forms::Count(), 0);
    // Closed is the sole reply; no Opened goes before it.
    QCOMPARE(world.replies, QByteArrayList{BrowserMessages::Closed(4)});
    QCOMPARE(world.services.messages.shown.size(), size_t(1));
    QVERIFY(world.services.messages.shown[0].text.contains(u"no engine here"_s));
}

void TestBrowserChannel::processEnd_data()
{
    QTest::addColumn<QByteArray>("script"); // the browser process
    QTest::addColumn<bool>("failed");
    QTest::newRow("exits with an error") << QByteArray("#!/bin/sh\nexit 3\n") << true;
    // $$ is the shell's own process id: the script ends itself by a signal, which Qt reports as a
    // crash and not as an exit code.
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << true;
    QTest::newRow("ends cleanly") << QByteArray("#!/bin/sh\nexit 0\n") << false;
}

// The bar's end of a real process: how it ended decides whether the bar hears of a failure.
void TestBrowserChannel::processEnd()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, failed);
    const QString program = StandInProcess(script);
    QVERIFY(!program.isEmpty());
    ProcessBrowserLink link(program);
    // Connected before the start, so that an end that comes quickly is not missed.
    QSignalSpy ended(&link, &BrowserLink::Ended);
    link.Start();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    // Ended carries the failed flag and then the reason, and a reason is given exactly when the
    // process failed.
    QCOMPARE(ended[0][0].toBool(), failed);
    QCOMPARE(ended[0][1].toString().isEmpty(), !failed);
}

void TestBrowserChannel::processEndWithWindowsIsTold_data()
{
    QTest::addColumn<QByteArray>("script"); // reads the request for a window, then ends
    // The blocking read keeps the process alive until the request arrives, so that it ends with a
    // window open.
    QTest::newRow("exits with an error") << QByteArray("#!/bin/sh\nread request\nexit 3\n");
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nread request\nkill -SEGV $$\n");
    // Exit code 0 is no failure to the link itself, but with a window open the user is told all
    // the same.
    QTest::newRow("ends cleanly") << QByteArray("#!/bin/sh\nread request\nexit 0\n");
}

// A browser process that ends while its windows are open, however it ends, takes them with it and says so.
void TestBrowserChannel::processEndWithWindowsIsTold()
{
    QFETCH(QByteArray, script);
    const QString program = StandInProcess(script);
    QVERIFY(!program.isEmpty());
    FakeServices services;
    DefaultForms forms;
    BrowserWindows::SetLinkFactory([program] { return std::make_unique<ProcessBrowserLink>(program); });
    BrowserWindows::Instance().Open(u"about:blank"_s);
    // The window counts as open at once; the script never answers with Opened.
    QCOMPARE(Forms::Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(Forms::Count(), 0, 10000);
    // Removed before the comparisons below, since one that fails returns at once and would leave
    // the factory installed.
    BrowserWindows::SetLinkFactory({});
    QCOMPARE(services.messages.shown.size(), size_t(1));
    QVERIFY2(services.messages.shown[0].text.contains(u"ended unexpectedly"_s),
             qPrintable(services.messages.shown[0].text));
    // Pending deletions run here, while services and forms still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Supplies main() with the application object that the windows need.
QTEST_MAIN(TestBrowserChannel)
#include "tst_browser_channel.moc"
