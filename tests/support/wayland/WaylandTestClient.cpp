/*
 * Speaks the Wayland protocol directly and turns the events into plain fields a test can read.
 * connect() binds the globals through the registry, and the other requests build on those proxies.
 * Requests are only queued until roundtrip() sends them, and the static listeners run inside that
 * call, so a field changes only after a round trip. Each listener gets its record or the client as
 * its data pointer; the records live behind unique_ptr, so their addresses hold while the vectors
 * grow. The destructor releases the proxies before it closes the connection.
 */
#include "WaylandTestClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr uint32_t compositorVersion = 4;
constexpr uint32_t seatVersion = 7;
constexpr uint32_t outputVersion = 4;

// Binds at the lower of the two versions, since asking for more than is offered is a protocol
// error: a seat offered at 9 is bound at 7, one offered at 5 stays at 5.
template <typename T>
T* bindGlobal(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
              uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The range runs over Shift, Control, the lock keys, Meta, Alt, Super and Hyper on both sides.
// ISO_Level3_Shift, usually AltGr, lies outside it and needs its own test.
bool isModifierKeysym(xkb_keysym_t keysym)
{
    return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) || keysym == XKB_KEY_ISO_Level3_Shift;
}
} // namespace

const wl_registry_listener WaylandTestClient::registryListener = {global, globalRemove};

// The entries stand in the protocol's event order: geometry, mode, done, scale, name, description.
// Their order must not change, because libwayland picks the handler by position.
const wl_output_listener WaylandTestClient::outputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto* output = static_cast<Output*>(data);
        // An output may announce several modes; only the one in use sets the size.
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            output->width = width;
            output->height = height;
        }
    },
    [](void* data, wl_output*) { static_cast<Output*>(data)->done = true; },
    [](void* data, wl_output*, int32_t scale) { static_cast<Output*>(data)->scale = scale; },
    [](void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name; },
    [](void*, wl_output*, const char*) {},
};

const ext_session_lock_v1_listener WaylandTestClient::lockListener = {
    [](void* data, ext_session_lock_v1*) { static_cast<Lock*>(data)->locked = true; },
    [](void* data, ext_session_lock_v1*) { static_cast<Lock*>(data)->finished = true; },
};

// Only the newest configure is kept, and its serial is the one ack() sends. The count lets a test
// tell a repeated configure from none.
const ext_session_lock_surface_v1_listener WaylandTestClient::lockSurfaceListener = {
    [](void* data, ext_session_lock_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
        auto* lockSurface = static_cast<LockSurface*>(data);
        lockSurface->serial = serial;
        lockSurface->width = width;
        lockSurface->height = height;
        ++lockSurface->configures;
    },
};

const wl_buffer_listener WaylandTestClient::bufferListener = {
    [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->released = true; },
};

// In protocol order: keymap, enter, leave, key, modifiers, repeat_info. The keys already held on
// enter and the repeat delay are dropped.
const wl_keyboard_listener WaylandTestClient::keyboardListener = {
    keymap,
    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        static_cast<WaylandTestClient*>(data)->keyboardFocus = surface;
    },
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
        static_cast<WaylandTestClient*>(data)->keyboardFocus = nullptr;
    },
    key,
    modifiers,
    [](void* data, wl_keyboard*, int32_t rate, int32_t) {
        static_cast<WaylandTestClient*>(data)->repeatRate = rate;
    },
};

// Coordinates arrive as 24.8 fixed point, so a raw 2688 is recorded as 10.5. Motion and button
// events name no surface in the protocol; theirs is the surface of the last enter. The empty
// handlers are needed because libwayland aborts when an event meets a null entry.
const wl_pointer_listener WaylandTestClient::pointerListener = {
    [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        static_cast<WaylandTestClient*>(data)->pointerEvents.push_back(
            {"enter", surface, wl_fixed_to_double(x), wl_fixed_to_double(y), 0, false});
    },
    [](void* data, wl_pointer*, uint32_t, wl_surface* surface) {
        static_cast<WaylandTestClient*>(data)->pointerEvents.push_back({"leave", surface, 0, 0, 0, false});
    },
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        static_cast<WaylandTestClient*>(data)->pointerEvents.push_back(
            {"motion", nullptr, wl_fixed_to_double(x), wl_fixed_to_double(y), 0, false});
    },
    [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        static_cast<WaylandTestClient*>(data)->pointerEvents.push_back(
            {"button", nullptr, 0, 0, button, state == WL_POINTER_BUTTON_STATE_PRESSED});
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
};

// The data pointer is the client, so both counters add up over all its notifications.
const ext_idle_notification_v1_listener WaylandTestClient::idleListener = {
    [](void* data, ext_idle_notification_v1*) { ++static_cast<WaylandTestClient*>(data)->idled; },
    [](void* data, ext_idle_notification_v1*) { ++static_cast<WaylandTestClient*>(data)->resumed; },
};

WaylandTestClient::~WaylandTestClient()
{
    // Without a connection no proxy was ever made, and no keymap can have arrived.
    if (!display)
        return;
    for (auto* notification : notifications_)
        ext_idle_notification_v1_destroy(notification);
    for (auto& buffer : buffers)
        wl_buffer_destroy(buffer->buffer);
    // Role objects go before the wl_surface objects they belong to.
    for (auto& lockSurface : lockSurfaces)
        ext_session_lock_surface_v1_destroy(lockSurface->lockSurface);
    for (auto* surface : surfaces_)
        wl_surface_destroy(surface);
    // The pointer is null once unlockAndDestroy() or destroy() has run. For the rest, a destroy
    // request would be a protocol error if the lock had been granted, so only the local proxy is
    // freed.
    for (auto& lock : locks)
        if (lock->lock)
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock->lock)); // client side only: sends nothing
    for (auto& output : outputs)
        wl_output_destroy(output->output);
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    if (pointer_)
        wl_pointer_destroy(pointer_);
    if (seat)
        wl_seat_destroy(seat);
    if (shm)
        wl_shm_destroy(shm);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (lockManager)
        ext_session_lock_manager_v1_destroy(lockManager);
    if (idleNotifier)
        ext_idle_notifier_v1_destroy(idleNotifier);
    if (registry_)
        wl_registry_destroy(registry_);
    // Proxies must not be destroyed after this, since they belong to the display. The xkb calls
    // below accept null, as when no keyboard was bound.
    wl_display_disconnect(display);
    xkb_state_unref(xkbState_);
    xkb_keymap_unref(xkbKeymap_);
    xkb_context_unref(xkbContext_);
}

bool WaylandTestClient::connect(const std::string& socketName)
{
    display = wl_display_connect(socketName.c_str());
    if (!display)
        return false;
    registry_ = wl_display_get_registry(display);
    // Added before the first round trip, so that the announcements of the globals find a handler.
    wl_registry_add_listener(registry_, &registryListener, this);
    // The second round trip brings the outputs' events that answer the binds of the first.
    return roundtrip() && roundtrip() && compositor && shm && seat && lockManager && idleNotifier;
}

void WaylandTestClient::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                               uint32_t version)
{
    auto* self = static_cast<WaylandTestClient*>(data);
    // A string_view makes the comparisons below look at the characters; two plain pointers would
    // be compared by address.
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name) {
        self->compositor =
            bindGlobal<wl_compositor>(registry, name, &wl_compositor_interface, version, compositorVersion);
    } else if (which == wl_shm_interface.name) {
        self->shm = bindGlobal<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (which == wl_seat_interface.name) {
        self->seat = bindGlobal<wl_seat>(registry, name, &wl_seat_interface, version, seatVersion);
    } else if (which == ext_session_lock_manager_v1_interface.name) {
        self->lockManager = bindGlobal<ext_session_lock_manager_v1>(
            registry, name, &ext_session_lock_manager_v1_interface, version, 1);
    } else if (which == ext_idle_notifier_v1_interface.name) {
        self->idleNotifier =
            bindGlobal<ext_idle_notifier_v1>(registry, name, &ext_idle_notifier_v1_interface, version, 1);
    } else if (which == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->client = self;
        output->globalName = name;
        output->output = bindGlobal<wl_output>(registry, name, &wl_output_interface, version, outputVersion);
        wl_output_add_listener(output->output, &outputListener, output.get());
        // Moving the unique_ptr leaves the Output where it is, so the data pointer just given to
        // the listener stays valid.
        self->outputs.push_back(std::move(output));
    }
}

// The record and its proxy are kept and only marked, so pointers a test holds stay usable. The
// name of another kind of global matches nothing here.
void WaylandTestClient::globalRemove(void* data, wl_registry*, uint32_t name)
{
    for (auto& output : static_cast<WaylandTestClient*>(data)->outputs)
        if (output->globalName == name)
            output->removed = true;
}

// Sends the queued requests, waits until the compositor has worked through them and runs the
// listeners for the events that came back.
bool WaylandTestClient::roundtrip()
{
    return display && wl_display_roundtrip(display) >= 0;
}

// The condition is tested before the deadline, so it counts even with a timeout of 0 or when the
// last round trip fulfils it. Time is checked only between round trips, and the short sleep keeps
// the loop from flooding the compositor.
bool WaylandTestClient::dispatchUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline || !roundtrip())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string WaylandTestClient::protocolError() const
{
    // libwayland reports EPROTO for a protocol error; a connection that was merely dropped has
    // another error and gives an empty string.
    if (!display || wl_display_get_error(display) != EPROTO)
        return {};
    const wl_interface* interface = nullptr;
    const uint32_t code = wl_display_get_protocol_error(display, &interface, nullptr);
    return std::string(interface ? interface->name : "?") + ' ' + std::to_string(code);
}

// Only queues the request: `locked` or `finished` can turn true in a later round trip. The
// returned record belongs to the client and lives as long as it does.
WaylandTestClient::Lock* WaylandTestClient::lock()
{
    auto lock = std::make_unique<Lock>();
    lock->lock = ext_session_lock_manager_v1_lock(lockManager);
    ext_session_lock_v1_add_listener(lock->lock, &lockListener, lock.get());
    locks.push_back(std::move(lock));
    return locks.back().get();
}

void WaylandTestClient::unlockAndDestroy(Lock* lock)
{
    ext_session_lock_v1_unlock_and_destroy(lock->lock);
    // Null tells the destructor that this proxy is gone; the record stays, so its flags can still
    // be read.
    lock->lock = nullptr;
}

void WaylandTestClient::destroy(Lock* lock)
{
    ext_session_lock_v1_destroy(lock->lock);
    lock->lock = nullptr;
}

wl_surface* WaylandTestClient::surface()
{
    surfaces_.push_back(wl_compositor_create_surface(compositor));
    return surfaces_.back();
}

// Without a surface it makes one of its own. Size and serial stay 0 until a round trip brings the
// first configure, so ack() has to wait for that.
WaylandTestClient::LockSurface* WaylandTestClient::lockSurface(Lock* lock, Output* output,
                                                               wl_surface* surface)
{
    if (!surface)
        surface = this->surface();
    auto lockSurface = std::make_unique<LockSurface>();
    lockSurface->surface = surface;
    lockSurface->lockSurface = ext_session_lock_v1_get_lock_surface(lock->lock, surface, output->output);
    ext_session_lock_surface_v1_add_listener(lockSurface->lockSurface, &lockSurfaceListener,
                                             lockSurface.get());
    lockSurfaces.push_back(std::move(lockSurface));
    return lockSurfaces.back().get();
}

WaylandTestClient::Buffer* WaylandTestClient::buffer(int width, int height, uint32_t format,
                                                     const PixelFunction& pixel)
{
    // Four bytes a pixel with no padding, so the format must be a 32-bit one: 10 by 5 pixels give
    // a stride of 40 and a size of 200.
    const int stride = width * 4;
    const size_t size = static_cast<size_t>(stride) * height;
    const int fd = memfd_create("orvane-test-buffer", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
        return nullptr;
    // The mapping has to be shared for the pixels to reach the file that the compositor maps in
    // its turn.
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<uint32_t*>(memory);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    // libwayland duplicated the descriptor when the request was queued, so this copy can be closed
    // before anything is sent.
    close(fd);
    auto buffer = std::make_unique<Buffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool is not needed
    // past this point.
    wl_shm_pool_destroy(pool);
    wl_buffer_add_listener(buffer->buffer, &bufferListener, buffer.get());
    buffers.push_back(std::move(buffer));
    return buffers.back().get();
}

void WaylandTestClient::ack(LockSurface* lockSurface)
{
    ext_session_lock_surface_v1_ack_configure(lockSurface->lockSurface, lockSurface->serial);
}

// Scale, buffer and damage are only pending until the final commit applies them together. A null
// buffer attaches nothing, which takes the surface's content away.
void WaylandTestClient::commit(LockSurface* lockSurface, Buffer* buffer, int scale)
{
    if (scale != 1)
        wl_surface_set_buffer_scale(lockSurface->surface, scale);
    wl_surface_attach(lockSurface->surface, buffer ? buffer->buffer : nullptr, 0, 0);
    // Damage in buffer pixels needs wl_surface version 4, which is why compositorVersion is no
    // lower.
    if (buffer)
        wl_surface_damage_buffer(lockSurface->surface, 0, 0, buffer->width, buffer->height);
    wl_surface_commit(lockSurface->surface);
}

bool WaylandTestClient::lockEveryOutput(Lock*& lock, uint32_t colour)
{
    lock = this->lock();
    std::vector<LockSurface*> made;
    for (auto& output : outputs)
        if (!output->removed)
            made.push_back(lockSurface(lock, output.get()));
    // The configures arrive here; before that the sizes are 0 and there is no serial to
    // acknowledge.
    if (!roundtrip())
        return false;
    for (size_t i = 0; i < made.size(); ++i) {
        const int scale = outputs[i]->scale;
        // The protocol wants the acknowledgement before the first commit. Configured sizes are in
        // surface units, so 640 by 360 at scale 2 takes a buffer of 1280 by 720.
        ack(made[i]);
        commit(made[i],
               buffer(static_cast<int>(made[i]->width) * scale, static_cast<int>(made[i]->height) * scale,
                      WL_SHM_FORMAT_ARGB8888, [colour](int, int) { return colour; }),
               scale);
    }
    // This trip delivers the commits; `locked` has to come back within it for the result to be
    // true.
    return roundtrip() && lock->locked;
}

void WaylandTestClient::bindKeyboard()
{
    keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
}

void WaylandTestClient::bindPointer()
{
    pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(pointer_, &pointerListener, this);
}

ext_idle_notification_v1* WaylandTestClient::idleNotification(uint32_t timeoutMs)
{
    auto* notification = ext_idle_notifier_v1_get_idle_notification(idleNotifier, timeoutMs, seat);
    ext_idle_notification_v1_add_listener(notification, &idleListener, this);
    notifications_.push_back(notification);
    return notification;
}

void WaylandTestClient::keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    auto* self = static_cast<WaylandTestClient*>(data);
    // The descriptor belongs to this client from here on, so it is closed on this path as well.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // From seat version 7 the keymap must be mapped privately, as the compositor may share one
    // read-only file among clients. The mapping outlives the descriptor.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED)
        return;
    self->xkbContext_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The size counts the closing null byte, which is not part of the keymap text.
    self->xkbKeymap_ = xkb_keymap_new_from_buffer(self->xkbContext_, static_cast<const char*>(text), size - 1,
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // If the text does not compile, xkbState_ stays null, and key() and modifiers() then ignore
    // their events.
    if (self->xkbKeymap_) {
        self->xkbState_ = xkb_state_new(self->xkbKeymap_);
        self->keymapReceived = true;
    }
}

void WaylandTestClient::key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    auto* self = static_cast<WaylandTestClient*>(data);
    if (!self->xkbState_ || state != WL_KEYBOARD_KEY_STATE_PRESSED)
        return;
    // The protocol sends evdev codes, and xkb keycodes lie 8 higher: the A key is 30 on the wire
    // and 38 here. The state also applies Shift, so Shift with that key is recorded as "A" on a US
    // layout, with no prefix.
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(self->xkbState_, key + 8);
    if (isModifierKeysym(keysym))
        return;
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    std::string entry;
    // The call returns -1 for a modifier the keymap lacks, hence the test for more than 0. With
    // both held, the entry reads "Control+Alt+a".
    if (xkb_state_mod_name_is_active(self->xkbState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        entry += "Control+";
    if (xkb_state_mod_name_is_active(self->xkbState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        entry += "Alt+";
    self->pressedKeysyms.push_back(entry + name);
}

// The xkb state follows these masks alone and key() never updates it, so a key is decoded with the
// modifiers last announced. The group is already the effective one, so it goes in as the locked
// layout with the other two at 0.
void WaylandTestClient::modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                                  uint32_t locked, uint32_t group)
{
    auto* self = static_cast<WaylandTestClient*>(data);
    if (self->xkbState_)
        xkb_state_update_mask(self->xkbState_, depressed, latched, locked, 0, 0, group);
}
