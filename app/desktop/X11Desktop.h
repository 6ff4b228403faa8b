#pragma once

#ifdef ORVANE_HAS_XCB
#include <xcb/xcb.h>

#include <vector>

// The desktop-wide X11 requests of the lock's triggers, on Qt's own connection.
namespace X11Desktop {
// Null where the program does not run on X11, and under Wayland, where a program on XWayland neither sees the
// desktop's idle time nor gets keys meant for other windows.
xcb_connection_t* Connection();
// The root window of every X screen.
std::vector<xcb_window_t> Roots(xcb_connection_t* connection);
} // namespace X11Desktop
#endif
