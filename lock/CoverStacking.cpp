/*
 * Reads the X server's stacking order and moves the cover only where something is out of place.
 * QueryTree lists the root's children bottom first, Showing reduces stretches of that list to the
 * rectangles seen on the screen, and Restack sends a change. The order is read once for each call,
 * so positions in it describe the stack before any restacking. Built without XCB, it leaves the
 * windows alone and returns an empty list.
 */
#include "CoverStacking.h"

#include "X11Connection.h"

#include <QWidget>

#ifdef ORVANE_HAS_XCB
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace Lock {
namespace {
using X11::XcbReply;

struct Tree {
    xcb_window_t root = XCB_NONE;
    xcb_window_t parent = XCB_NONE;
    std::vector<xcb_window_t> children; // bottom first
};

Tree QueryTree(xcb_connection_t* connection, xcb_window_t window)
{
    Tree tree;
    const XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!reply)
        return tree;
    tree.root = reply->root;
    tree.parent = reply->parent;
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    tree.children.assign(children, children + xcb_query_tree_children_length(reply.get()));
    return tree;
}

// The rectangles of those windows that show something on the screen.
QList<QRect> Showing(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows,
                     const QRect& screen)
{
    // The requests for all windows go out before the first reply is read, which saves waiting for
    // the server twice per window. Cookies and windows share the same index.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (xcb_window_t window : windows) {
        attributes.push_back(xcb_get_window_attributes(connection, window));
        geometries.push_back(xcb_get_geometry(connection, window));
    }
    QList<QRect> shown;
    for (size_t i = 0; i < windows.size(); ++i) {
        const XcbReply<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(connection, attributes[i], nullptr));
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, geometries[i], nullptr));
        // A window destroyed since the stack was read gives a null reply and is left out.
        // Input-only windows draw nothing, so they don't count either.
        if (attribute && geometry && attribute->map_state == XCB_MAP_STATE_VIEWABLE &&
            attribute->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            // X gives the size without the border, which lies around it: a window 100 wide with a
            // border of 2 takes up 104 pixels.
            const int border = geometry->border_width;
            // Window managers keep helper windows mapped out of sight; those show nothing.
            const QRect place =
                QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border) &
                screen;
            if (!place.isEmpty())
                shown.append(place);
        }
    }
    return shown;
}

void Restack(xcb_connection_t* connection, xcb_window_t window, std::optional<xcb_window_t> below)
{
    if (below) {
        // The values must follow the order of the mask's bits, the sibling before the stack mode.
        const uint32_t values[] = {*below, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    } else {
        // With no sibling named, the window goes to the top of the whole stack.
        const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // No reply is waited for, so the request could otherwise stay in the connection's buffer.
    xcb_flush(connection);
}
} // namespace

QList<QRect> KeepCoverInFront(QWidget* cover, const QList<QWidget*>& inFront, const QList<QWidget*>& patches,
                              quint32 underCover)
{
    xcb_connection_t* connection = X11::Connection();
    if (!connection || !cover || !cover->isVisible())
        return {};
    const auto coverId = xcb_window_t(cover->winId());
    const xcb_window_t root = X11::RootOf(connection, coverId);
    const Tree stack = QueryTree(connection, root);
    const auto begin = stack.children.begin(), end = stack.children.end();
    // The cover is found only as a direct child of the root, which holds while no window manager
    // has put it in a frame.
    const auto coverAt = std::find(begin, end, coverId);
    if (coverAt == end)
        return {};
    const XcbReply<xcb_get_geometry_reply_t> rootGeometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    if (!rootGeometry)
        return {};
    const QRect screen(0, 0, rootGeometry->width, rootGeometry->height);

    std::set<xcb_window_t> allowed, ours{coverId};
    if (underCover != XCB_NONE)
        ours.insert(underCover);
    // The stack holds top-level windows, so a dialog is entered by the one that contains it, such
    // as a window manager's frame; the patches below are entered by their own ids.
    for (QWidget* window : inFront) {
        if (window && window->isVisible())
            allowed.insert(X11::TopLevelOf(connection, xcb_window_t(window->winId())).window);
    }
    for (QWidget* patch : patches) {
        if (patch && patch->isVisible())
            ours.insert(xcb_window_t(patch->winId()));
    }
    // The windows of others in a stretch of the stack.
    const auto others = [&](std::vector<xcb_window_t>::const_iterator from,
                            std::vector<xcb_window_t>::const_iterator to) {
        std::vector<xcb_window_t> found;
        for (auto it = from; it < to; ++it) {
            if (!ours.count(*it) && !allowed.count(*it))
                found.push_back(*it);
        }
        return found;
    };

    // With a stack of cover, browser, dialog, panel, bottom first, the dialog is the lowest
    // allowed window. A browser that shows makes the cover move right below the dialog, and the
    // panel's rectangle is returned.
    const auto lowestAllowed = std::find_if(begin, end, [&](xcb_window_t w) { return allowed.count(w) > 0; });
    // Once the cover has moved, its neighbour in the list read earlier says nothing about the
    // present one, so the guard's cover is then restacked without looking.
    bool restacked = false;
    QList<QRect> showing;
    if (lowestAllowed == end) {
        // Patches above the cover are not counted, so they do not cause a restack on each call.
        if (!Showing(connection, others(coverAt + 1, end), screen).isEmpty()) {
            Restack(connection, coverId, std::nullopt);
            restacked = true;
        }
    } else {
        // Right below the lowest dialog, with nothing of others between.
        if (coverAt > lowestAllowed ||
            !Showing(connection, others(coverAt + 1, lowestAllowed), screen).isEmpty()) {
            Restack(connection, coverId, *lowestAllowed);
            restacked = true;
        }
        showing = Showing(connection, others(lowestAllowed + 1, end), screen);
    }
    // Nothing between the two that would show if the program's windows went; and the guard's cover never lies
    // over the program's dialogs.
    if (underCover != XCB_NONE && (restacked || coverAt == begin || *(coverAt - 1) != underCover))
        Restack(connection, underCover, coverId);
    return showing;
}
} // namespace Lock
#else
namespace Lock {
QList<QRect> KeepCoverInFront(QWidget*, const QList<QWidget*>&, const QList<QWidget*>&, quint32)
{
    return {};
}
} // namespace Lock
#endif
