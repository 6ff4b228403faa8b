/*
 * Sends every requested operation through one recorder that also decides whether it succeeds, and
 * raises the window's events for the test.
 */
#include "FakeWebView.h"

void FakeWebView::Complete(const QString& newAddress, const QString& newTitle)
{
    // The state is stored before the event is raised, since a handler may read the title or
    // address back at once.
    address = newAddress;
    title = newTitle;
    busy = false;
    if (events_.navigateComplete)
        events_.navigateComplete(newAddress);
}

void FakeWebView::FinishDownload()
{
    if (events_.downloadComplete)
        events_.downloadComplete();
}

bool FakeWebView::Call(const QString& call)
{
    calls << call;
    return !failing.contains(call.section(QLatin1Char(' '), 0, 0));
}

WebView* FakeWebViewFactory::Create(QWidget* parent, QString* error)
{
    if (!failWith.isEmpty()) {
        if (error)
            *error = failWith;
        return nullptr;
    }
    auto* view = new FakeWebView(parent);
    views.emplace_back(view);
    return view;
}
