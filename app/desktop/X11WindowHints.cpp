/*
 * Writes window manager hints as properties on a widget's native window, and reads a frame's
 * geometry back from the window tree. Each function fetches Qt's X11 connection first and gives up
 * quietly without one. Property names become atoms through a round trip to the server, whereas the
 * changes themselves are only queued, so the writing functions end with a flush. Builds without
 * xcb get empty versions at the end.
 */
#include "X11WindowHints.h"

#include "X11Connection.h"

#include <QWidget>

#ifdef ORVANE_HAS_XCB
#include <cstring>

using X11::Connection;
using X11::XcbReply;

namespace {
// The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
struct MotifHints {
    // These five 32-bit fields are sent as they lie in memory, as 5 items of format 32, so their
    // order, size and number must stay as they are.
    quint32 flags;
    quint32 functions;
    quint32 decorations;
    qint32 inputMode;
    quint32 status;
};
// The first two bits go into flags and say which of the other fields count; the rest are values
// for functions and decorations.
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
    // Functions not listed are the ones withheld: moving, resizing and maximizing are left out of
    // the second value.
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
    // Appended in one request as two atoms, which leaves states already on the window in place.
    const xcb_atom_t skip[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE)
        return;
    // Qt keeps state atoms it does not manage itself when it maps the window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), state, XCB_ATOM_ATOM,
                        32, 2, skip);
    xcb_flush(connection);
}

void ReserveLeftStrip(QWidget* window, int width, int top, int bottom)
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const xcb_atom_t partial = Atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strut = Atom(connection, "_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE || strut == XCB_ATOM_NONE)
        return;
    // The hints count in the screen's device pixels.
    const qreal ratio = window->devicePixelRatioF();
    // Scales to device pixels, with negatives raised to 0. The strip's end is scaled as bottom + 1
    // and then reduced by one, to cover the whole last row: at ratio 2, a bottom of 599 gives 1200
    // - 1 = 1199, where scaling 599 itself would give 1198.
    const auto device = [ratio](int pixels) { return quint32(qMax(0, qRound(pixels * ratio))); };
    // left, right, top, bottom, then the start and end of each: left_start_y, left_end_y, and zeros.
    const quint32 partialValues[12] = {
        device(width), 0, 0, 0, device(top), device(bottom + 1) - 1, 0, 0, 0, 0, 0, 0};
    // The older hint holds just the four widths, without start and end, for window managers that
    // do not read the partial one.
    const quint32 strutValues[4] = {device(width), 0, 0, 0};
    const auto id = xcb_window_t(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32, 12,
                        partialValues);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, strut, XCB_ATOM_CARDINAL, 32, 4, strutValues);
    xcb_flush(connection);
}

void ReleaseStrip(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    // internalWinId() is 0 for a widget without a native window, where winId() would create one
    // just to remove hints from it.
    if (!connection || !window->internalWinId())
        return;
    const auto id = xcb_window_t(window->internalWinId());
    for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
        const xcb_atom_t atom = Atom(connection, name);
        if (atom != XCB_ATOM_NONE)
            xcb_delete_property(connection, id, atom);
    }
    xcb_flush(connection);
}

std::optional<TreeFrame> FrameFromWindowTree(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (!connection || !window->internalWinId())
        return std::nullopt;
    const auto id = xcb_window_t(window->internalWinId());
    // The window just below the root: the window manager's frame.
    const X11::TopLevel top = X11::TopLevelOf(connection, id);
    // When the climb ends at the window itself, it sits directly on the root and has no frame.
    if (top.root == XCB_WINDOW_NONE || top.window == id)
        return std::nullopt;
    const xcb_window_t frame = top.window;
    const XcbReply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    const XcbReply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    // The window's own origin in frame coordinates is the left and top margin.
    const XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, frame, 0, 0), nullptr));
    const XcbReply<xcb_translate_coordinates_reply_t> onScreen(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, frame, top.root, 0, 0), nullptr));
    // Either window may vanish between the requests, which leaves a null reply.
    if (!outer || !inner || !at || !onScreen)
        return std::nullopt;
    // Right and bottom margins are what remains: a frame 810 wide, with an 800 wide window
    // starting at 5, leaves 810 - 5 - 800 = 5. All values are X11 pixels, not scaled by the device
    // pixel ratio.
    return TreeFrame{QRect(onScreen->dst_x, onScreen->dst_y, outer->width, outer->height),
                     QMargins(at->dst_x, at->dst_y, outer->width - at->dst_x - inner->width,
                              outer->height - at->dst_y - inner->height)};
}
#else
void OfferOnlyCloseAndMinimize(QWidget*) {}
void KeepOffTaskBar(QWidget*) {}
void ReserveLeftStrip(QWidget*, int, int, int) {}
void ReleaseStrip(QWidget*) {}
std::optional<TreeFrame> FrameFromWindowTree(QWidget*)
{
    return std::nullopt;
}
#endif
