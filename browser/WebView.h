#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>

class QWidget;

// The embeddable web view a browser window drives. It owns the page display, the page history behind back and
// forward, and its own home and search pages. Every view is a widget (Widget()) that belongs to the window
// holding it and is deleted with it.
//
// Nothing here is a QObject: the real view lives in a module loaded at run time, and a plain interface keeps
// the program and the module from each carrying a copy of one meta-object.
class WebView {
public:
    // What the view reports to the window that holds it.
    struct Events {
        std::function<void(const QString& address)> navigateComplete;
        std::function<void()> downloadComplete;
    };

    virtual ~WebView() = default;

    virtual QWidget* Widget() = 0;
    // Replaces the receivers of the view's events; empty events silence it.
    virtual void SetEvents(Events events) = 0;

    // Each operation starts its work and returns at once; false when there was nothing it could start (no
    // page to go back to, an address the view cannot read).
    virtual bool Navigate(const QString& address) = 0;
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool GoHome() = 0;
    virtual bool GoSearch() = 0;
    virtual bool Refresh() = 0;
    virtual bool Stop() = 0;

    // True from the start of a navigation until its page has loaded or failed.
    virtual bool Busy() const = 0;
    // The title of the current page.
    virtual QString LocationName() const = 0;
    // The address of the current page.
    virtual QString LocationURL() const = 0;
};

// The view's own pages behind "Home" and "Search".
struct WebViewPages {
    QString home;
    QString search;
};

// What a web view module offers: views, made on request.
class WebViewPlugin {
public:
    virtual ~WebViewPlugin() = default;
    // A new view as a child of parent; null when the engine cannot make one.
    virtual WebView* CreateWebView(QWidget* parent, const WebViewPages& pages) = 0;
};

#define OrvaneWebViewPlugin_iid "org.orvane.WebViewPlugin/1.0"
Q_DECLARE_INTERFACE(WebViewPlugin, OrvaneWebViewPlugin_iid)
