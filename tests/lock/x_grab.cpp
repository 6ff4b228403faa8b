// A stand-in for another program that keeps the keyboard, and a probe whether anyone holds it.
//   x_grab probe: prints "keyboard free" or "keyboard taken", then "pointer free" or "pointer taken"; keeps
//                 nothing.
//   x_grab hold:  takes the keyboard, prints "held" and keeps it until it is ended.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
bool GrabKeyboard(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return held;
}

bool GrabPointer(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return held;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "probe") != 0 && std::strcmp(argv[1], "hold") != 0)) {
        std::fprintf(stderr, "usage: x_grab probe|hold\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x_grab: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (std::strcmp(argv[1], "probe") == 0) {
        std::printf("keyboard %s\n", GrabKeyboard(connection, root) ? "free" : "taken");
        std::printf("pointer %s\n", GrabPointer(connection, root) ? "free" : "taken");
        xcb_disconnect(connection); // lets go of whatever it took
        return 0;
    }
    if (!GrabKeyboard(connection, root)) {
        std::fprintf(stderr, "x_grab: the keyboard is held already\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    pause(); // until a signal ends it
    return 0;
}
