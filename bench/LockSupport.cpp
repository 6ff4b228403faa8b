/*
 * Stages a private copy of the program with a known password, then drives and observes it on an X
 * server through one xcb connection and xdotool. The watcher keeps no picture of the screen: each
 * question is asked of the server afresh, so answers can differ from one call to the next and
 * callers poll with WaitUntil. The unlock sequence builds on that, letting each step begin only
 * once the screen shows the previous one took effect. The memory functions stand apart: one turns
 * a process's smaps into a map by file name, and two turn such maps into report text.
 */
#include "LockSupport.h"

#include "BenchSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace Bench {
bool CopyProgram(const std::string& buildDir, const std::string& folder, std::string* error)
{
    // The lock guard beside them, where it was built: the X11 lock's grabs are its.
    std::vector<const char*> names{"orvane", "orvane-bar", "liborvane_crypto.so"};
    // The guard is optional: a build without it still yields a usable copy, whereas a missing file
    // among the other three fails the whole call.
    if (access((buildDir + "/orvane-lock-guard").c_str(), X_OK) == 0)
        names.push_back("orvane-lock-guard");
    // Stops at the first file that fails, leaving the ones already copied in the folder. Inserting
    // a stream buffer that yields no characters sets the fail bit, so an empty source file counts
    // as a failure too.
    for (const char* name : names) {
        std::ifstream from(buildDir + '/' + name, std::ios::binary);
        std::ofstream to(folder + '/' + name, std::ios::binary);
        if (!from || !to || !(to << from.rdbuf())) {
            *error = std::string("cannot copy ") + buildDir + '/' + name;
            return false;
        }
    }
    // A file made by ofstream has no execute permission, so the programs get it here; the library
    // needs none. The result is ignored because the guard may not have been copied.
    for (const char* program : {"/orvane", "/orvane-bar", "/orvane-lock-guard"})
        chmod((folder + program).c_str(), 0755);
    std::ofstream installation(folder + "/orvane-installation.ini");
    installation << "[Installation]\nInitialPassword=" << LockPassword << '\n';
    if (!installation) {
        *error = "cannot write the installation file";
        return false;
    }
    return true;
}

std::vector<std::string> XEnvironment(const std::string& display)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // A prefix test. The "=" in each name keeps it exact: "DISPLAY=" matches "DISPLAY=:0" but
        // not a variable whose name merely begins with DISPLAY.
        const auto replaced = [&text](const char* name) { return text.rfind(name, 0) == 0; };
        if (!replaced("DISPLAY=") && !replaced("WAYLAND_DISPLAY=") && !replaced("QT_QPA_PLATFORM="))
            environment.push_back(text);
    }
    // Added after the inherited entries were dropped, so each of these names occurs once and no
    // reader can pick up the old value.
    environment.push_back("DISPLAY=" + display);
    environment.push_back("QT_QPA_PLATFORM=xcb");
    return environment;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs)
{
    // Widened before multiplying: 10'000 ms is 10,000,000,000 ns, more than a 32-bit int holds.
    const std::int64_t end = NowNs() + std::int64_t(timeoutMs) * 1'000'000;
    for (;;) {
        // The predicate is asked before the clock, so it runs at least once even with a timeout of
        // 0, and once more after the last sleep. The wait can therefore overrun by an interval and
        // the predicate's own time.
        if (done())
            return true;
        if (NowNs() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

ScreenWatch::ScreenWatch(const std::string& display)
{
    // xcb_connect returns an object even on failure, with the error recorded in it. The
    // constructor then leaves root, size and atoms at their defaults, so ask Ok() before using the
    // watcher.
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
    netWmName_ = Atom("_NET_WM_NAME");
    windowType_ = Atom("_NET_WM_WINDOW_TYPE");
    normalType_ = Atom("_NET_WM_WINDOW_TYPE_NORMAL");
    protocols_ = Atom("WM_PROTOCOLS");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    pid_ = Atom("_NET_WM_PID");
}

ScreenWatch::~ScreenWatch()
{
    // Also right after a failed connection, whose object still has to be released.
    xcb_disconnect(connection_);
}

bool ScreenWatch::Ok() const
{
    return !xcb_connection_has_error(connection_);
}

// Keeps the server's order, which for a query of the tree is bottom to top in the stack;
// CoveringWindow relies on it.
std::vector<xcb_window_t> ScreenWatch::ViewableChildren()
{
    std::vector<xcb_window_t> viewable;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree)
        return viewable;
    // Points into the reply, so the tree may be freed only after the last use of children.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    // All the questions go out before the first answer is read: one round trip for the lot.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(connection_, children[i]));
    for (int i = 0; i < count; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, cookies[size_t(i)], nullptr);
        // A window destroyed since the tree was read has no attributes to give; its null reply
        // just leaves it out.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            viewable.push_back(children[i]);
        std::free(attributes);
    }
    std::free(tree);
    return viewable;
}

xcb_window_t ScreenWatch::CoveringWindow()
{
    const std::vector<xcb_window_t> viewable = ViewableChildren();
    std::vector<xcb_get_geometry_cookie_t> cookies;
    for (const xcb_window_t window : viewable)
        cookies.push_back(xcb_get_geometry(connection_, window));
    xcb_window_t covering = XCB_WINDOW_NONE;
    // No early exit: a later match is higher in the stack, so the topmost covering window wins.
    for (size_t i = 0; i < viewable.size(); ++i) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, cookies[i], nullptr);
        if (geometry) {
            // X reports width and height without the border, while x and y are the border's outer
            // corner. On a 1280-wide root, a window at x -1 with width 1280 and border 1 reaches
            // -1 + 1280 + 2 = 1281 and covers it.
            const int border = 2 * geometry->border_width;
            if (geometry->x <= 0 && geometry->y <= 0 && geometry->x + geometry->width + border >= width_ &&
                geometry->y + geometry->height + border >= height_)
                covering = viewable[i];
        }
        std::free(geometry);
    }
    return covering;
}

xcb_window_t ScreenWatch::ProgramCoveringWindow()
{
    // Only the topmost covering window is tested for a process id. If that one names none, the
    // answer is none, even with a program's window below it.
    const xcb_window_t covering = CoveringWindow();
    return covering != XCB_WINDOW_NONE && !Property(covering, pid_).empty() ? covering
                                                                            : xcb_window_t(XCB_WINDOW_NONE);
}

bool ScreenWatch::KeyboardTaken()
{
    const xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Sent before the grab's reply is read, so the two travel together. If the grab was refused
    // this changes nothing, as a client can release only its own grab.
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(connection_, cookie, nullptr);
    // No reply counts as taken, so a lost connection is not mistaken for a free keyboard.
    const bool taken = !reply || reply->status != XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return taken;
}

xcb_window_t ScreenWatch::Viewable(const std::string& title, bool normalOnly)
{
    // The title must match byte for byte; of several matches the lowest in the stack is returned.
    for (const xcb_window_t window : ViewableChildren()) {
        if (Property(window, netWmName_) != title)
            continue;
        if (normalOnly) {
            // The preferred type, the first of the list: Qt lists "normal" after a splash's own type.
            const std::string types = Property(window, windowType_);
            xcb_atom_t preferred = XCB_ATOM_NONE;
            // The list is raw bytes, four to an atom, hence the copy. A window without the
            // property gives an empty string, stays at XCB_ATOM_NONE and is passed over.
            if (types.size() >= sizeof preferred)
                std::memcpy(&preferred, types.data(), sizeof preferred);
            if (preferred != normalType_)
                continue;
        }
        return window;
    }
    return XCB_WINDOW_NONE;
}

xcb_window_t ScreenWatch::Focus()
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

ScreenWatch::Rect ScreenWatch::Place(xcb_window_t window)
{
    Rect place;
    // Coordinates are relative to the parent, so they are screen positions only for children of
    // the root. A window that has gone leaves the rectangle at zero, which Unlock recognises by
    // its width.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (geometry)
        place = Rect{geometry->x, geometry->y, geometry->width, geometry->height};
    std::free(geometry);
    return place;
}

void ScreenWatch::Close(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = deleteWindow_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window. Nothing here waits for that client to act on it.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // No reply is read that would push the request out, so it could otherwise stay in the output
    // buffer.
    xcb_flush(connection_);
}

xcb_atom_t ScreenWatch::Atom(const char* name)
{
    // The 0 asks the server to create a name it does not know yet, so XCB_ATOM_NONE means the
    // request itself failed.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string ScreenWatch::Property(xcb_window_t window, xcb_atom_t property)
{
    // The length is in 4-byte units: at most 1024 bytes are read, and a longer value comes back
    // cut. A missing property and a vanished window both give an empty string.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    std::string value;
    if (reply)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

namespace {
bool Click(const std::vector<std::string>& environment, xcb_window_t window, int x, int y)
{
    // With --window the position counts from that window's corner. Success means xdotool ran, not
    // that the click hit anything, so callers wait for the effect.
    return RunToEnd(environment, {"xdotool", "mousemove", "--window", std::to_string(window),
                                  std::to_string(x), std::to_string(y), "click", "1"});
}
} // namespace

namespace {
// How long a person waits after Enter before trying OK instead.
constexpr int EnterPatienceMs = 5000;
} // namespace

bool Unlock(ScreenWatch& watch, const std::vector<std::string>& environment, std::string* error)
{
    // "Unlock" on the lock's full-screen window.
    constexpr int UnlockX = 284;
    constexpr int UnlockY = 516;
    xcb_window_t cover = XCB_WINDOW_NONE;
    // The lock guard's cover comes first; the lock window with its buttons a moment later.
    if (!WaitUntil([&] { return (cover = watch.ProgramCoveringWindow()) != XCB_WINDOW_NONE; }, 10'000)) {
        *error = "no lock window to unlock";
        return false;
    }
    xcb_window_t dialog = XCB_WINDOW_NONE;
    if (!Click(environment, cover, UnlockX, UnlockY) ||
        !WaitUntil([&] { return (dialog = watch.Viewable("Password")) != XCB_WINDOW_NONE; }, 10'000)) {
        *error = "Unlock opened no password dialog";
        return false;
    }
    // xdotool types into whatever holds the focus, so typing before the dialog has it would send
    // the password elsewhere.
    if (!WaitUntil([&] { return watch.Focus() == dialog; }, 10'000)) {
        *error = "the password dialog does not have the keyboard";
        return false;
    }
    if (!RunToEnd(environment, {"xdotool", "type", "--delay", "30", LockPassword})) {
        *error = "xdotool could not type the password";
        return false;
    }
    // Tells only that no such dialog is viewable; whether the lock is still there is checked
    // separately below.
    const auto dialogGone = [&] { return watch.Viewable("Password") == XCB_WINDOW_NONE; };
    if (!RunToEnd(environment, {"xdotool", "key", "Return"})) {
        *error = "xdotool could not press Enter";
        return false;
    }
    if (!WaitUntil(dialogGone, EnterPatienceMs)) {
        // Enter went astray: OK, clicked where it lies (at 70,81 of the dialog's 250x103, at any scale). A
        // click that comes as the dialog goes lands on the lock's bare picture, clear of its buttons.
        const ScreenWatch::Rect place = watch.Place(dialog);
        // Multiplied before dividing, since 70 / 250 is 0 in integers. A 500x206 dialog at 100,200
        // gives 100 + 140 = 240 and 200 + 162 = 362.
        const int okX = place.x + place.width * 70 / 250;
        const int okY = place.y + place.height * 81 / 103;
        if (place.width > 0)
            RunToEnd(environment,
                     {"xdotool", "mousemove", std::to_string(okX), std::to_string(okY), "click", "1"});
        // The click's own result was ignored; this wait decides, and also covers a dialog that
        // went before its place could be read.
        if (!WaitUntil(dialogGone, 10'000)) {
            *error = "the password was not accepted (Enter and a click on OK)";
            return false;
        }
    }
    // Compares the window itself, so a different window now covering the screen fails here as
    // well.
    if (watch.CoveringWindow() != cover) {
        *error = "the lock was already gone before the second Unlock";
        return false;
    }
    // Both conditions are needed, as the window can go before the grab is released. The keyboard
    // is probed only once the screen is uncovered.
    if (!Click(environment, cover, UnlockX, UnlockY) ||
        !WaitUntil([&] { return watch.CoveringWindow() == XCB_WINDOW_NONE && !watch.KeyboardTaken(); },
                   10'000)) {
        *error = "the second Unlock left the lock up";
        return false;
    }
    return true;
}

std::map<std::string, long> MemoryMap(pid_t pid)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    std::string name;
    std::map<std::string, long> resident;
    // A header sets the current name, and the "Rss:" line after it is added to that name. Mappings
    // that share a file name are summed, and an unreadable file gives an empty map.
    while (std::getline(smaps, line)) {
        // A mapping's header: "start-end perms offset dev inode [name]".
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            std::istringstream fields(line);
            std::string skip;
            fields >> skip >> skip >> skip >> skip >> skip;
            // Needed for mappings without a name: getline then finds the stream at its end and
            // leaves the string untouched, which would keep the previous mapping's name.
            name.clear();
            std::getline(fields >> std::ws, name);
            // "/usr/lib/libc.so.6" becomes "libc.so.6". Without a slash rfind gives npos, npos + 1
            // wraps to 0, and "[heap]" stays whole.
            name = name.empty() ? "anonymous" : name.substr(name.rfind('/') + 1);
            // Records a file even when none of its pages are resident, which lets DescribeMemory
            // tell mapped from not mapped. An existing total is kept.
            resident.try_emplace(name, 0);
            continue;
        }
        if (line.rfind("Rss:", 0) == 0)
            resident[name] += std::stol(line.substr(4));
    }
    return resident;
}

std::string DescribeMemory(const std::map<std::string, long>& resident)
{
    long anonymous = 0;
    long files = 0;
    std::vector<std::pair<long, std::string>> largest;
    for (const auto& [name, kib] : resident) {
        // Bracketed kernel names such as "[heap]" and "[stack]" are counted with the anonymous
        // memory.
        const bool file = name != "anonymous" && name[0] != '[';
        (file ? files : anonymous) += kib;
        if (file)
            largest.emplace_back(kib, name);
    }
    // Sorting through reverse iterators puts the largest first; equal sizes fall back to the name.
    std::sort(largest.rbegin(), largest.rend());
    char text[256];
    std::snprintf(text, sizeof text,
                  "heap and anonymous %.1f MiB, files %.1f MiB (largest:", double(anonymous) / 1024,
                  double(files) / 1024);
    std::string result = text;
    for (size_t i = 0; i < std::min<size_t>(4, largest.size()); ++i) {
        std::snprintf(text, sizeof text, " %s %.1f", largest[i].second.c_str(),
                      double(largest[i].first) / 1024);
        result += text;
    }
    // Looks at names, not sizes, and only at their beginning, so "liborvane_crypto.so" does not
    // count.
    const bool crypto = std::any_of(resident.begin(), resident.end(),
                                    [](const auto& entry) { return entry.first.find("libcrypto") == 0; });
    return result + (crypto ? "), libcrypto mapped" : "), libcrypto not mapped");
}

std::string DescribeGrowth(const std::map<std::string, long>& before,
                           const std::map<std::string, long>& after)
{
    std::vector<std::pair<long, std::string>> grown;
    // Walks the later reading only, so a mapping that has disappeared is not listed. One that
    // shrank has a negative growth, sorts last and shows only if fewer than six others rank above
    // it.
    for (const auto& [name, kib] : after) {
        const auto old = before.find(name);
        const long growth = kib - (old == before.end() ? 0 : old->second);
        if (growth != 0)
            grown.emplace_back(growth, old == before.end() ? name + " (new)" : name);
    }
    std::sort(grown.rbegin(), grown.rend());
    std::string result;
    char text[256];
    for (size_t i = 0; i < std::min<size_t>(6, grown.size()); ++i) {
        // The sign is always printed: 1536 KiB more reads "+1.5".
        std::snprintf(text, sizeof text, "%s%s %+.1f", i ? ", " : "", grown[i].second.c_str(),
                      double(grown[i].first) / 1024);
        result += text;
    }
    return result + " MiB";
}
} // namespace Bench
