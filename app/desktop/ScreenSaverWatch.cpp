/*
 * Turns the X server's screen saver notifications into the Activated() signal. Start() asks for
 * them on each root window and installs this object as a native event filter, which then picks
 * them out of the application's event stream. notifyEvent_ links the two: it is -1 until Start()
 * succeeds, and afterwards holds the event number to match.
 */
#include "ScreenSaverWatch.h"

#include "X11Desktop.h"

#include <QCoreApplication>

#ifdef ORVANE_HAS_XCB_SCREENSAVER
#include <xcb/screensaver.h>
#endif

ScreenSaverWatch::ScreenSaverWatch(QObject* parent) : QObject(parent) {}

ScreenSaverWatch::~ScreenSaverWatch()
{
    if (notifyEvent_ >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ScreenSaverWatch::Start()
{
#ifdef ORVANE_HAS_XCB_SCREENSAVER
    xcb_connection_t* connection = X11Desktop::Connection();
    // A second call only reports the first one's success, so the filter is not installed twice.
    if (!connection || notifyEvent_ >= 0)
        return notifyEvent_ >= 0;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return false;
    // The server assigns each extension's first event number, so it has to be asked for at run
    // time.
    notifyEvent_ = extension->first_event + XCB_SCREENSAVER_NOTIFY;
    QCoreApplication::instance()->installNativeEventFilter(this);
    for (const xcb_window_t root : X11Desktop::Roots(connection))
        xcb_screensaver_select_input(connection, root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    // xcb buffers requests; without the flush the selection could sit unsent.
    xcb_flush(connection);
    return true;
#else
    return false;
#endif
}

bool ScreenSaverWatch::nativeEventFilter([[maybe_unused]] const QByteArray& eventType,
                                         [[maybe_unused]] void* message, qintptr*)
{
#ifdef ORVANE_HAS_XCB_SCREENSAVER
    if (notifyEvent_ < 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr quint8 sentBySendEvent = 0x80;
    // The top bit only marks events sent by another client and would spoil the comparison.
    if ((event->response_type & ~sentBySendEvent) != notifyEvent_)
        return false;
    if (static_cast<const xcb_screensaver_notify_event_t*>(message)->state == XCB_SCREENSAVER_STATE_ON)
        emit Activated();
    return true;
#else
    return false;
#endif
}
