/*
 * Looks up the X11 connection Qt already holds and answers questions about the window tree with
 * blocking queries, one round trip each.
 */
#include "X11Connection.h"

#ifdef ORVANE_HAS_XCB
#include <QGuiApplication>

namespace X11 {
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

namespace {
XcbReply<xcb_query_tree_reply_t> QueryTree(xcb_connection_t* connection, xcb_window_t window)
{
    return XcbReply<xcb_query_tree_reply_t>(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
}
} // namespace

// Climbs parent by parent until the parent is the root. With window 30 inside frame 20 under root
// 1, the first reply names 20 and the second names 1, giving {20, 1}.
TopLevel TopLevelOf(xcb_connection_t* connection, xcb_window_t window)
{
    for (;;) {
        const auto tree = QueryTree(connection, window);
        if (!tree)
            return {window, XCB_WINDOW_NONE};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return {window, tree->root};
        window = tree->parent;
    }
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window)
{
    // The reply names the root directly, so no climb is needed.
    if (const auto tree = QueryTree(connection, window))
        return tree->root;
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}
} // namespace X11
#endif
