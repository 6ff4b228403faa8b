#pragma once

#include "WebView.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

class DownloadList;
class QWebEngineDownloadRequest;

// The browser window's web view on Qt WebEngine.
class EngineWebView final : public QWebEngineView, public WebView {
    Q_OBJECT
public:
    EngineWebView(const WebViewPages& pages, QWidget* parent);

    QWidget* Widget() override { return this; }
    void SetEvents(Events events) override;

    bool Navigate(const QString& address) override;
    bool GoBack() override;
    bool GoForward() override;
    bool GoHome() override;
    bool GoSearch() override;
    bool Refresh() override;
    bool Stop() override;

    bool Busy() const override;
    QString LocationName() const override;
    QString LocationURL() const override;

protected:
    // Links and scripts that ask for a new window open their page here.
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    void Starting();
    void LoadFinished();
    // A response the view cannot show: asks where to save it and lists it; the window stays usable meanwhile.
    void DownloadRequested(QWebEngineDownloadRequest* download);
    void DownloadFinished();

    WebViewPages pages_;
    Events events_;
    // Qt WebEngine reports a load as started only a moment after it was asked for; until then the view counts
    // as busy, so a caller polling Busy() right after Navigate() sees the navigation.
    bool starting_ = false;
    // Some requests start no load at all (a jump within the page, a script address); then the wait ends here.
    QTimer startWatch_;
    int downloadsRunning_ = 0;
    QPointer<DownloadList> downloads_;
};
