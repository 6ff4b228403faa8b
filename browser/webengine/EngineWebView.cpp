/*
 * Drives Qt WebEngine for a browser window. A request for a page marks the view as starting, then
 * asks the engine; the engine's load signals clear that mark and, once the load is over, reach the
 * owner through the callbacks given to SetEvents. A response that turns out to be a download goes
 * another way: the user picks a place, the request is accepted, and a count keeps the view busy
 * until it ends.
 */
#include "EngineWebView.h"

#include "DownloadList.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>

namespace {
constexpr int StartWaitMs = 3000;
}

EngineWebView::EngineWebView(const WebViewPages& pages, QWidget* parent)
    : QWebEngineView(parent), pages_(pages)
{
    startWatch_.setSingleShot(true);
    startWatch_.setInterval(StartWaitMs);
    connect(&startWatch_, &QTimer::timeout, this, [this] { starting_ = false; });
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        starting_ = false;
        startWatch_.stop();
    });
    connect(this, &QWebEngineView::loadFinished, this, [this] { LoadFinished(); });
    // Every view of the profile hears of every download; each takes those of its own page.
    connect(page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) { DownloadRequested(download); });
}

void EngineWebView::SetEvents(Events events)
{
    events_ = std::move(events);
}

bool EngineWebView::Navigate(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || url.isEmpty())
        return false;
    // Before setUrl, since a load signal arriving during that call would otherwise be undone and
    // leave the view busy until the timer ran out.
    Starting();
    setUrl(url);
    return true;
}

bool EngineWebView::GoBack()
{
    if (!history()->canGoBack())
        return false;
    Starting();
    back();
    return true;
}

bool EngineWebView::GoForward()
{
    if (!history()->canGoForward())
        return false;
    Starting();
    forward();
    return true;
}

bool EngineWebView::GoHome()
{
    return Navigate(pages_.home);
}

bool EngineWebView::GoSearch()
{
    return Navigate(pages_.search);
}

bool EngineWebView::Refresh()
{
    if (url().isEmpty())
        return false;
    Starting();
    reload();
    return true;
}

bool EngineWebView::Stop()
{
    // A load stopped before it was reported as started may never report it, so the mark goes here
    // too. Running downloads go on and still count in Busy().
    starting_ = false;
    startWatch_.stop();
    stop();
    return true;
}

bool EngineWebView::Busy() const
{
    return starting_ || page()->isLoading() || downloadsRunning_ > 0;
}

QString EngineWebView::LocationName() const
{
    return title();
}

QString EngineWebView::LocationURL() const
{
    return url().toString();
}

QWebEngineView* EngineWebView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type);
    return this;
}

void EngineWebView::Starting()
{
    starting_ = true;
    // Starting again restarts the timer, so a second request soon after the first gets the full
    // three seconds.
    startWatch_.start();
}

void EngineWebView::LoadFinished()
{
    // Copies: a receiver may replace the events.
    const Events events = events_;
    // The signal's success flag is not passed on, so a failed load raises both events as well.
    if (events.navigateComplete)
        events.navigateComplete(LocationURL());
    if (events.downloadComplete)
        events.downloadComplete();
}

void EngineWebView::DownloadRequested(QWebEngineDownloadRequest* download)
{
    // Without the page test, two windows on one profile would both ask where to save the same
    // file.
    if (download->page() != page() || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    // A navigation that turned into a download has ended as far as the page goes.
    starting_ = false;
    startWatch_.stop();

    const QString offered = OfferedSavePath(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), download->suggestedFileName());
    // Qt's own dialog, the same on every desktop; it asks before replacing a file that exists.
    QFileDialog dialog(window(), tr("Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QFileInfo(offered).absolutePath());
    dialog.selectFile(QFileInfo(offered).fileName());
    // The request is answered before this returns, or the engine drops it; it may be gone by then.
    const QPointer<QWebEngineDownloadRequest> request(download);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!request)
        return;
    if (!chosen) {
        request->cancel();
        return;
    }
    const QFileInfo target(dialog.selectedFiles().constFirst());
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(target.fileName());
    request->accept();
    ++downloadsRunning_;
    // Completed, cancelled and interrupted downloads all become finished, so however it ends the
    // count comes down again.
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this] { DownloadFinished(); });
    if (!downloads_)
        downloads_ = new DownloadList(window());
    downloads_->Add(request);
}

void EngineWebView::DownloadFinished()
{
    downloadsRunning_ = std::max(0, downloadsRunning_ - 1);
    const Events events = events_;
    if (events.downloadComplete)
        events.downloadComplete();
}
