/*
 * Withholds Qt's X11 connection whenever WAYLAND_DISPLAY is set and not empty, and lists the
 * screens' roots from the connection's setup data, without asking the server.
 */
#include "X11Desktop.h"

#ifdef ORVANE_HAS_XCB
#include "X11Connection.h"

#include <QtGlobal>

namespace X11Desktop {
xcb_connection_t* Connection()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    return X11::Connection();
}

std::vector<xcb_window_t> Roots(xcb_connection_t* connection)
{
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}
} // namespace X11Desktop
#endif
