#pragma once

#include <QtGlobal>

class QWidget;

namespace Lock {
// Keeps every key press and mouse click of the display for this program, so that nothing behind the lock (the
// window manager's key bindings, panels, other programs) can be reached. Events meant for the program's own
// windows still reach them.
class InputGrab {
public:
    enum class Result {
        Held,          // the keyboard and the pointer are ours
        KeyboardTaken, // another program holds the keyboard
        PointerTaken,  // another program holds the pointer
        NotSupported,  // the display has no global grabs (Wayland, no display): a privacy screen only
    };

    virtual ~InputGrab() = default;
    // Takes both on the screen the window is on, or neither. Taking what is held already keeps it.
    virtual Result Take(QWidget* window) = 0;
    virtual void Release() = 0;
    // A window that holds the lock with the program's own (the lock guard's cover), to be kept right below
    // the lock window; 0 for none.
    virtual quint32 CoverBelow() const { return 0; }
    // The window the input is for from now on, once the lock window is built after the input was taken on
    // another window of the program's.
    virtual void Follow(QWidget* window) { Q_UNUSED(window); }
    // Makes ready what the next Take() needs, ahead of it, so that the lock comes sooner; nothing is held.
    virtual void Prepare() {}
};

// Prepares the current grab after delayMs, unless a lock is held by then.
void PrepareInputSoon(int delayMs);
// How long after the bar is up, and after each unlock, the grab is prepared: out of the way of the start and
// of the desktop's coming back.
inline int PrepareAfterStartMs = 3000;
inline int PrepareAfterUnlockMs = 1000;

// The grab the lock uses: DefaultInputGrab(), unless a test has put another in its place.
InputGrab& CurrentInputGrab();
// The X11 lock's grab held by the lock guard, with OwnInputGrab() where no guard can be had
// (GuardedInputGrab.h).
InputGrab& DefaultInputGrab();
// The program's own X11 grab, which ends with the program.
InputGrab& OwnInputGrab();

// Puts a grab in place for one scope (tests), and the previous one back when it ends.
class ScopedInputGrab {
public:
    explicit ScopedInputGrab(InputGrab& grab);
    ~ScopedInputGrab();
    ScopedInputGrab(const ScopedInputGrab&) = delete;
    ScopedInputGrab& operator=(const ScopedInputGrab&) = delete;

private:
    InputGrab* previous_;
};

// Takes the grab, trying again for up to patienceMs while another program holds it (a menu open elsewhere
// lets go within moments).
InputGrab::Result TakeInputPatiently(InputGrab& grab, QWidget* window, int patienceMs);
} // namespace Lock
