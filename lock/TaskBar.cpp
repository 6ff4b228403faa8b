/*
 * Adds the skip-taskbar and skip-pager atoms to a window's _NET_WM_STATE property over Qt's own
 * X11 connection, and does nothing on other platforms or in a build without XCB.
 */
#include "TaskBar.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef ORVANE_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace Lock {
#ifdef ORVANE_HAS_XCB
namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create a name it does not know yet, so NONE comes back only when the
    // request itself fails.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
} // namespace

void KeepOffTaskBar(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // An atom that could not be had leaves the window as it was, rather than with half the hint.
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE)
        return;
    // Qt keeps state atoms it does not manage itself when it maps the window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), state, XCB_ATOM_ATOM,
                        32, 2, skip);
    // xcb only queues the request; the flush sends it now.
    xcb_flush(connection);
}
#else
void KeepOffTaskBar(QWidget*) {}
#endif
} // namespace Lock
