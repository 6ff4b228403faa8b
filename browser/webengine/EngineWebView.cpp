#include "EngineWebView.h"

#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>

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
    starting_ = false;
    startWatch_.stop();
    stop();
    return true;
}

bool EngineWebView::Busy() const
{
    return starting_ || page()->isLoading();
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
    startWatch_.start();
}

void EngineWebView::LoadFinished()
{
    // Copies: a receiver may replace the events.
    const Events events = events_;
    if (events.navigateComplete)
        events.navigateComplete(LocationURL());
    if (events.downloadComplete)
        events.downloadComplete();
}
