/*
 * Tells the window manager which functions and decorations to offer by writing one property on the
 * window's native X11 window. The property's atom is looked up by name over Qt's own XCB
 * connection, and the write goes out on that same connection. Built without ORVANE_HAVE_XCB, the
 * function has an empty body, so callers need no condition of their own.
 */
#include "X11WindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef ORVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
struct MotifHints {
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
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return;
    const MotifHints hints{HintsFunctions | HintsDecorations, FunctionClose | FunctionMinimize,
                           DecorationBorder | DecorationTitle, 0, 0};
    // Format 32 and count 5 must match MotifHints, five 32-bit fields sent as they lie in memory.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom,
                        atom->atom, 32, 5, &hints);
    xcb_flush(connection);
    std::free(atom);
}
#else
void OfferOnlyCloseAndMinimize(QWidget*) {}
#endif
