#pragma once

#ifdef ORVANE_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Qt's own connection to the X server, and what the desktop services and the lock ask of it alike.
namespace X11 {
// Null where the program does not run on X11 (Wayland, offscreen).
xcb_connection_t* Connection();

// A reply or error xcb hands over; the caller owns it and xcb asks for free().
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeReply>;

// The child of the root that holds a window: its window manager's frame, or the window itself when it is not
// framed.
struct TopLevel {
    xcb_window_t window;
    // XCB_WINDOW_NONE when the window tree could not be read; `window` is then as far up as the walk got.
    xcb_window_t root;
};
TopLevel TopLevelOf(xcb_connection_t* connection, xcb_window_t window);

// The root window of the screen a window is on; the first screen's when the window tree cannot be read.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window);
} // namespace X11
#endif
