// A stand-in for another program that keeps the keyboard, and a probe whether anyone holds it.
//   x_grab probe: prints "keyboard free" or "keyboard taken", then "pointer free" or "pointer taken"; keeps
//                 nothing.
//   x_grab hold:  takes the keyboard, prints "held" and keeps it until it is ended.
//   x_grab pointer: takes the pointer alone, prints "held" and keeps it until it is ended.
//   x_grab key:   grabs Mod4+l (Super+L) on the root window, as a desktop's own shortcut would, prints "held"
//                 and keeps it until it is ended.
//   x_grab sample SECONDS: tries to take the keyboard and the pointer every 5 ms for that long, letting go at
//                 once of what it got, and prints "TRIES tries, K took the keyboard, P took the pointer".
//   x_grab shot WINDOW FILE: prints "waiting", waits (10 s at most) until the window is gone, then at once
//                 writes the whole screen to FILE as a binary PPM and prints "shot".
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
// As often as a program lying in wait for the keyboard might try.
constexpr std::chrono::milliseconds SamplePause(5);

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

// The first keycode whose unshifted keysym is the given one, or 0.
xcb_keycode_t KeycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int per = mapping->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int i = 0; per > 0 && i < count && !found; ++i)
        if (syms[i * per] == keysym)
            found = xcb_keycode_t(setup->min_keycode + i);
    std::free(mapping);
    return found;
}

// Whether the keyboard or the pointer could be had at any moment during the time.
int Sample(xcb_connection_t* connection, xcb_window_t root, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long tries = 0, keyboard = 0, pointer = 0;
    while (std::chrono::steady_clock::now() < end) {
        ++tries;
        if (GrabKeyboard(connection, root)) {
            ++keyboard;
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        }
        if (GrabPointer(connection, root)) {
            ++pointer;
            xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        }
        xcb_flush(connection);
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "x_grab: the display went away\n");
            return 2;
        }
        std::this_thread::sleep_for(SamplePause);
    }
    std::printf("%ld tries, %ld took the keyboard, %ld took the pointer\n", tries, keyboard, pointer);
    return 0;
}

// The moment a window is destroyed (its program died), what the screen shows, before anything new is drawn.
int ShotAfter(xcb_connection_t* connection, const xcb_screen_t* screen, xcb_window_t window, const char* file)
{
    constexpr auto Pause = std::chrono::milliseconds(1);
    constexpr int MostPauses = 10'000;
    std::printf("waiting\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                                  &error));
        const bool gone = error != nullptr;
        std::free(error);
        if (gone)
            break;
        if (i == MostPauses) {
            std::fprintf(stderr, "x_grab: the window stayed\n");
            return 1;
        }
        std::this_thread::sleep_for(Pause);
    }
    const uint16_t width = screen->width_in_pixels, height = screen->height_in_pixels;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, width, height, ~0u),
        nullptr);
    constexpr int BytesPerPixel = 4;
    if (!image || xcb_get_image_data_length(image) < width * height * BytesPerPixel ||
        screen->root_depth < 24) {
        std::fprintf(stderr, "x_grab: the screen could not be read as 32-bit pixels\n");
        std::free(image);
        return 1;
    }
    // Blue, green, red and a spare byte a pixel, as a 24-bit TrueColor screen keeps them.
    const uint8_t* pixels = xcb_get_image_data(image);
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (long i = 0; i < long(width) * height; ++i) {
        const uint8_t* pixel = pixels + i * BytesPerPixel;
        const char rgb[] = {char(pixel[2]), char(pixel[1]), char(pixel[0])};
        out.write(rgb, sizeof rgb);
    }
    std::free(image);
    if (!out) {
        std::fprintf(stderr, "x_grab: cannot write %s\n", file);
        return 1;
    }
    std::printf("shot\n");
    return 0;
}

bool GrabSuperL(xcb_connection_t* connection, xcb_window_t root)
{
    constexpr xcb_keysym_t lowerL = 0x6c;
    const xcb_keycode_t keycode = KeycodeOf(connection, lowerL);
    if (!keycode)
        return false;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, XCB_MOD_MASK_4, keycode,
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool held = !error;
    std::free(error);
    return held;
}
} // namespace

int main(int argc, char** argv)
{
    const bool sampling = argc == 3 && std::strcmp(argv[1], "sample") == 0 && std::atoi(argv[2]) > 0;
    const bool shooting = argc == 4 && std::strcmp(argv[1], "shot") == 0;
    if (!sampling && !shooting &&
        (argc != 2 || (std::strcmp(argv[1], "probe") != 0 && std::strcmp(argv[1], "hold") != 0 &&
                       std::strcmp(argv[1], "pointer") != 0 && std::strcmp(argv[1], "key") != 0))) {
        std::fprintf(stderr, "usage: x_grab probe|hold|pointer|key|sample SECONDS|shot WINDOW FILE\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x_grab: no X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    if (shooting)
        return ShotAfter(connection, screen, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), argv[3]);
    if (sampling)
        return Sample(connection, root, std::atoi(argv[2]));
    if (std::strcmp(argv[1], "probe") == 0) {
        std::printf("keyboard %s\n", GrabKeyboard(connection, root) ? "free" : "taken");
        std::printf("pointer %s\n", GrabPointer(connection, root) ? "free" : "taken");
        xcb_disconnect(connection); // lets go of whatever it took
        return 0;
    }
    if (std::strcmp(argv[1], "pointer") == 0) {
        if (!GrabPointer(connection, root)) {
            std::fprintf(stderr, "x_grab: the pointer is held already\n");
            return 1;
        }
    } else if (std::strcmp(argv[1], "key") == 0) {
        if (!GrabSuperL(connection, root)) {
            std::fprintf(stderr, "x_grab: Super+L could not be grabbed\n");
            return 1;
        }
    } else if (!GrabKeyboard(connection, root)) {
        std::fprintf(stderr, "x_grab: the keyboard is held already\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    pause(); // until a signal ends it
    return 0;
}
