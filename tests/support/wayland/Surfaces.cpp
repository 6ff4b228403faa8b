/*
 * Implements wl_compositor with surfaces whose attach, scale and frame requests stay pending until
 * commit. A commit first describes the coming state and lets the role refuse it, then copies the
 * shared memory pixels into the surface's own picture, releases the buffer and tells the role.
 * Frame callbacks move at commit from pendingFrames to dueFrames_, and a single timer answers them
 * in batches. Each Surface is owned by its wl_resource and deleted when that resource is
 * destroyed.
 */
#include "Surfaces.h"

#include "Server.h"

#include <wayland-server-protocol.h>

#include <algorithm>
#include <cstring>
#include <time.h>

namespace {
constexpr int compositorVersion = 5;
constexpr int frameIntervalMs = 16;
constexpr int maxBufferSide = 16384; // the largest output mode the command line takes

// The cut to 32 bits makes the value wrap after about 49.7 days, so only differences between two
// times mean anything.
uint32_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void destroyResource(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

// Regions only have to exist: input and opaque regions change nothing here.
void regionAdd(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
const struct wl_region_interface regionImplementation = {destroyResource, regionAdd, regionAdd};

Surface* surfaceOf(wl_resource* resource)
{
    return Surface::fromResource(resource);
}

void surfaceAttach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t dx, int32_t dy)
{
    surfaceOf(resource)->attach(buffer, dx, dy);
}
// Damage can be ignored because a commit with a new buffer copies all of it.
void surfaceDamage(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void surfaceFrame(wl_client* client, wl_resource* resource, uint32_t id);
void surfaceSetRegion(wl_client*, wl_resource*, wl_resource*) {}
void surfaceCommit(wl_client*, wl_resource* resource)
{
    surfaceOf(resource)->commit();
}
void surfaceSetBufferTransform(wl_client*, wl_resource*, int32_t) {}
void surfaceSetBufferScale(wl_client*, wl_resource* resource, int32_t scale)
{
    surfaceOf(resource)->setBufferScale(scale);
}
void surfaceOffset(wl_client*, wl_resource*, int32_t, int32_t) {}

// Filled by position in protocol order. One handler serves both the opaque and the input region,
// and another serves both damage and damage_buffer.
const struct wl_surface_interface surfaceImplementation = {
    destroyResource,       surfaceAttach,    surfaceDamage, surfaceFrame,
    surfaceSetRegion,      surfaceSetRegion, surfaceCommit, surfaceSetBufferTransform,
    surfaceSetBufferScale, surfaceDamage,    surfaceOffset};

void surfaceResourceDestroyed(wl_resource* resource)
{
    delete surfaceOf(resource);
}

// Runs after a callback was answered and also when its client disconnects, so that neither list
// keeps a dangling pointer.
void callbackResourceDestroyed(wl_resource* resource)
{
    static_cast<Surfaces*>(wl_resource_get_user_data(resource))->forgetFrameCallback(resource);
}

void surfaceFrame(wl_client* client, wl_resource* resource, uint32_t id)
{
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    if (!callback) {
        wl_client_post_no_memory(client);
        return;
    }
    surfaceOf(resource)->addFrameCallback(callback);
}

// The surface takes the version the client bound the compositor with, and attach later uses it to
// decide whether an offset is an error.
void createSurface(wl_client* client, wl_resource* compositor, uint32_t id)
{
    wl_resource* resource =
        wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* server = static_cast<Server*>(wl_resource_get_user_data(compositor));
    auto* surface = new Surface(*server, resource);
    wl_resource_set_implementation(resource, &surfaceImplementation, surface, surfaceResourceDestroyed);
}

void createRegion(wl_client* client, wl_resource*, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &wl_region_interface, 1, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &regionImplementation, nullptr, nullptr);
}

const struct wl_compositor_interface compositorImplementation = {createSurface, createRegion};

// data is the Server, not the Surfaces object, and createSurface casts it back to that type.
void bindCompositor(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &compositorImplementation, data, nullptr);
}
} // namespace

Surface::Surface(Server& server, wl_resource* resource) : server_(server), resource_(resource)
{
    bufferDestroyed_.notify = pendingBufferDestroyed;
    // An empty link lets forgetPendingBuffer call wl_list_remove even when no buffer was ever
    // attached.
    wl_list_init(&bufferDestroyed_.link);
}

// Takes the listener off the pending buffer first, since that buffer may outlive the surface and
// would notify freed memory. The role is told last, after the seat has dropped the surface,
// because it may choose a new focus at once.
Surface::~Surface()
{
    forgetPendingBuffer();
    auto& pending = server_.surfaces.pendingFrames;
    std::erase_if(pending, [this](const auto& entry) { return entry.first == this; });
    server_.seat.forgetSurface(this);
    if (role)
        role->surfaceDestroyed();
}

Surface* Surface::fromResource(wl_resource* resource)
{
    return static_cast<Surface*>(wl_resource_get_user_data(resource));
}

wl_client* Surface::client() const
{
    return wl_resource_get_client(resource_);
}

void Surface::attach(wl_resource* buffer, int32_t dx, int32_t dy)
{
    // Clients bound below the version that added wl_surface.offset may still pass an offset here,
    // and it is ignored.
    if ((dx != 0 || dy != 0) && wl_resource_get_version(resource_) >= WL_SURFACE_OFFSET_SINCE_VERSION) {
        postProtocolError(server_, resource_, WL_SURFACE_ERROR_INVALID_OFFSET, "invalid_offset",
                          "attach with an offset: use wl_surface.offset");
        return;
    }
    forgetPendingBuffer();
    // Set for a null buffer too. This separates an attach of nothing, which removes the picture at
    // commit, from no attach at all, which keeps it.
    attached_ = true;
    pendingBuffer_ = buffer;
    if (buffer)
        wl_resource_add_destroy_listener(buffer, &bufferDestroyed_);
}

void Surface::setBufferScale(int32_t scale)
{
    if (scale < 1) {
        postProtocolError(server_, resource_, WL_SURFACE_ERROR_INVALID_SCALE, "invalid_scale",
                          "buffer scale below 1");
        return;
    }
    // Zero stands for no scale request since the last commit, which works because values below 1
    // are refused above.
    pendingScale_ = scale;
}

// The callback waits under this surface until its next commit. The destroy handler gets the
// Surfaces object because the callback may outlive the surface.
void Surface::addFrameCallback(wl_resource* callback)
{
    wl_resource_set_implementation(callback, nullptr, &server_.surfaces, callbackResourceDestroyed);
    server_.surfaces.pendingFrames.emplace_back(this, callback);
}

void Surface::pendingBufferDestroyed(wl_listener* listener, void*)
{
    Surface* surface = wl_container_of(listener, surface, bufferDestroyed_);
    // A buffer destroyed before the commit leaves nothing attached.
    surface->forgetPendingBuffer();
    // The next commit then acts as one without an attach and keeps the current picture.
    surface->attached_ = false;
}

// Initialising the link again after removal makes repeated calls harmless, whether or not a buffer
// is pending.
void Surface::forgetPendingBuffer()
{
    wl_list_remove(&bufferDestroyed_.link);
    wl_list_init(&bufferDestroyed_.link);
    pendingBuffer_ = nullptr;
}

// Every check comes before the first change to the surface, so a refused commit leaves the
// picture, the scale and the frame callbacks as they were.
void Surface::commit()
{
    SurfaceCommit next;
    // A scale lasts until it is replaced: after a commit with scale 2, later commits without a
    // scale request still use 2.
    next.scale = pendingScale_ ? pendingScale_ : scale_;
    wl_shm_buffer* shm = nullptr;
    if (attached_ && pendingBuffer_) {
        shm = wl_shm_buffer_get(pendingBuffer_);
        if (!shm) {
            postProtocolError(server_, resource_, WL_DISPLAY_ERROR_INVALID_OBJECT, "invalid_object",
                              "only wl_shm buffers are offered");
            return;
        }
        next.hasBuffer = true;
        next.bufferWidth = wl_shm_buffer_get_width(shm);
        next.bufferHeight = wl_shm_buffer_get_height(shm);
        // Each picture is copied, so a client cannot make the compositor hold more than the largest output.
        if (next.bufferWidth > maxBufferSide || next.bufferHeight > maxBufferSide) {
            postProtocolError(server_, resource_, WL_SURFACE_ERROR_INVALID_SIZE, "invalid_size",
                              "buffer larger than " + std::to_string(maxBufferSide) + " pixels a side");
            return;
        }
    } else if (!attached_ && !picture_.empty()) {
        // Describes the picture already held, so a commit that only asks for a frame callback does
        // not look like a missing buffer to the role.
        next.hasBuffer = true;
        next.bufferWidth = picture_.width;
        next.bufferHeight = picture_.height;
    }
    if (role && !role->acceptCommit(next))
        return;

    scale_ = next.scale;
    pendingScale_ = 0;
    if (attached_) {
        if (pendingBuffer_) {
            // Kept in a local because forgetPendingBuffer sets the member to null.
            wl_resource* buffer = pendingBuffer_;
            forgetPendingBuffer();
            copyBuffer(buffer);
            everCommittedBuffer_ = true;
            // The pixels are copied by now, so the client can reuse the buffer at once.
            wl_buffer_send_release(buffer);
        } else {
            picture_ = Picture{};
        }
        attached_ = false;
    }

    // Takes only this surface's callbacks, in the order requested. Those of other surfaces wait
    // for their own commits.
    std::vector<wl_resource*> callbacks;
    auto& pending = server_.surfaces.pendingFrames;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->first == this) {
            callbacks.push_back(it->second);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    server_.surfaces.queueFrameCallbacks(callbacks);

    // Comes last so that the role sees the new picture and scale.
    if (role)
        role->committed();
}

// Rows are packed tightly in the copy, while the client's stride is in bytes and may include
// padding. For width 100 and stride 512, row 2 is read from byte 1024, is 400 bytes long and lands
// at pixel 200.
void Surface::copyBuffer(wl_resource* buffer)
{
    wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
    const int width = wl_shm_buffer_get_width(shm);
    const int height = wl_shm_buffer_get_height(shm);
    const int stride = wl_shm_buffer_get_stride(shm);
    // The top byte of XRGB is undefined, so it is forced to opaque after the copy: 0x00112233
    // becomes 0xff112233.
    const bool opaque = wl_shm_buffer_get_format(shm) == WL_SHM_FORMAT_XRGB8888;
    picture_.width = width;
    picture_.height = height;
    picture_.pixels.assign(static_cast<size_t>(width) * height, 0);
    // begin/end_access turn a client that shrinks its pool under us into an error, not a SIGBUS.
    wl_shm_buffer_begin_access(shm);
    const auto* data = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
    for (int row = 0; row < height; ++row)
        std::memcpy(&picture_.pixels[static_cast<size_t>(row) * width],
                    data + static_cast<size_t>(row) * stride, static_cast<size_t>(width) * sizeof(uint32_t));
    wl_shm_buffer_end_access(shm);
    if (opaque)
        for (auto& pixel : picture_.pixels)
            pixel |= 0xff000000u;
}

Surfaces::~Surfaces()
{
    close();
}

// The timer belongs to the display's event loop, so this must run before the display is destroyed.
// Setting the pointer to null lets the destructor call it again without effect.
void Surfaces::close()
{
    if (frameTimer_)
        wl_event_source_remove(frameTimer_);
    frameTimer_ = nullptr;
}

// Needs the display to exist. Shared memory is set up only if the global and the timer were both
// created, and it reports success as 0.
bool Surfaces::init()
{
    global_ = wl_global_create(server_.display, &wl_compositor_interface, compositorVersion, &server_,
                               bindCompositor);
    frameTimer_ =
        wl_event_loop_add_timer(wl_display_get_event_loop(server_.display), answerFrameCallbacks, this);
    return global_ && frameTimer_ && wl_display_init_shm(server_.display) == 0;
}

void Surfaces::queueFrameCallbacks(const std::vector<wl_resource*>& callbacks)
{
    if (callbacks.empty())
        return;
    // A non-empty list means the timer is already running. Callbacks queued at 0 ms and 10 ms are
    // thus both answered at about 16 ms, and steady commits cannot keep pushing the deadline back.
    const bool armed = !dueFrames_.empty();
    dueFrames_.insert(dueFrames_.end(), callbacks.begin(), callbacks.end());
    if (!armed)
        wl_event_source_timer_update(frameTimer_, frameIntervalMs);
}

// Searches both lists, because a callback may be destroyed before or after its surface's commit.
void Surfaces::forgetFrameCallback(wl_resource* callback)
{
    std::erase(dueFrames_, callback);
    std::erase_if(pendingFrames, [callback](const auto& entry) { return entry.second == callback; });
}

int Surfaces::answerFrameCallbacks(void* data)
{
    auto* self = static_cast<Surfaces*>(data);
    // The list is emptied before the loop because each wl_resource_destroy calls
    // forgetFrameCallback, which erases from dueFrames_ and would upset the iteration. It also
    // lets the next queued callback start the timer again.
    const auto due = std::exchange(self->dueFrames_, {});
    const uint32_t time = nowMs();
    for (wl_resource* callback : due) {
        wl_callback_send_done(callback, time);
        wl_resource_destroy(callback);
    }
    return 0;
}
