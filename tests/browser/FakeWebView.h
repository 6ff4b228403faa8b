#pragma once

#include "WebView.h"
#include "WebViewFactory.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <vector>

// A scripted web view: it records what it is asked, reports the state the test gives it, and raises its
// events when the test says the engine would.
class FakeWebView : public QWidget, public WebView {
public:
    explicit FakeWebView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

    QWidget* Widget() override { return this; }
    void SetEvents(Events events) override { events_ = std::move(events); }

    bool Navigate(const QString& address) override { return Call(QStringLiteral("Navigate ") + address); }
    bool GoBack() override { return Call(QStringLiteral("GoBack")); }
    bool GoForward() override { return Call(QStringLiteral("GoForward")); }
    bool GoHome() override { return Call(QStringLiteral("GoHome")); }
    bool GoSearch() override { return Call(QStringLiteral("GoSearch")); }
    bool Refresh() override { return Call(QStringLiteral("Refresh")); }
    bool Stop() override { return Call(QStringLiteral("Stop")); }

    bool Busy() const override { return busy; }
    QString LocationName() const override { return title; }
    QString LocationURL() const override { return address; }

    // A navigation to address has finished on a page with title.
    void Complete(const QString& newAddress, const QString& newTitle);
    void FinishDownload();

    QStringList calls;
    // Operations (the first word of a call) that fail: they start nothing.
    QSet<QString> failing;
    bool busy = false;
    QString title;
    QString address;

private:
    bool Call(const QString& call);

    Events events_;
};

class FakeWebViewFactory : public WebViewFactory {
public:
    WebView* Create(QWidget* parent, QString* error) override;

    // Every view made, in order; null once its window is gone.
    std::vector<QPointer<FakeWebView>> views;
    // When set, no view is made and this is the reason given.
    QString failWith;
};
