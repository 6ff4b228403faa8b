#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;

namespace Lock {
// One connection to the Wayland compositor that locks the session through it (ext-session-lock-v1): a lock
// surface on every output, also on outputs that come while locked, drawn from pixels the caller fills, and
// the seat's keyboard (with the keymap the compositor sends) and pointer. Until UnlockAndDestroy() the
// compositor keeps the session locked, every output blanked and all input withheld, also when this process
// dies: no fault of ours can open it. Plain libwayland-client and xkbcommon, no Qt, so it can lock before Qt
// has loaded.
//
// The listeners are called from Dispatch() only, and must not dispatch again: whoever reacts with a nested
// event loop queues the reaction.
class WaylandSessionLock {
public:
    enum class Opened {
        Ready,          // connected, and the compositor offers the lock
        NoDisplay,      // no Wayland display to connect to
        NoLockProtocol, // the compositor offers programs no session lock
        Incomplete,     // no shared memory, no compositor or no output
    };
    enum class State { Idle, Pending, Locked, Finished, Unlocked, Broken };

    struct Modifiers {
        bool shift = false;
        bool control = false;
        bool alt = false;
        bool meta = false;
    };
    struct Listeners {
        std::function<void()> locked;
        // The compositor will not lock (another locker holds the session), or has ended this lock: then the
        // session is open.
        std::function<void()> finished;
        // A lock surface has its size and wants (new) pixels.
        std::function<void(int output)> needsDrawing;
        std::function<void(std::uint32_t keysym, const std::string& text, bool pressed)> key;
        std::function<void(int output, double x, double y, std::uint32_t button, bool pressed)> button;
    };

    WaylandSessionLock();
    ~WaylandSessionLock();
    WaylandSessionLock(const WaylandSessionLock&) = delete;
    WaylandSessionLock& operator=(const WaylandSessionLock&) = delete;

    // Connects to $WAYLAND_DISPLAY and learns what the compositor offers.
    Opened Open();
    void SetListeners(Listeners listeners) { listeners_ = std::move(listeners); }
    const Listeners& CurrentListeners() const { return listeners_; }
    // Asks for the lock and makes a lock surface on every output.
    void Lock();
    // Only once the user has given the password and pressed Unlock: the one way the session opens again.
    void UnlockAndDestroy();

    // From now on keys are decoded with the compositor's keymap; until then it is only kept, since compiling
    // it would hold up the lock.
    void UseKeyboard();

    State CurrentState() const { return state_; }
    // Why the connection broke, for the user; empty while it holds.
    std::string Problem() const { return problem_; }
    Modifiers CurrentModifiers() const;
    // Key repeat as the compositor asks for it: characters a second (0: none) and the delay before the first.
    int RepeatRate() const { return repeatRate_; }
    int RepeatDelayMs() const { return repeatDelayMs_; }

    // The outputs with a lock surface that has its size, by the numbers the listeners give.
    std::vector<int> Outputs() const;
    // The pixels of a free buffer for the output (0xAARRGGBB, `stride` bytes a row), sized to the surface in
    // buffer pixels; null while both buffers are still with the compositor (needsDrawing follows their
    // release).
    std::uint32_t* BeginDrawing(int output, int* width, int* height, int* stride, int* scale);
    // Hands the buffer begun to the compositor.
    void Present(int output);

    // For the caller's event loop: the descriptor to watch, reading what arrived and running the listeners,
    // and sending what is queued. False once the connection is gone.
    int Descriptor() const;
    bool Dispatch();
    bool Flush();
    // Dispatches until `done` holds, the connection breaks or `timeoutMs` pass. False unless `done` holds.
    bool DispatchUntil(const std::function<bool()>& done, int timeoutMs);
    // Waits until the compositor has seen every request sent so far.
    bool Roundtrip();

    struct Globals;
    struct Output;
    struct Buffer;
    struct Seat;

private:
    friend struct Callbacks;
    void AddOutput(std::uint32_t name, std::uint32_t version);
    void RemoveOutput(std::uint32_t name);
    void MakeLockSurface(Output& output);
    Output* FindOutput(int number);
    void Break(const std::string& problem);

    wl_display* display_ = nullptr;
    std::unique_ptr<Globals> globals_;
    std::unique_ptr<Seat> seat_;
    std::vector<std::unique_ptr<Output>> outputs_;
    int nextOutputNumber_ = 0;
    State state_ = State::Idle;
    std::string problem_;
    Listeners listeners_;
    int repeatRate_ = 0;
    int repeatDelayMs_ = 0;
};
} // namespace Lock
