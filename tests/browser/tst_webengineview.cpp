/*
 * Drives real browser windows against a small local server and checks caption, address list,
 * toolbar and busy state. Each browser test builds a fixture that starts the server, writes its
 * addresses into the fake settings and opens windows on its pages. Server and windows share the
 * test's thread, so pages are answered only while Qt's event loop runs; the QTRY macros run it as
 * they poll, and a plain blocking wait would stall the server too. A separate table-driven test
 * checks the path offered for a download and needs neither server nor window.
 */
#include "Fakes.h"
#include "Form.h"
#include "UnloadAllForms.h"
#include "WebView.h"
#include "frmBrowser.h"
#include "webengine/DownloadList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <QWindow>

using namespace Qt::StringLiterals;

// The browser window on the real Qt WebEngine module, browsing pages served from 127.0.0.1 by the test
// itself.

namespace {
// The first page of a run waits for Qt WebEngine to start.
constexpr int LoadTimeout = 60000;

// A small HTTP server with a few linked pages. "/slow" is answered only when the test releases it.
class PageServer : public QObject {
public:
    PageServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
        // With no port given the system picks a free one, so runs do not collide on a fixed
        // number. Url must therefore ask the server for its port.
        if (!server_.listen(QHostAddress::LocalHost))
            qFatal("cannot listen on 127.0.0.1");
    }

    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // Answers every held request whose connection still exists, then empties the list so that
    // SlowWaiting starts again from zero. A socket that was disconnected meanwhile has deleted
    // itself, which leaves its QPointer null and the entry skipped.
    void ReleaseSlow()
    {
        for (const QPointer<QTcpSocket>& socket : std::as_const(held_)) {
            if (socket)
                Answer(socket, QByteArrayLiteral("/slow"));
        }
        held_.clear();
    }
    // Counts requests held since the last release. One whose connection has closed in the meantime
    // still counts.
    int SlowWaiting() const { return int(held_.size()); }

    // Paths in the order their requests arrived, with repeats kept, so a test can prove a reload
    // by counting.
    QStringList requested;

private:
    void Accept()
    {
        // Takes every waiting connection, until nextPendingConnection returns null.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        }
    }

    // Runs whenever bytes arrive, which may be only part of a request. The pieces are gathered per
    // socket until the blank line that ends the headers; a path is recorded and answered only
    // then.
    void Read(QTcpSocket* socket)
    {
        // The first piece creates an empty entry. The reference points into the map, so it must
        // not be used once the entry is removed below.
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line splits at spaces: "GET /one HTTP/1.1" gives "/one" at index 1. A line
        // without a second word gives an empty path, which ends in a 404.
        const QByteArray path = request.split(' ').value(1);
        pending_.remove(socket);
        requested << QString::fromLatin1(path);
        if (path == "/slow")
            held_ << socket;
        else
            Answer(socket, path);
    }

    // Sends one complete response and closes the connection. A path missing from the table, such
    // as "/home-address", gets a 404 with an empty body.
    static void Answer(QTcpSocket* socket, const QByteArray& path)
    {
        static const QMap<QByteArray, QByteArray> titles{{"/one", "First page"},
                                                         {"/two", "Second page"},
                                                         {"/slow", "Slow page"},
                                                         {"/home", "Home page"},
                                                         {"/search", "Search page"}};
        QByteArray status = "200 OK";
        QByteArray body;
        if (titles.contains(path)) {
            // A link over the whole page, so a click anywhere follows it.
            body = "<!DOCTYPE html><html><head><title>" + titles[path] +
                   "</title></head><body><a id=\"next\" href=\"/two\" style=\"position:fixed;inset:0\">" +
                   titles[path] + "</a></body></html>";
        } else {
            status = "404 Not Found";
        }
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the written bytes have gone out, so the response is not cut short. The
        // disconnected signal then deletes the socket.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> pending_;
    // Guarded pointers, because a browser that gives up on a load can close and so delete a socket
    // while it waits here.
    QList<QPointer<QTcpSocket>> held_;
};

// Builds the settings text with a different path for each of the three addresses, so the server's
// record shows which one the window used.
QString Installation(const PageServer& pages)
{
    return QStringLiteral("[Installation]\nHomeAddress=%1\n[Browser]\nHomePage=%2\nSearchPage=%3\n")
        .arg(pages.Url(QStringLiteral("/home-address")), pages.Url(QStringLiteral("/home")),
             pages.Url(QStringLiteral("/search")));
}

// The order of the members matters: services is initialised from the port that pages is already
// listening on.
struct Fixture {
    PageServer pages;
    FakeServices services{Installation(pages)};
    DefaultForms forms;

    // The body runs before any member is destroyed, so the windows go while the server and the
    // services still exist.
    ~Fixture() { UnloadAllForms(); }

    frmBrowser& Open(const QString& path)
    {
        frmBrowser* browser = frmBrowser::OpenNew(pages.Url(path));
        // The function returns a reference, so without a window it can only abort, quoting the
        // last message shown, if there was one.
        if (!browser)
            qFatal("the browser window did not open: %s",
                   services.messages.shown.empty() ? "" : qPrintable(services.messages.shown.back().text));
        return *browser;
    }
};

QString CaptionOf(const frmBrowser& browser)
{
    return browser.Window()->windowTitle();
}

QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Finds the button by its action's data, not its label, and clicks the actual widget. QFAIL
// records the failure and leaves this function only.
void Press(frmBrowser& browser, const QString& key)
{
    for (QAction* action : browser.tbToolBar->actions()) {
        if (action->data().toString() == key) {
            QTest::mouseClick(browser.tbToolBar->widgetForAction(action), Qt::LeftButton);
            return;
        }
    }
    QFAIL("no such toolbar button");
}

// Enter pressed in the address box, sent to the window so that Qt routes it as it routes a person's key.
void Enter(frmBrowser& browser, const QString& address)
{
    browser.cboAddress->setEditText(address);
    browser.Window()->activateWindow();
    browser.cboAddress->setFocus();
    // Key presses reach the edit field only once it has focus, and activating a window takes
    // effect with a delay, so wait before typing.
    QTRY_VERIFY(browser.cboAddress->lineEdit()->hasFocus());
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_Return);
}
} // namespace

// Each slot is run by Qt Test as a test of its own, apart from offeredSavePath_data, which
// supplies the rows for offeredSavePath.
class TestWebEngineView : public QObject {
    Q_OBJECT
private slots:
    void followLinkAndGoBack();
    void homeAndSearchAreTheViewsOwnPages();
    void workingWhileSlowPageLoads();
    void stopWhileSlowPageLoads();
    void requestsThatStartNothing();
    void twoWindowsKeepTheirOwnHistories();
    void offeredSavePath_data();
    void offeredSavePath();
};

void TestWebEngineView::followLinkAndGoBack()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("/one"));
    QWidget* view = browser.brwWebBrowser->Widget();
    QVERIFY(view->inherits("QWebEngineView"));
    const QString one = fixture.pages.Url(QStringLiteral("/one"));
    const QString two = fixture.pages.Url(QStringLiteral("/two"));

    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("First page"), LoadTimeout);
    QCOMPARE(Entries(browser.cboAddress), QStringList{one});

    // Follow the link as the user would from the keyboard: the page's own script puts the focus on it, so no
    // knowledge of where it is drawn is needed, and Enter, a user's act, follows it. (A link clicked by
    // script alone would leave a page that going back skips.)
    auto* engineView = qobject_cast<QWebEngineView*>(view);
    QVERIFY(engineView);
    browser.Window()->activateWindow();
    view->setFocus();
    bool linkFocused = false;
    // The script's answer comes back asynchronously, so a poll usually returns the result of an
    // earlier one. The flag lives outside the lambda to carry the answer over, and each retry
    // focuses the link again in case the page was not ready.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            engineView->page()->runJavaScript(
                QStringLiteral("var link = document.getElementById('next'); link.focus(); "
                               "document.activeElement === link"),
                [&linkFocused](const QVariant& result) { linkFocused = result.toBool(); });
            return linkFocused;
        }(),
        LoadTimeout);
    QTest::keyClick(browser.Window()->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("Second page"), LoadTimeout);
    // The list keeps the latest page first.
    QCOMPARE(Entries(browser.cboAddress), (QStringList{two, one}));
    QCOMPARE(browser.cboAddress->currentText(), two);

    Press(browser, QStringLiteral("Back"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("First page"), LoadTimeout);
    // Going back moves the existing entry to the top and adds no duplicate: two, one becomes one,
    // two.
    QCOMPARE(Entries(browser.cboAddress), (QStringList{one, two}));

    Press(browser, QStringLiteral("Forward"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("Second page"), LoadTimeout);
    QCOMPARE(Entries(browser.cboAddress), (QStringList{two, one}));

    // A reload leaves the caption text as it was, so the proof is one more request for the page at
    // the server.
    const int requests = fixture.pages.requested.count(QStringLiteral("/two"));
    Press(browser, QStringLiteral("Refresh"));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pages.requested.count(QStringLiteral("/two")), requests + 1,
                              LoadTimeout);
    QTRY_VERIFY(!browser.timTimer->isActive());
    QCOMPARE(CaptionOf(browser), QStringLiteral("Second page"));
    QCOMPARE(Entries(browser.cboAddress), (QStringList{two, one}));
}

void TestWebEngineView::homeAndSearchAreTheViewsOwnPages()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("First page"), LoadTimeout);

    Press(browser, QStringLiteral("Home"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("Home page"), LoadTimeout);
    QCOMPARE(browser.cboAddress->itemText(0), fixture.pages.Url(QStringLiteral("/home")));

    Press(browser, QStringLiteral("Search"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("Search page"), LoadTimeout);
    QCOMPARE(browser.cboAddress->itemText(0), fixture.pages.Url(QStringLiteral("/search")));
    // The Home button uses the HomePage setting; the HomeAddress one was never asked for.
    QVERIFY(!fixture.pages.requested.contains(QStringLiteral("/home-address")));
}

void TestWebEngineView::workingWhileSlowPageLoads()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("First page"), LoadTimeout);

    Enter(browser, fixture.pages.Url(QStringLiteral("/slow")));
    // One held request shows that the load has reached the server and cannot finish until the test
    // allows it, so the checks below do not race with the page.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pages.SlowWaiting(), 1, LoadTimeout);
    QTRY_COMPARE(CaptionOf(browser), QStringLiteral("Working..."));
    QVERIFY(browser.brwWebBrowser->Busy());

    fixture.pages.ReleaseSlow();
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("Slow page"), LoadTimeout);
    QTRY_VERIFY(!browser.timTimer->isActive());
    QCOMPARE(CaptionOf(browser), QStringLiteral("Slow page"));
    QCOMPARE(Entries(browser.cboAddress), (QStringList{fixture.pages.Url(QStringLiteral("/slow")),
                                                       fixture.pages.Url(QStringLiteral("/one"))}));
}

void TestWebEngineView::stopWhileSlowPageLoads()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("/one"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("First page"), LoadTimeout);

    Enter(browser, fixture.pages.Url(QStringLiteral("/slow")));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.pages.SlowWaiting(), 1, LoadTimeout);
    QTRY_COMPARE(CaptionOf(browser), QStringLiteral("Working..."));

    Press(browser, QStringLiteral("Stop"));
    // Checked without waiting: the timer must have stopped by the time the click returns, while
    // the view may take a little longer to become idle.
    QVERIFY(!browser.timTimer->isActive());
    QTRY_VERIFY(!browser.brwWebBrowser->Busy());
    // The slow page never replaced the first one, so the caption falls back from "Working..." to
    // the title of the page still in view.
    QCOMPARE(CaptionOf(browser), browser.brwWebBrowser->LocationName());
    QCOMPARE(CaptionOf(browser), QStringLiteral("First page"));
    fixture.pages.ReleaseSlow();
}

void TestWebEngineView::requestsThatStartNothing()
{
    Fixture fixture;
    frmBrowser& browser = fixture.Open(QStringLiteral("/one"));
    WebView& view = *browser.brwWebBrowser;
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(browser), QStringLiteral("First page"), LoadTimeout);

    // With a single page visited there is nowhere to go in either direction. These calls and the
    // empty address must report failure and leave the view idle.
    QVERIFY(!view.GoBack());
    QVERIFY(!view.GoForward());
    QVERIFY(!view.Navigate(QString()));
    QVERIFY(!view.Busy());
    // A jump within the page loads nothing; the view stops counting itself busy all the same.
    QVERIFY(view.Navigate(fixture.pages.Url(QStringLiteral("/one#end"))));
    // Busy is set as soon as Navigate accepts the address, before the event loop has run.
    QVERIFY(view.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(!view.Busy(), LoadTimeout);
}

void TestWebEngineView::twoWindowsKeepTheirOwnHistories()
{
    Fixture fixture;
    frmBrowser& first = fixture.Open(QStringLiteral("/one"));
    frmBrowser& second = fixture.Open(QStringLiteral("/two"));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(first), QStringLiteral("First page"), LoadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(second), QStringLiteral("Second page"), LoadTimeout);

    Enter(first, fixture.pages.Url(QStringLiteral("/home")));
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(first), QStringLiteral("Home page"), LoadTimeout);
    // The first window's visit to "/home" must not appear in this list, nor give the second view a
    // page to go back to.
    QCOMPARE(Entries(second.cboAddress), QStringList{fixture.pages.Url(QStringLiteral("/two"))});
    QVERIFY(!second.brwWebBrowser->GoBack());

    first.Window()->close();
    // Closing one window leaves the other registered and working. The reference first is not used
    // after this point.
    QCOMPARE(Forms::Count(), 1);
    Press(second, QStringLiteral("Refresh"));
    QTRY_VERIFY_WITH_TIMEOUT(!second.timTimer->isActive(), LoadTimeout);
    QCOMPARE(CaptionOf(second), QStringLiteral("Second page"));
}

// Each row gives the files already in the folder, the name the server suggests and the name
// expected back. Numbering starts at 2 and takes the first free number, placed before the last
// suffix only: data.tar.gz becomes data.tar (2).gz.
void TestWebEngineView::offeredSavePath_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("offered");
    QTest::newRow("FreeName") << QStringList{} << u"archive.zip"_s << u"archive.zip"_s;
    QTest::newRow("NameTaken") << QStringList{u"archive.zip"_s} << u"archive.zip"_s << u"archive (2).zip"_s;
    QTest::newRow("NumberedNamesTaken")
        << QStringList{u"archive.zip"_s, u"archive (2).zip"_s} << u"archive.zip"_s << u"archive (3).zip"_s;
    QTest::newRow("TwoSuffixes") << QStringList{u"data.tar.gz"_s} << u"data.tar.gz"_s << u"data.tar (2).gz"_s;
    QTest::newRow("NoSuffix") << QStringList{u"README"_s} << u"README"_s << u"README (2)"_s;
    // A server's name never chooses the folder.
    QTest::newRow("FolderInName") << QStringList{} << u"../../etc/passwd"_s << u"passwd"_s;
    QTest::newRow("NoName") << QStringList{} << QString() << u"download"_s;
}

void TestWebEngineView::offeredSavePath()
{
    QFETCH(QStringList, present);
    QFETCH(QString, suggested);
    QFETCH(QString, offered);
    QTemporaryDir home;
    // The download folder is made when missing.
    const QString folder = home.filePath(u"Downloads"_s);
    // The folder is created here only for rows with files in it. In the others it does not exist
    // yet, so the final check shows that OfferedSavePath made it.
    for (const QString& name : std::as_const(present)) {
        QVERIFY(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(OfferedSavePath(folder, suggested), QDir(folder).filePath(offered));
    QVERIFY(QFileInfo(folder).isDir());
}

int main(int argc, char* argv[])
{
    // Qt WebEngine, loaded later from the module, shares OpenGL contexts, which must be asked for first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebEngineView test;
    // The exit code is zero only when no test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengineview.moc"
