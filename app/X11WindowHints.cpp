/*
 * Writes window manager hints straight into an X11 window's properties, over the connection Qt
 * already holds. Both functions look up their atoms, write to the native window, which winId()
 * creates if need be, and flush. They return without effect when Qt runs on another platform or an
 * atom cannot be had, and are empty in a build without XCB.
 */
#include "X11WindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef ORVANE_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// Waits for the server's reply, so each call costs a round trip. The 0 asks the server to create a
// name it does not know yet. The reply is the caller's to free.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
struct MotifHints {
    // The property is written from this struct's raw memory as 5 items of 32 bits, so the order,
    // size and number of fields must stay in step with that call.
    quint32 flags;
    quint32 functions;
    quint32 decorations;
    qint32 inputMode;
    quint32 status;
};
constexpr quint32 HintsFunctions = 1u << 0;
constexpr quint32 HintsDecorations = 1u << 1;
constexpr quint32 FunctionMinimize = 1u << 3;
constexpr quint32 FunctionClose = 1u << 5;
constexpr quint32 DecorationBorder = 1u << 1;
constexpr quint32 DecorationTitle = 1u << 3;
} // namespace

void OfferOnlyCloseAndMinimize(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    // The flags, 1 | 2 = 3, mark the next two fields as valid. The functions come to 32 | 8 = 40
    // and the decorations to 2 | 8 = 10.
    const MotifHints hints{HintsFunctions | HintsDecorations, FunctionClose | FunctionMinimize,
                           DecorationBorder | DecorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5,
                        &hints);
    xcb_flush(connection);
}

void KeepOffTaskBar(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    // Appended below rather than replaced, so states already in the property stay.
    const xcb_atom_t skip[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE)
        return;
    // Qt keeps state atoms it does not manage itself when it maps the window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), state, XCB_ATOM_ATOM,
                        32, 2, skip);
    xcb_flush(connection);
}
#else
void OfferOnlyCloseAndMinimize(QWidget*) {}
void KeepOffTaskBar(QWidget*) {}
#endif
