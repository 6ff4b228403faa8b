#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct Server;
struct Output;
struct wl_client;
struct wl_global;
struct wl_resource;
class Surface;

// ext_session_lock_manager_v1 and the rules of the session lock. At most one lock object is the current one
// (pending or locked); the session counts as locked from its `locked` event until unlock_and_destroy. A
// session whose lock client died while locked stays locked ("abandoned") until a new lock takes it over.
class SessionLock {
public:
    enum class State { None, Pending, Locked, Abandoned };

    explicit SessionLock(Server& server) : server_(server) {}
    bool init();
    // The compositor's own secure unlock: the locked lock gets `finished` and the session opens. False when
    // no lock is locked.
    bool finishLocked();

    State state() const;
    bool sessionLocked() const { return sessionLocked_; }
    wl_client* ownerClient() const;
    int outputsWithSurface() const;
    int outputsWithBuffer() const;
    // The current lock's surface on output, or null; with a committed picture only if withBuffer.
    Surface* surfaceOn(const Output& output, bool withBuffer) const;

    // An output came or went: a pending lock may now be complete, focus may move.
    void outputsChanged();
    // The output whose lock surface gets the keyboard, as a click on it gives it.
    void focusOutput(const Output& output);

    struct Lock;
    struct LockSurface;
    // Protocol glue.
    void lockRequested(wl_resource* manager, uint32_t id);
    void lockDestroyed(Lock* lock);
    void destroyRequested(Lock* lock);
    void unlockRequested(Lock* lock);
    void lockSurfaceRequested(Lock* lock, uint32_t id, wl_resource* surface, wl_resource* output);
    void lockSurfaceChanged();

private:
    void lockIfComplete();
    void updateFocus();
    LockSurface* lockSurfaceOn(const Output& output) const;

    Server& server_;
    wl_global* global_ = nullptr;
    Lock* current_ = nullptr;
    bool sessionLocked_ = false;
    uint32_t lastSerial_ = 0;
    uint32_t focusOutput_ = 0;
};
