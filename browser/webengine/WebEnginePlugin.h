#pragma once

#include "WebView.h"

#include <QObject>

// The module's entry: the program loads it the first time a browser window opens and asks it for views.
class WebEnginePlugin : public QObject, public WebViewPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvaneWebViewPlugin_iid)
    Q_INTERFACES(WebViewPlugin)
public:
    WebView* CreateWebView(QWidget* parent, const WebViewPages& pages) override;
};
