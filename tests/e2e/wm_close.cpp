// Does what a window manager does when the user clicks a window's close box: sends the window the
// WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol. Usage: wm_close WINDOW-ID (decimal or 0x hex).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The name is created on the server when it does not exist yet, so XCB_ATOM_NONE means that the
// round trip itself failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    // The reply is allocated by xcb and belongs to the caller, so the atom is copied out before
    // the free.
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: wm_close WINDOW-ID\n", stderr);
        return 2;
    }
    char* end = nullptr;
    // Base 0 reads 26 and 0x1a as the same id. Text left over, as in 12z, leaves end on the z, and
    // an empty argument gives 0; both are refused.
    const auto window = xcb_window_t(std::strtoul(argv[1], &end, 0));
    if (!end || *end || window == 0) {
        std::fprintf(stderr, "wm_close: not a window id: %s\n", argv[1]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("wm_close: cannot open the display\n", stderr);
        return 1;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The checked request is waited for, so the server has handled it before the connection
    // closes, and an id that names no window comes back as an error.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                             reinterpret_cast<const char*>(&message)));
    xcb_disconnect(connection);
    if (error) {
        std::fprintf(stderr, "wm_close: X error %d sending to window %s\n", int(error->error_code), argv[1]);
        std::free(error);
        return 1;
    }
    return 0;
}
