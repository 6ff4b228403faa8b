/*
 * Gives access to the X connection Qt holds and finds a window's root; RootOf() needs Connection()
 * to be non-null.
 */
#include "X11Display.h"

#ifdef ORVANE_HAS_XCB
#include <QGuiApplication>

#include <cstdlib>

namespace Lock::X11Display {
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_window_t window)
{
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), window), nullptr);
    // Where the query fails, as for a window already destroyed, the first screen's root is taken.
    const xcb_window_t root =
        tree ? tree->root : xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
    std::free(tree);
    return root;
}
} // namespace Lock::X11Display
#endif
