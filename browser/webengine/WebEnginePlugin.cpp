/*
 * Hands the program an EngineWebView as a child of the given parent.
 */
#include "WebEnginePlugin.h"

#include "EngineWebView.h"

WebView* WebEnginePlugin::CreateWebView(QWidget* parent, const WebViewPages& pages)
{
    return new EngineWebView(pages, parent);
}
