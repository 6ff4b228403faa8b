#pragma once

// What the lock benchmarks share: a copy of the program to run, processes started with a given environment, a
// watcher of the X server that tells whether the screen is covered and the keyboard held (polled the same way
// for every locker measured), and the ordinary unlock through the password dialog.

#include <xcb/xcb.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Bench {
// The password the copy's installation file gives.
inline constexpr const char* LockPassword = "bench";

// Copies the program, its password module and its lock guard from buildDir into folder, beside an
// installation file giving LockPassword. Copies, so that a rebuild while the benchmark runs does not change
// what it measures.
bool CopyProgram(const std::string& buildDir, const std::string& folder, std::string* error);

// This process's environment without the display settings, with DISPLAY=display and the xcb platform.
std::vector<std::string> XEnvironment(const std::string& display);

// Polls the predicate every intervalMs until it holds or timeoutMs have passed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs = 20);

class ScreenWatch {
public:
    explicit ScreenWatch(const std::string& display);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool Ok() const;

    // A mapped, viewable top-level window covering the whole root, or none.
    xcb_window_t CoveringWindow();
    // The covering window of a program that names its process (a Qt window, such as the lock window), not
    // the lock guard's cover below it; none until it is up.
    xcb_window_t ProgramCoveringWindow();
    // Whether some client holds the keyboard: a grab of our own is tried and let go in the same batch of
    // requests, so a locker that grabs at that moment meets it for no longer than the server takes to serve
    // the two.
    bool KeyboardTaken();
    // Covered and held, as the time-to-lock benchmark counts it.
    bool Locked() { return CoveringWindow() != XCB_WINDOW_NONE && KeyboardTaken(); }

    // A viewable top-level window titled title (and of the normal type, when normalOnly), or none.
    xcb_window_t Viewable(const std::string& title, bool normalOnly = false);
    xcb_window_t Focus();
    // A top-level window's place on the screen, or an empty rectangle.
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    Rect Place(xcb_window_t window);
    // Asks the window to close, as a window manager's close box does.
    void Close(xcb_window_t window);

private:
    xcb_atom_t Atom(const char* name);
    std::string Property(xcb_window_t window, xcb_atom_t property);
    std::vector<xcb_window_t> ViewableChildren();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    int width_ = 0;
    int height_ = 0;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    xcb_atom_t windowType_ = XCB_ATOM_NONE;
    xcb_atom_t normalType_ = XCB_ATOM_NONE;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
    xcb_atom_t pid_ = XCB_ATOM_NONE;
};

// The lock's own way back, as a person takes it: "Unlock", the password typed into the "Password" dialog, one
// Enter (and a click on OK should the dialog still be up after a while), "Unlock" again; then waits until the
// screen is uncovered and the keyboard free. No key is pressed twice: a second Enter pressed as the dialog
// goes reaches the lock's focused "Unlock" and unlocks early. False, with *error saying where it stopped,
// when a step did not come or the lock was gone before the second "Unlock".
bool Unlock(ScreenWatch& watch, const std::vector<std::string>& environment, std::string* error);

// Kibibytes resident per mapped file of a process, from /proc/PID/smaps, by file name; anonymous mappings
// under "anonymous", the heap and stack under their kernel names ("[heap]").
std::map<std::string, long> MemoryMap(pid_t pid);
// One line for a report: heap and anonymous against files, the largest files, whether libcrypto is mapped.
std::string DescribeMemory(const std::map<std::string, long>& resident);
// The mappings that grew most from one reading to the other.
std::string DescribeGrowth(const std::map<std::string, long>& before,
                           const std::map<std::string, long>& after);
} // namespace Bench
