/*
 * Supplies web views from a plugin loaded at run time, unless another factory has been installed.
 * A request goes from WebViews::Factory() to Create(), which loads the plugin or reuses it, checks
 * that the sandbox can work for this user, and only then asks the plugin for a view with the
 * configured home and search pages. Each step that fails returns null and puts its reason in the
 * caller's error text, if one was given.
 */
#include "WebViewFactory.h"

#include "InstallationSettings.h"
#include "ProgramModules.h"
#include "Services.h"

#include <QCoreApplication>
#include <QPluginLoader>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString ModuleWebViewFactory::ModuleFileName()
{
    return QStringLiteral(ORVANE_WEBENGINE_MODULE);
}

QStringList ModuleWebViewFactory::DefaultPaths()
{
    return ProgramModulePaths(ModuleFileName());
}

ModuleWebViewFactory::ModuleWebViewFactory(QStringList paths) : paths_(std::move(paths)) {}

QString SandboxProblem(bool runsAsRoot, const QByteArray& disableSandbox, const QByteArray& chromiumFlags)
{
    // Qt WebEngine ends the whole process when its sandbox is asked for as root; say so instead.
    if (!runsAsRoot || !disableSandbox.isEmpty() || chromiumFlags.contains("--no-sandbox"))
        return {};
    return QCoreApplication::translate(
        "WebViewFactory",
        "Its sandbox, which keeps web pages away from your files, does not work for the root user. "
        "Start Orvane as an ordinary user to browse the web.");
}

WebView* ModuleWebViewFactory::Create(QWidget* parent, QString* error)
{
    // The module comes before the sandbox check, so root too is told first when it is missing.
    WebViewPlugin* plugin = LoadPlugin(error);
    if (!plugin)
        return nullptr;
#ifdef Q_OS_UNIX
    // The effective user id counts here, not the id of whoever started the program; 0 is root.
    const QString sandbox = SandboxProblem(geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (!sandbox.isEmpty()) {
        if (error)
            *error = sandbox;
        return nullptr;
    }
#endif
    WebView* view = plugin->CreateWebView(parent, InstalledWebViewPages());
    if (!view && error)
        *error = QCoreApplication::translate("WebViewFactory", "Qt WebEngine could not make a web view.");
    return view;
}

WebViewPlugin* ModuleWebViewFactory::LoadPlugin(QString* error)
{
    // Only success is remembered. After a failure plugin_ is still null, so the next request
    // searches and loads again.
    if (plugin_)
        return plugin_;
    if (paths_.isEmpty())
        paths_ = DefaultPaths();
    const QString path = FindProgramModule(paths_);
    if (path.isEmpty()) {
        // Both values go into one arg() call, so a "%1" inside a path is not taken for a
        // placeholder.
        if (error)
            *error =
                QCoreApplication::translate("WebViewFactory",
                                            "The module %1 is missing; it was looked for as %2.")
                    .arg(ModuleFileName(),
                         paths_.join(QCoreApplication::translate(
                             "WebViewFactory", " and ", "between the places the module was looked for")));
        return nullptr;
    }
    // The loader may go: the module stays loaded, and with it the plugin object, until the program ends.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root) {
        if (error)
            *error = loader.errorString();
        return nullptr;
    }
    // The cast goes by the interface id declared in WebView.h; a Qt plugin without that interface
    // gives null, although it loaded.
    plugin_ = qobject_cast<WebViewPlugin*>(root);
    if (!plugin_ && error)
        *error = QCoreApplication::translate("WebViewFactory", "%1 is not this program's web engine module.")
                     .arg(path);
    return plugin_;
}

WebViewPages InstalledWebViewPages()
{
    const QString blank = QStringLiteral("about:blank");
    const InstallationSettings& installation = Services::Installation();
    WebViewPages pages{installation.Value(QStringLiteral("Browser/HomePage")).value_or(QString()),
                       installation.Value(QStringLiteral("Browser/SearchPage")).value_or(QString())};
    // A missing setting has become an empty string above, so it and a setting left empty both end
    // as the blank page.
    if (pages.home.isEmpty())
        pages.home = blank;
    if (pages.search.isEmpty())
        pages.search = blank;
    return pages;
}

namespace {
// Not owned: whoever installs a factory must keep it alive while it is installed. Null selects the
// module's factory.
WebViewFactory* installed = nullptr;
} // namespace

WebViewFactory& WebViews::Factory()
{
    if (installed)
        return *installed;
    // Holds no Qt object of its own, so it may outlive the application.
    static ModuleWebViewFactory module;
    return module;
}

// The previous factory is saved before the new one replaces it, so scopes can nest. They must end
// in reverse order, or an outer factory's pointer would be put back after its scope.
ScopedWebViewFactory::ScopedWebViewFactory(WebViewFactory& factory) : previous_(installed)
{
    installed = &factory;
}

ScopedWebViewFactory::~ScopedWebViewFactory()
{
    installed = previous_;
}
