#pragma once

#ifdef ORVANE_HAS_XCB
#include <xcb/xcb.h>

namespace Lock::X11Display {
// The program's connection to the X server, or null on any other platform (Wayland, offscreen).
xcb_connection_t* Connection();
// The root window of the screen a window of the program is on.
xcb_window_t RootOf(xcb_window_t window);
} // namespace Lock::X11Display
#endif
