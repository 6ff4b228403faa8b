/*
 * Runs the session lock protocol: requests arrive through the handler tables, which pass them to
 * the SessionLock stored as user data or as owner. Each Lock and LockSurface belongs to its
 * wl_resource and is freed in that resource's destroy handler, whether the client asked for it or
 * disconnected. A lock turns locked once every present output has a surface with a picture, so
 * surface commits and output changes lead back to lockIfComplete and then updateFocus. current_ is
 * the lock object in charge, while sessionLocked_ can outlive it, and the two together give the
 * state.
 */
#include "SessionLock.h"

#include "Server.h"

#include "ext-session-lock-v1-server-protocol.h"

#include <algorithm>
#include <wayland-server-core.h>

namespace {
constexpr int managerVersion = 1;
constexpr int lockVersion = 1;
} // namespace

// Exists for refused locks too, which never become current_. lockedSent goes from false to true
// once and is not reset, even by finishLocked, because it decides which destroy request the client
// may use.
struct SessionLock::Lock {
    SessionLock* owner = nullptr;
    wl_resource* resource = nullptr;
    bool lockedSent = false;
    std::vector<LockSurface*> surfaces;
};

// Role object hung on a wl_surface. The surface and the lock can each be destroyed before this
// object, so both pointers are set to null when that happens and must be checked before use.
struct SessionLock::LockSurface : SurfaceRole {
    struct Configure {
        uint32_t serial;
        int width;
        int height;
    };

    SessionLock* owner = nullptr;
    wl_resource* resource = nullptr;
    Surface* surface = nullptr;
    Output* output = nullptr;
    Lock* lock = nullptr;
    // Configures sent but not acked, oldest first. ack relies on this order when it erases
    // everything up to the match.
    std::vector<Configure> unacked;
    bool acked = false;
    // Size from the last acked configure; it is zero until acked is true, so acceptCommit tests
    // acked first.
    Configure current{};

    std::string outputField() const { return "output=" + std::to_string(output->id); }

    // Called before the Surface applies anything, so returning false leaves the earlier picture
    // and scale in place.
    bool acceptCommit(const SurfaceCommit& commit) override
    {
        Server& server = owner->server_;
        if (!acked) {
            postProtocolError(server, resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_COMMIT_BEFORE_FIRST_ACK,
                              "commit_before_first_ack",
                              "lock surface committed before its first ack_configure");
            return false;
        }
        // A commit without a new attach still reports the existing picture as its buffer, so this
        // catches a null attach or a surface that has had no picture yet.
        if (!commit.hasBuffer) {
            postProtocolError(server, resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_NULL_BUFFER, "null_buffer",
                              "lock surface committed without a buffer");
            return false;
        }
        // The configured size is logical and the buffer size is in pixels. With 1920x1080 acked,
        // scale 1 needs a 1920x1080 buffer and scale 2 needs 3840x2160. Changing only the scale
        // after a 1920x1080 commit fails here too, because the old picture is measured against the
        // new scale.
        if (commit.bufferWidth != current.width * commit.scale ||
            commit.bufferHeight != current.height * commit.scale) {
            postProtocolError(server, resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_DIMENSIONS_MISMATCH,
                              "dimensions_mismatch",
                              "buffer " + std::to_string(commit.bufferWidth) + 'x' +
                                  std::to_string(commit.bufferHeight) + " at scale " +
                                  std::to_string(commit.scale) + " does not match the configured " +
                                  std::to_string(current.width) + 'x' + std::to_string(current.height));
            return false;
        }
        return true;
    }

    // Runs after the new picture is in place, so the first buffer on the last uncovered output is
    // counted at once and completes the lock.
    void committed() override
    {
        const Picture& picture = surface->picture();
        owner->server_.log.write("commit " + outputField() + " buffer=" + std::to_string(picture.width) +
                                 'x' + std::to_string(picture.height));
        owner->lockSurfaceChanged();
    }

    void surfaceDestroyed() override
    {
        // Cleared before the recount so that lockSurfaceOn skips this entry. The entry itself
        // stays in the lock's list, so its output remains taken until the lock surface resource is
        // destroyed.
        surface = nullptr;
        owner->lockSurfaceChanged();
    }

    // With serials 3, 5 and 8 waiting, acking 5 makes its size current and leaves only 8; a later
    // ack of 3 or 5 is then an invalid_serial error.
    void ack(uint32_t serial)
    {
        const auto it = std::find_if(unacked.begin(), unacked.end(), [serial](const Configure& configure) {
            return configure.serial == serial;
        });
        if (it == unacked.end()) {
            postProtocolError(owner->server_, resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_INVALID_SERIAL,
                              "invalid_serial", "ack_configure of a serial not sent or already acked");
            return;
        }
        // Copied out before the erase below, which invalidates the iterator.
        current = *it;
        acked = true;
        // Acking a configure consumes it and every older one.
        unacked.erase(unacked.begin(), it + 1);
        owner->server_.log.write("ack " + outputField() + " serial=" + std::to_string(serial));
    }
};

namespace {
using Lock = SessionLock::Lock;
using LockSurface = SessionLock::LockSurface;

Lock* lockOf(wl_resource* resource)
{
    return static_cast<Lock*>(wl_resource_get_user_data(resource));
}

// The user data was stored as a LockSurface pointer, so it must be cast back to exactly that type
// and not to its SurfaceRole base.
LockSurface* lockSurfaceOf(wl_resource* resource)
{
    return static_cast<LockSurface*>(wl_resource_get_user_data(resource));
}

void lockSurfaceDestroy(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

void lockSurfaceAck(wl_client*, wl_resource* resource, uint32_t serial)
{
    lockSurfaceOf(resource)->ack(serial);
}

// Filled by position, so the handlers must stay in the order in which the protocol declares its
// requests. The other tables here work the same way.
const struct ext_session_lock_surface_v1_interface lockSurfaceImplementation = {lockSurfaceDestroy,
                                                                                lockSurfaceAck};

// Runs on an explicit destroy and on client disconnect, when the surface or the lock may already
// be gone. Clearing the role keeps the wl_surface from calling into the freed object later.
void lockSurfaceResourceDestroyed(wl_resource* resource)
{
    LockSurface* lockSurface = lockSurfaceOf(resource);
    if (lockSurface->surface)
        lockSurface->surface->role = nullptr;
    if (lockSurface->lock)
        std::erase(lockSurface->lock->surfaces, lockSurface);
    // Read before the delete, since the recount must come after it: by then neither the list nor
    // the surface leads to this object.
    SessionLock* owner = lockSurface->owner;
    delete lockSurface;
    owner->lockSurfaceChanged();
}

void lockDestroy(wl_client*, wl_resource* resource)
{
    lockOf(resource)->owner->destroyRequested(lockOf(resource));
}

void lockGetSurface(wl_client*, wl_resource* resource, uint32_t id, wl_resource* surface, wl_resource* output)
{
    lockOf(resource)->owner->lockSurfaceRequested(lockOf(resource), id, surface, output);
}

void lockUnlockAndDestroy(wl_client*, wl_resource* resource)
{
    lockOf(resource)->owner->unlockRequested(lockOf(resource));
}

const struct ext_session_lock_v1_interface lockImplementation = {lockDestroy, lockGetSurface,
                                                                 lockUnlockAndDestroy};

// The only place a Lock is released, reached from both destroy requests and from a client that
// disconnects.
void lockResourceDestroyed(wl_resource* resource)
{
    lockOf(resource)->owner->lockDestroyed(lockOf(resource));
}

void managerDestroy(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

void managerLock(wl_client*, wl_resource* resource, uint32_t id)
{
    static_cast<SessionLock*>(wl_resource_get_user_data(resource))->lockRequested(resource, id);
}

const struct ext_session_lock_manager_v1_interface managerImplementation = {managerDestroy, managerLock};

// data is the SessionLock given to wl_global_create. There is no destroy handler because the
// manager resource owns nothing, and locks made through it live on after it is destroyed.
void bindManager(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &ext_session_lock_manager_v1_interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &managerImplementation, data, nullptr);
}
} // namespace

// Needs server_.display to be set already. A false result means that the global could not be
// created.
bool SessionLock::init()
{
    global_ = wl_global_create(server_.display, &ext_session_lock_manager_v1_interface, managerVersion, this,
                               bindManager);
    return global_ != nullptr;
}

// A new lock that takes over an abandoned session reports Pending until it is complete, although
// sessionLocked() stays true all that time.
SessionLock::State SessionLock::state() const
{
    if (current_)
        return current_->lockedSent ? State::Locked : State::Pending;
    return sessionLocked_ ? State::Abandoned : State::None;
}

bool SessionLock::finishLocked()
{
    if (!current_ || !current_->lockedSent)
        return false;
    // Cleared while the lock object remains current, so that if the client now disconnects,
    // lockDestroyed logs the session as unblanked and not as abandoned. Having been sent locked,
    // the client must still end with unlock_and_destroy.
    sessionLocked_ = false;
    server_.log.write("finished-locked " + pidField(wl_resource_get_client(current_->resource)));
    ext_session_lock_v1_send_finished(current_->resource);
    return true;
}

// Null when there is no current lock, which includes an abandoned session.
wl_client* SessionLock::ownerClient() const
{
    return current_ ? wl_resource_get_client(current_->resource) : nullptr;
}

// At most one entry matches, because lockSurfaceRequested refuses a second surface for the same
// output. An entry whose wl_surface is gone counts as none.
SessionLock::LockSurface* SessionLock::lockSurfaceOn(const Output& output) const
{
    if (!current_)
        return nullptr;
    for (LockSurface* lockSurface : current_->surfaces)
        if (lockSurface->output == &output && lockSurface->surface)
            return lockSurface;
    return nullptr;
}

Surface* SessionLock::surfaceOn(const Output& output, bool withBuffer) const
{
    LockSurface* lockSurface = lockSurfaceOn(output);
    // lockSurfaceOn returns only entries with a live surface, so the picture can be read without
    // another check.
    if (!lockSurface || (withBuffer && lockSurface->surface->picture().empty()))
        return nullptr;
    return lockSurface->surface;
}

// Counts present outputs and not lock surfaces, so a surface left on an output that is no longer
// present adds nothing.
int SessionLock::outputsWithSurface() const
{
    const auto outputs = server_.outputs.present();
    return static_cast<int>(
        std::count_if(outputs.begin(), outputs.end(), [this](Output* o) { return surfaceOn(*o, false); }));
}

int SessionLock::outputsWithBuffer() const
{
    const auto outputs = server_.outputs.present();
    return static_cast<int>(
        std::count_if(outputs.begin(), outputs.end(), [this](Output* o) { return surfaceOn(*o, true); }));
}

// Creates the Lock before deciding whether to refuse it, because the client holds the new object
// either way and needs working handlers to destroy it.
void SessionLock::lockRequested(wl_resource* manager, uint32_t id)
{
    wl_client* client = wl_resource_get_client(manager);
    wl_resource* resource = wl_resource_create(client, &ext_session_lock_v1_interface, lockVersion, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* lock = new Lock;
    lock->owner = this;
    lock->resource = resource;
    wl_resource_set_implementation(resource, &lockImplementation, lock, lockResourceDestroyed);
    server_.log.write("lock " + pidField(client));

    // One lock at a time; an abandoned session is taken over unless relocking is switched off.
    const bool refused = current_ || (sessionLocked_ && !server_.options.relock);
    // Refusal leaves current_ untouched, so the refused lock can take surfaces but none of them
    // count towards completion or get focus.
    if (refused) {
        ext_session_lock_v1_send_finished(resource);
        server_.log.write("finished " + pidField(client));
        return;
    }
    current_ = lock;
    // In a takeover the session is still locked and the outputs were blanked before, so nothing is
    // logged a second time.
    if (!sessionLocked_)
        server_.log.write("blanked outputs=" + std::to_string(server_.outputs.present().size()));
    // With no outputs present, zero covered equals zero present and the lock is granted right
    // here.
    lockIfComplete();
}

// May be called after any change, since it does nothing without a pending lock. With two outputs
// and one buffer, 1 differs from 2 and the lock waits; if the bare output goes away, the next call
// finds 1 of 1 and locks.
void SessionLock::lockIfComplete()
{
    if (!current_ || current_->lockedSent)
        return;
    if (outputsWithBuffer() != static_cast<int>(server_.outputs.present().size()))
        return;
    // Both flags are set before updateFocus, which gives no surface the keyboard until lockedSent
    // is true. An output added later does not undo them.
    current_->lockedSent = true;
    sessionLocked_ = true;
    ext_session_lock_v1_send_locked(current_->resource);
    server_.log.write("locked " + pidField(wl_resource_get_client(current_->resource)));
    updateFocus();
}

// A pending or refused lock may be destroyed this way. One that was sent locked may not, because a
// plain destroy would leave it unclear whether the session should open.
void SessionLock::destroyRequested(Lock* lock)
{
    if (lock == current_ && lock->lockedSent) {
        postProtocolError(server_, lock->resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_DESTROY,
                          "invalid_destroy", "destroy of a lock that is locked: use unlock_and_destroy");
        return;
    }
    wl_resource_destroy(lock->resource);
}

void SessionLock::unlockRequested(Lock* lock)
{
    if (!lock->lockedSent) {
        postProtocolError(server_, lock->resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_UNLOCK, "invalid_unlock",
                          "unlock_and_destroy of a lock that was never locked");
        return;
    }
    // Must precede the destroy: wl_resource_destroy runs lockDestroyed at once, and that would log
    // the session as abandoned if the flag were still set.
    sessionLocked_ = false;
    server_.log.write("unlock " + pidField(wl_resource_get_client(lock->resource)));
    wl_resource_destroy(lock->resource);
}

// Destroying a refused lock only detaches its surfaces and frees it. Destroying the current one
// also decides the session's state: a pending lock that was taking over an abandoned session
// leaves it abandoned again.
void SessionLock::lockDestroyed(Lock* lock)
{
    // Lock surface resources can outlive the lock, and their destroy handler would otherwise erase
    // from a freed list.
    for (LockSurface* lockSurface : lock->surfaces)
        lockSurface->lock = nullptr;
    if (lock == current_) {
        // Cleared before updateFocus so that the keyboard focus is taken away from the lock's
        // surfaces.
        current_ = nullptr;
        // Gone without unlock_and_destroy while locked (its client died, or it broke a rule): stays locked.
        if (sessionLocked_)
            server_.log.write("abandoned " + pidField(wl_resource_get_client(lock->resource)));
        else
            server_.log.write("unblanked");
        updateFocus();
    }
    delete lock;
}

// Checks everything before creating the resource, so a failed request changes nothing. The errors
// go to the lock resource, since no lock surface exists yet.
void SessionLock::lockSurfaceRequested(Lock* lock, uint32_t id, wl_resource* surfaceResource,
                                       wl_resource* outputResource)
{
    Surface* surface = Surface::fromResource(surfaceResource);
    auto* output = static_cast<Output*>(wl_resource_get_user_data(outputResource));
    if (surface->role) {
        postProtocolError(server_, lock->resource, EXT_SESSION_LOCK_V1_ERROR_ROLE, "role",
                          "the surface already has a role");
        return;
    }
    if (surface->hasBufferAttachedOrCommitted()) {
        postProtocolError(server_, lock->resource, EXT_SESSION_LOCK_V1_ERROR_ALREADY_CONSTRUCTED,
                          "already_constructed", "the surface already has a buffer attached or committed");
        return;
    }
    const bool taken = std::any_of(lock->surfaces.begin(), lock->surfaces.end(),
                                   [output](const LockSurface* other) { return other->output == output; });
    if (taken) {
        postProtocolError(server_, lock->resource, EXT_SESSION_LOCK_V1_ERROR_DUPLICATE_OUTPUT,
                          "duplicate_output", "the output already has a lock surface");
        return;
    }
    wl_client* client = wl_resource_get_client(lock->resource);
    wl_resource* resource =
        wl_resource_create(client, &ext_session_lock_surface_v1_interface, lockVersion, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* lockSurface = new LockSurface;
    lockSurface->owner = this;
    lockSurface->resource = resource;
    lockSurface->surface = surface;
    lockSurface->output = output;
    lockSurface->lock = lock;
    wl_resource_set_implementation(resource, &lockSurfaceImplementation, lockSurface,
                                   lockSurfaceResourceDestroyed);
    // From here on the surface's commits pass through acceptCommit, so the first one must follow
    // an ack.
    surface->role = lockSurface;
    lock->surfaces.push_back(lockSurface);
    server_.log.write("lock-surface " + lockSurface->outputField());
    if (output->removed)
        return;
    // The counter is shared by all locks and surfaces, so serials start at 1 and rise across the
    // whole session. The size is logical; acceptCommit multiplies it by the buffer scale.
    const LockSurface::Configure configure{++lastSerial_, output->logicalWidth(), output->logicalHeight()};
    lockSurface->unacked.push_back(configure);
    ext_session_lock_surface_v1_send_configure(resource, configure.serial, configure.width, configure.height);
    server_.log.write("configure " + lockSurface->outputField() + ' ' + std::to_string(configure.width) +
                      'x' + std::to_string(configure.height) + " serial=" + std::to_string(configure.serial));
    // A surface for an output that had none (one added while locked) may be the one to get the keyboard.
    updateFocus();
}

// Completion is tested first because focus depends on its result.
void SessionLock::lockSurfaceChanged()
{
    lockIfComplete();
    updateFocus();
}

void SessionLock::outputsChanged()
{
    lockIfComplete();
    updateFocus();
}

// Keeps the id and not the pointer, so the choice holds no reference to an output that may go
// away. It is remembered even while nothing is locked and takes effect at the next lock.
void SessionLock::focusOutput(const Output& output)
{
    focusOutput_ = output.id;
    updateFocus();
}

// Works out the focus afresh each time: the chosen output's surface, else the first one found on a
// present output, else null. If output 2 is chosen but only output 1 has a surface, output 1 gets
// the keyboard, and it moves to 2 when a surface appears there. No buffer is needed for focus.
void SessionLock::updateFocus()
{
    Surface* target = nullptr;
    if (current_ && current_->lockedSent) {
        const Output* chosen = server_.outputs.find(focusOutput_);
        if (chosen)
            target = surfaceOn(*chosen, false);
        for (Output* output : server_.outputs.present())
            if (!target)
                target = surfaceOn(*output, false);
    }
    server_.seat.setKeyboardFocus(target);
}
