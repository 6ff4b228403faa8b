#pragma once

#include "WebView.h"

#include <QString>
#include <QStringList>

class QWidget;

// Makes the web views of browser windows. Tests install a factory of scripted views.
class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    // A new view as a child of parent; null, with the reason in *error, when none can be made.
    virtual WebView* Create(QWidget* parent, QString* error) = 0;
};

// Views from the Qt WebEngine module, loaded the first time one is asked for: the program itself never links
// Qt WebEngine, which would cost the resident bar several times its memory.
class ModuleWebViewFactory : public WebViewFactory {
public:
    // The module's file name on this platform, such as "liborvane_webengine.so".
    static QString ModuleFileName();
    // Beside the program (the build tree, Windows), then ../lib/orvane (an installed program).
    static QStringList DefaultPaths();

    // The module is looked for at these paths, in order; none given means DefaultPaths(), taken at first use.
    explicit ModuleWebViewFactory(QStringList paths = {});

    WebView* Create(QWidget* parent, QString* error) override;

private:
    WebViewPlugin* LoadPlugin(QString* error);

    QStringList paths_;
    // Owned by the loaded module, which stays loaded for the rest of the run.
    WebViewPlugin* plugin_ = nullptr;
};

// Why Qt WebEngine cannot run for this process, or nothing: as root it will not start its sandbox and would
// end the program, unless the sandbox is switched off by its own environment variable or Chromium flag.
QString SandboxProblem(bool runsAsRoot, const QByteArray& disableSandbox, const QByteArray& chromiumFlags);

// The view's own home and search pages, from the installation settings "Browser/HomePage" and
// "Browser/SearchPage"; "about:blank" where the installation gives none.
WebViewPages InstalledWebViewPages();

namespace WebViews {
// The installed factory; the module's unless one was installed.
WebViewFactory& Factory();
} // namespace WebViews

// Installs a factory for one scope and puts the previous one back when it ends.
class ScopedWebViewFactory {
public:
    explicit ScopedWebViewFactory(WebViewFactory& factory);
    ~ScopedWebViewFactory();
    ScopedWebViewFactory(const ScopedWebViewFactory&) = delete;
    ScopedWebViewFactory& operator=(const ScopedWebViewFactory&) = delete;

private:
    WebViewFactory* previous_;
};
