/*
 * Keeps the Wayland connection through which this process locks the session, gives the outputs
 * their lock surfaces and buffers, and reports input and requests to draw. Open comes first, then
 * Lock; after that Dispatch or DispatchUntil must run, for only then does libwayland call the
 * functions of Callbacks. Those change the state, the outputs and the seat that the other methods
 * read, without any locking, so everything belongs on one thread. A picture goes out as
 * BeginDrawing, writing the pixels, then Present. UnlockAndDestroy is how the client itself ends a
 * lock.
 */
#include "WaylandSessionLock.h"

#include "ext-session-lock-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

namespace Lock {
namespace {
// What this client knows how to use of each interface.
constexpr std::uint32_t CompositorVersion = 4; // damage_buffer
constexpr std::uint32_t OutputVersion = 3;     // scale, done, release
constexpr std::uint32_t SeatVersion = 5;       // pointer frames
constexpr std::uint32_t ShmVersion = 1;
constexpr std::uint32_t LockManagerVersion = 1;
// With two, one can be drawn while the compositor still reads the other.
constexpr int BufferCount = 2;
constexpr int BytesPerPixel = 4;

// Binds the lower of the two versions, since asking for more than is offered is a protocol error:
// offered 6 and wanted 4 gives 4, offered 3 gives 3.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}
} // namespace

// What the registry offered, null until Global has seen it. Open checks the ones that a lock
// cannot do without.
struct WaylandSessionLock::Globals {
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    // The version really bound; Present chooses its requests by it.
    std::uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    ext_session_lock_manager_v1* manager = nullptr;
    // Set from Lock until the lock is given back or the compositor finishes it; null means that no
    // lock surface may be made.
    ext_session_lock_v1* lock = nullptr;
};

// Shared memory that the compositor reads. Width and height are in pixels, thus already multiplied
// by the output's scale.
struct WaylandSessionLock::Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t size = 0;
    int width = 0;
    int height = 0;
    // True from Present until the compositor releases the buffer; its pixels must not be written
    // meanwhile.
    bool busy = false;

    // Leaves an empty buffer behind, so a second call does nothing and BeginDrawing, finding a
    // size of 0, allocates anew.
    void Release()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels)
            munmap(pixels, size);
        *this = Buffer();
    }
};

// One screen. Its address is the data of several libwayland listeners, so it must not move;
// outputs_ therefore holds pointers and not the objects.
struct WaylandSessionLock::Output {
    WaylandSessionLock* owner = nullptr;
    // This class's own number for the listeners and callers, while `name` is the registry's and
    // serves to find the output when it is removed.
    int number = 0;
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    int scale = 1;
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    // In surface units as the compositor configured them, 0 until then. The pixels are this times
    // the scale.
    int width = 0;
    int height = 0;
    std::array<Buffer, BufferCount> buffers;
    // Index of the buffer between BeginDrawing and Present, otherwise -1.
    int drawing = -1;
    // A drawing was asked for while every buffer was with the compositor.
    bool waitsForBuffer = false;

    // Keeps the wl_output, so only the lock's part goes. The lock surface is the role of the
    // wl_surface and has to be destroyed before it.
    void DestroySurface()
    {
        for (Buffer& buffer : buffers)
            buffer.Release();
        if (lockSurface)
            ext_session_lock_surface_v1_destroy(lockSurface);
        if (surface)
            wl_surface_destroy(surface);
        lockSurface = nullptr;
        surface = nullptr;
        width = height = 0;
        drawing = -1;
    }
};

// The keyboard and pointer with what is known of them. Without a compiled keymap `state` is null,
// and keys and modifiers are ignored.
struct WaylandSessionLock::Seat {
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    // Borrowed from outputs_; null while the pointer is on none of them, which also holds back
    // button events.
    Output* pointerOutput = nullptr;
    double x = 0;
    double y = 0;

    // The compositor's keymap, read once keys matter: compiling it takes longer than locking.
    int pendingKeymap = -1;
    std::uint32_t pendingKeymapSize = 0;
    // Set by UseKeyboard; before it a keymap is only stored, after it compiled on arrival.
    bool compilesKeymaps = false;

    void CompilePending()
    {
        if (pendingKeymap < 0)
            return;
        // Taken out of the field first, so the descriptor is closed once whichever way this ends.
        // The mapping stays valid after the close.
        const int fd = std::exchange(pendingKeymap, -1);
        void* text = mmap(nullptr, pendingKeymapSize, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (text == MAP_FAILED)
            return;
        const auto* chars = static_cast<const char*>(text);
        // strnlen keeps the length within the mapping even if the text has no ending zero.
        xkb_keymap* compiled =
            xkb_keymap_new_from_buffer(context, chars, strnlen(chars, pendingKeymapSize),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, pendingKeymapSize);
        if (!compiled)
            return;
        // The old keymap goes only once the new one has compiled, so a bad one leaves the keyboard
        // as it was. The new state starts with no modifier held until the next KeyModifiers.
        DropKeymap();
        keymap = compiled;
        state = xkb_state_new(compiled);
    }

    void DropKeymap()
    {
        if (state)
            xkb_state_unref(state);
        if (keymap)
            xkb_keymap_unref(keymap);
        state = nullptr;
        keymap = nullptr;
    }
};

// The C callbacks of libwayland, each handing over to the object it was registered for.
struct Callbacks {
    using Self = WaylandSessionLock;

    // Called for what exists when Open runs and again for what appears later, such as a screen
    // plugged in. The null checks take the first of each single interface; outputs are all taken.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<Self*>(data);
        Self::Globals& globals = *self->globals_;
        const std::string_view kind(interface);
        if (kind == wl_compositor_interface.name && !globals.compositor) {
            globals.compositor =
                Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, CompositorVersion);
            globals.compositorVersion = std::min(version, CompositorVersion);
        } else if (kind == wl_shm_interface.name && !globals.shm) {
            globals.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, ShmVersion);
        } else if (kind == ext_session_lock_manager_v1_interface.name && !globals.manager) {
            globals.manager = Bind<ext_session_lock_manager_v1>(
                registry, name, &ext_session_lock_manager_v1_interface, version, LockManagerVersion);
        } else if (kind == wl_seat_interface.name && !self->seat_->seat) {
            self->seat_->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, SeatVersion);
            wl_seat_add_listener(self->seat_->seat, &SeatListener, self);
        } else if (kind == wl_output_interface.name) {
            self->AddOutput(name, version);
        }
    }
    // The name may belong to any kind of global; RemoveOutput ignores those that are not outputs.
    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name)
    {
        static_cast<Self*>(data)->RemoveOutput(name);
    }
    static constexpr wl_registry_listener RegistryListener = {.global = Global,
                                                              .global_remove = GlobalRemove};

    // libwayland aborts when an event meets a null entry in its listener, so ignored events need
    // an empty function too.
    static void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, const char*, const char*, std::int32_t)
    {}
    // The size to draw comes from Configure, not from the screen's mode.
    static void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
    static void OutputDone(void*, wl_output*) {}
    static void OutputScale(void* data, wl_output*, std::int32_t factor)
    {
        auto* output = static_cast<Self::Output*>(data);
        output->scale = std::max(1, factor);
        // Before the first Configure there is nothing to draw. Afterwards a new scale changes the
        // size in pixels, and the drawing asked for here gets a buffer that fits.
        if (output->width > 0 && output->owner->listeners_.needsDrawing)
            output->owner->listeners_.needsDrawing(output->number);
    }
    // Serves two events of wl_output version 4, while at most version 3 is bound.
    static void OutputText(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener OutputListener = {.geometry = OutputGeometry,
                                                          .mode = OutputMode,
                                                          .done = OutputDone,
                                                          .scale = OutputScale,
                                                          .name = OutputText,
                                                          .description = OutputText};

    // The state changes before the listener runs, so the listener already sees Locked.
    static void Locked(void* data, ext_session_lock_v1*)
    {
        auto* self = static_cast<Self*>(data);
        self->state_ = Self::State::Locked;
        if (self->listeners_.locked)
            self->listeners_.locked();
    }
    static void Finished(void* data, ext_session_lock_v1*)
    {
        auto* self = static_cast<Self*>(data);
        // Without `locked` the lock may only be destroyed. After it, the compositor has ended the lock its
        // own way (a secure unlock of its own): the session is open already, and unlock_and_destroy, the one
        // end the protocol allows a locked lock, only says that this client knows.
        if (self->globals_->lock) {
            // state_ still tells how far the lock had come, which is why it is set to Finished
            // only after this choice.
            if (self->state_ == Self::State::Locked)
                ext_session_lock_v1_unlock_and_destroy(self->globals_->lock);
            else
                ext_session_lock_v1_destroy(self->globals_->lock);
            self->globals_->lock = nullptr;
            for (auto& output : self->outputs_)
                output->DestroySurface();
        }
        self->state_ = Self::State::Finished;
        if (self->listeners_.finished)
            self->listeners_.finished();
    }
    static constexpr ext_session_lock_v1_listener LockListener = {.locked = Locked, .finished = Finished};

    // Gives the surface its size, the first time and after a change. The acknowledgement must go
    // out before the commit of a picture in that size, and the listener below may draw at once.
    static void Configure(void* data, ext_session_lock_surface_v1* surface, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height)
    {
        auto* output = static_cast<Self::Output*>(data);
        ext_session_lock_surface_v1_ack_configure(surface, serial);
        output->width = int(width);
        output->height = int(height);
        if (output->owner->listeners_.needsDrawing)
            output->owner->listeners_.needsDrawing(output->number);
    }
    static constexpr ext_session_lock_surface_v1_listener LockSurfaceListener = {.configure = Configure};

    static void BufferReleased(void* data, wl_buffer* buffer)
    {
        auto* output = static_cast<Self::Output*>(data);
        for (Self::Buffer& held : output->buffers) {
            if (held.buffer == buffer)
                held.busy = false;
        }
        // The flag is cleared before the listener runs, because that may draw right away and set
        // it again.
        if (std::exchange(output->waitsForBuffer, false) && output->owner->listeners_.needsDrawing)
            output->owner->listeners_.needsDrawing(output->number);
    }
    static constexpr wl_buffer_listener BufferListener = {.release = BufferReleased};

    // The compositor may send this more than once; the null checks keep it to one keyboard and one
    // pointer.
    static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
    {
        auto* self = static_cast<Self*>(data);
        Self::Seat& held = *self->seat_;
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !held.keyboard) {
            held.keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(held.keyboard, &KeyboardListener, self);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !held.pointer) {
            held.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(held.pointer, &PointerListener, self);
        }
    }
    static void SeatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener SeatListener = {.capabilities = Capabilities, .name = SeatName};

    // The descriptor belongs to this process from here on, so it is either closed or stored. A
    // newer keymap replaces one still waiting, whose descriptor is closed.
    static void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size)
    {
        Self::Seat& seat = *static_cast<Self*>(data)->seat_;
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
            close(fd);
            return;
        }
        if (seat.pendingKeymap >= 0)
            close(seat.pendingKeymap);
        seat.pendingKeymap = fd;
        seat.pendingKeymapSize = size;
        if (seat.compilesKeymaps)
            seat.CompilePending();
    }
    // Focus is not followed: keys are reported alike whichever lock surface has the keyboard.
    static void Enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void Leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    // Keys that come before a keymap is compiled are dropped, as there is nothing to translate
    // them with.
    static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state)
    {
        auto* self = static_cast<Self*>(data);
        Self::Seat& seat = *self->seat_;
        if (!seat.state || !self->listeners_.key)
            return;
        // Evdev numbers keys 8 below X's key codes, which xkb uses.
        constexpr std::uint32_t EvdevOffset = 8;
        // The "A" key is 30 in evdev and 38 for xkb.
        const xkb_keycode_t code = key + EvdevOffset;
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(seat.state, code);
        // xkb cuts the text to fit and ends it with a zero; a key that types nothing leaves it
        // empty.
        std::array<char, 64> text{};
        xkb_state_key_get_utf8(seat.state, code, text.data(), text.size());
        self->listeners_.key(keysym, std::string(text.data()), state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    // The compositor works out the modifiers and sends the result, so Key does not update the
    // state itself; doing both would count a modifier twice. The group goes in as the locked
    // layout.
    static void KeyModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                             std::uint32_t latched, std::uint32_t locked, std::uint32_t group)
    {
        Self::Seat& seat = *static_cast<Self*>(data)->seat_;
        if (seat.state)
            xkb_state_update_mask(seat.state, depressed, latched, locked, 0, 0, group);
    }
    // Keys a second and milliseconds. In Wayland the client repeats keys itself, so these are only
    // kept for it to ask; a rate of 0 turns repeating off.
    static void RepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay)
    {
        auto* self = static_cast<Self*>(data);
        self->repeatRate_ = std::max(0, rate);
        self->repeatDelayMs_ = std::max(0, delay);
    }
    static constexpr wl_keyboard_listener KeyboardListener = {.keymap = Keymap,
                                                              .enter = Enter,
                                                              .leave = Leave,
                                                              .key = Key,
                                                              .modifiers = KeyModifiers,
                                                              .repeat_info = RepeatInfo};

    static Self::Output* OutputOf(Self* self, wl_surface* surface)
    {
        for (auto& output : self->outputs_) {
            // libwayland passes null for a surface already destroyed, and an output without a
            // surface holds null as well; the first test keeps the two from matching.
            if (surface && output->surface == surface)
                return output.get();
        }
        return nullptr;
    }
    // Takes the position too, so a click without any motion after entering lands in the right
    // place.
    static void PointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y)
    {
        auto* self = static_cast<Self*>(data);
        self->seat_->pointerOutput = OutputOf(self, surface);
        self->seat_->x = wl_fixed_to_double(x);
        self->seat_->y = wl_fixed_to_double(y);
    }
    // Buttons are dropped from here until the pointer enters a lock surface again.
    static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*)
    {
        static_cast<Self*>(data)->seat_->pointerOutput = nullptr;
    }
    // The protocol sends fixed-point numbers in 1/256 steps: 384 is 1.5. The place is in the
    // surface's own units, not in pixels.
    static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        auto* self = static_cast<Self*>(data);
        self->seat_->x = wl_fixed_to_double(x);
        self->seat_->y = wl_fixed_to_double(y);
    }
    static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                              std::uint32_t state)
    {
        auto* self = static_cast<Self*>(data);
        const Self::Seat& seat = *self->seat_;
        if (seat.pointerOutput && self->listeners_.button)
            self->listeners_.button(seat.pointerOutput->number, seat.x, seat.y, button,
                                    state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    // Scrolling is not passed on, and a button is reported at once without waiting for the frame
    // event that closes a group.
    static void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void PointerFrame(void*, wl_pointer*) {}
    static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static constexpr wl_pointer_listener PointerListener = {.enter = PointerEnter,
                                                            .leave = PointerLeave,
                                                            .motion = PointerMotion,
                                                            .button = PointerButton,
                                                            .axis = PointerAxis,
                                                            .frame = PointerFrame,
                                                            .axis_source = PointerAxisSource,
                                                            .axis_stop = PointerAxisStop,
                                                            .axis_discrete = PointerAxisDiscrete,
                                                            .axis_value120 = PointerAxisValue120};
};

// Nothing is connected yet; that is for Open, which can report failure.
WaylandSessionLock::WaylandSessionLock()
    : globals_(std::make_unique<Globals>()), seat_(std::make_unique<Seat>())
{
    seat_->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
}

WaylandSessionLock::~WaylandSessionLock()
{
    // An orderly end that never unlocks: a lock still held stays with the compositor.
    for (auto& output : outputs_) {
        // Only surfaces outside a held lock are destroyed; those of a held one are left as they
        // are.
        if (state_ != State::Locked)
            output->DestroySurface();
    }
    seat_->DropKeymap();
    if (seat_->pendingKeymap >= 0)
        close(seat_->pendingKeymap);
    if (seat_->context)
        xkb_context_unref(seat_->context);
    // Last, because destroying the surfaces above still uses the connection.
    if (display_)
        wl_display_disconnect(display_);
}

// Connects and collects the globals, without locking. A missing lock protocol is reported ahead of
// a missing compositor, shared memory or output. A seat is not required for Ready.
WaylandSessionLock::Opened WaylandSessionLock::Open()
{
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return Opened::NoDisplay;
    globals_->registry = wl_display_get_registry(display_);
    // The listener has to be in place before the round trip, during which the globals are
    // announced.
    wl_registry_add_listener(globals_->registry, &Callbacks::RegistryListener, this);
    // The globals, then what binding them sent (the seat's abilities, the outputs' scale).
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        Break("the Wayland compositor closed the connection");
        return Opened::NoDisplay;
    }
    if (!globals_->manager)
        return Opened::NoLockProtocol;
    if (!globals_->compositor || !globals_->shm || outputs_.empty())
        return Opened::Incomplete;
    return Opened::Ready;
}

// Only asks: the answer arrives during a later dispatch as Locked or Finished. A second call while
// a lock object exists does nothing.
void WaylandSessionLock::Lock()
{
    if (!globals_->manager || globals_->lock)
        return;
    globals_->lock = ext_session_lock_manager_v1_lock(globals_->manager);
    ext_session_lock_v1_add_listener(globals_->lock, &Callbacks::LockListener, this);
    state_ = State::Pending;
    // The surfaces are made without waiting for the answer, since the compositor may hold back
    // `locked` until the outputs have a picture.
    for (auto& output : outputs_)
        MakeLockSurface(*output);
    Flush();
}

// Does nothing unless the compositor has confirmed the lock, because this request is a protocol
// error before `locked`.
void WaylandSessionLock::UnlockAndDestroy()
{
    if (state_ != State::Locked || !globals_->lock)
        return;
    ext_session_lock_v1_unlock_and_destroy(globals_->lock);
    globals_->lock = nullptr;
    state_ = State::Unlocked;
    // The surfaces go after the unlock request, so the outputs keep their picture until the
    // session opens.
    for (auto& output : outputs_)
        output->DestroySurface();
    // The compositor must have seen it before this process may end.
    Roundtrip();
}

void WaylandSessionLock::AddOutput(std::uint32_t name, std::uint32_t version)
{
    auto output = std::make_unique<Output>();
    output->owner = this;
    // Numbers only count up, so a late request for a removed output does not reach another one.
    output->number = nextOutputNumber_++;
    output->name = name;
    output->output = Bind<wl_output>(globals_->registry, name, &wl_output_interface, version, OutputVersion);
    // The address given here stays right after the move below, which moves the pointer and not the
    // Output.
    wl_output_add_listener(output->output, &Callbacks::OutputListener, output.get());
    Output& added = *output;
    outputs_.push_back(std::move(output));
    // A screen plugged in during a lock must be covered too. Those found by Open get their surface
    // from Lock.
    if (globals_->lock && (state_ == State::Pending || state_ == State::Locked))
        MakeLockSurface(added);
}

void WaylandSessionLock::RemoveOutput(std::uint32_t name)
{
    const auto found = std::find_if(outputs_.begin(), outputs_.end(),
                                    [name](const auto& output) { return output->name == name; });
    if (found == outputs_.end())
        return;
    // The seat's pointer would otherwise outlive the output erased below, and the next button
    // event would read it.
    if (seat_->pointerOutput == found->get())
        seat_->pointerOutput = nullptr;
    (*found)->DestroySurface();
    // Release tells the compositor, but exists only from version 3; for older ones just the object
    // on this side goes.
    if (wl_output_get_version((*found)->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release((*found)->output);
    else
        wl_output_destroy((*found)->output);
    outputs_.erase(found);
}

// Needs globals_->lock to be set. No buffer is attached here: the protocol wants the first
// Configure acknowledged before that, and Configure asks for the drawing.
void WaylandSessionLock::MakeLockSurface(Output& output)
{
    if (output.lockSurface || !globals_->compositor)
        return;
    output.surface = wl_compositor_create_surface(globals_->compositor);
    output.lockSurface = ext_session_lock_v1_get_lock_surface(globals_->lock, output.surface, output.output);
    ext_session_lock_surface_v1_add_listener(output.lockSurface, &Callbacks::LockSurfaceListener, &output);
}

// Null for a number that is gone, which BeginDrawing and Present take as nothing to do.
WaylandSessionLock::Output* WaylandSessionLock::FindOutput(int number)
{
    for (auto& output : outputs_) {
        if (output->number == number)
            return output.get();
    }
    return nullptr;
}

// Compiles the keymap that has been waiting and has later ones compiled on arrival. Until it is
// called, keys do not reach the listener.
void WaylandSessionLock::UseKeyboard()
{
    seat_->compilesKeymaps = true;
    seat_->CompilePending();
}

// Names only the outputs that can be drawn: one whose surface awaits its first Configure is left
// out.
std::vector<int> WaylandSessionLock::Outputs() const
{
    std::vector<int> numbers;
    for (const auto& output : outputs_) {
        if (output->lockSurface && output->width > 0 && output->height > 0)
            numbers.push_back(output->number);
    }
    return numbers;
}

WaylandSessionLock::Modifiers WaylandSessionLock::CurrentModifiers() const
{
    Modifiers modifiers;
    xkb_state* state = seat_->state;
    if (!state)
        return modifiers;
    const auto active = [state](const char* name) {
        // "Effective" takes held, latched and locked modifiers together. xkb answers -1 for a name
        // the keymap lacks, hence the comparison and not a plain truth test.
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    modifiers.shift = active(XKB_MOD_NAME_SHIFT);
    modifiers.control = active(XKB_MOD_NAME_CTRL);
    modifiers.alt = active(XKB_MOD_NAME_ALT);
    modifiers.meta = active(XKB_MOD_NAME_LOGO);
    return modifiers;
}

// Picks a buffer that the compositor does not hold, sized for the output, and returns its pixels
// for the caller to fill before Present. On null the four out-values are left unset.
std::uint32_t* WaylandSessionLock::BeginDrawing(int number, int* width, int* height, int* stride, int* scale)
{
    Output* output = FindOutput(number);
    if (!output || !output->lockSurface || output->width <= 0 || output->height <= 0)
        return nullptr;
    // An output of 1920x1080 at scale 2 needs 3840x2160 pixels, with rows of 15360 bytes and
    // 33177600 bytes in all.
    const int pixelsWide = output->width * output->scale;
    const int pixelsHigh = output->height * output->scale;
    const auto free = std::find_if(output->buffers.begin(), output->buffers.end(),
                                   [](const Buffer& buffer) { return !buffer.busy; });
    if (free == output->buffers.end()) {
        // BufferReleased sees this and asks for the drawing again, so the request is not lost.
        output->waitsForBuffer = true;
        return nullptr;
    }
    Buffer& buffer = *free;
    // A buffer is kept as long as its size fits. If making the new one fails, the buffer stays
    // empty and the next call tries again.
    if (buffer.width != pixelsWide || buffer.height != pixelsHigh) {
        buffer.Release();
        const int rowBytes = pixelsWide * BytesPerPixel;
        const std::size_t size = std::size_t(rowBytes) * std::size_t(pixelsHigh);
        const int fd = memfd_create("orvane-lock", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        // A new memfd has no length; touching mapped pages beyond its end would kill the process.
        if (ftruncate(fd, off_t(size)) != 0) {
            close(fd);
            return nullptr;
        }
        void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(globals_->shm, fd, std::int32_t(size));
        buffer.buffer =
            wl_shm_pool_create_buffer(pool, 0, pixelsWide, pixelsHigh, rowBytes, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive and the mapping does not need the descriptor,
        // so both can go now.
        wl_shm_pool_destroy(pool);
        close(fd);
        // The output is the data, since BufferReleased looks through its buffers for the one
        // released.
        wl_buffer_add_listener(buffer.buffer, &Callbacks::BufferListener, output);
        buffer.pixels = pixels;
        buffer.size = size;
        buffer.width = pixelsWide;
        buffer.height = pixelsHigh;
    }
    // Present takes the buffer from here, so the two calls belong together, for the same output.
    output->drawing = int(free - output->buffers.begin());
    *width = pixelsWide;
    *height = pixelsHigh;
    *stride = pixelsWide * BytesPerPixel;
    *scale = output->scale;
    return static_cast<std::uint32_t*>(buffer.pixels);
}

// Shows what was drawn since BeginDrawing. Without one, or when called twice, it does nothing,
// since the index is taken out and set back to -1.
void WaylandSessionLock::Present(int number)
{
    Output* output = FindOutput(number);
    if (!output || output->drawing < 0 || !output->surface)
        return;
    Buffer& buffer = output->buffers[std::size_t(std::exchange(output->drawing, -1))];
    // Without the scale the compositor would take a 3840x2160 buffer for a surface of that size
    // and not for 1920x1080 at scale 2.
    if (globals_->compositorVersion >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
        wl_surface_set_buffer_scale(output->surface, output->scale);
    wl_surface_attach(output->surface, buffer.buffer, 0, 0);
    // The newer request counts in buffer pixels, the older one in surface units, hence the two
    // different sizes.
    if (globals_->compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(output->surface, 0, 0, buffer.width, buffer.height);
    else
        wl_surface_damage(output->surface, 0, 0, output->width, output->height);
    // Buffer, scale and damage take effect together with the commit, so no half-changed picture
    // shows.
    wl_surface_commit(output->surface);
    buffer.busy = true;
    Flush();
}

// For a poll or a notifier; -1 as long as Open has not connected.
int WaylandSessionLock::Descriptor() const
{
    return display_ ? wl_display_get_fd(display_) : -1;
}

// Keeps the first problem: later failures mostly follow from it and would hide the cause.
void WaylandSessionLock::Break(const std::string& problem)
{
    if (state_ != State::Broken)
        problem_ = problem;
    state_ = State::Broken;
}

// Sends all queued requests, and may block: EAGAIN means that the socket is full, so it waits
// until there is room and goes on. Any other error breaks the connection for good.
bool WaylandSessionLock::Flush()
{
    if (!display_ || state_ == State::Broken)
        return false;
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) {
            Break(std::string("the connection to the Wayland compositor broke: ") + std::strerror(errno));
            return false;
        }
        pollfd writable{wl_display_get_fd(display_), POLLOUT, 0};
        poll(&writable, 1, -1);
    }
    return true;
}

// One pass without waiting, for when the descriptor is readable: the condition holds at once and
// the time is 0. False comes back only when the connection is broken.
bool WaylandSessionLock::Dispatch()
{
    return DispatchUntil([] { return true; }, 0) || state_ != State::Broken;
}

// Runs passes of sending, waiting, reading and calling the listeners until `done` holds or the
// time is up. The condition is tested after a pass, not before the first one. False means either
// that time ran out or that the connection broke; state_ tells which.
bool WaylandSessionLock::DispatchUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (!display_)
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (state_ == State::Broken)
            return false;
        // prepare_read refuses while events are still queued, so those are handled first. Once it
        // succeeds, it must be followed by read_events or cancel_read on every path below.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) {
                Break("the Wayland compositor ended the connection");
                return false;
            }
        }
        // Requests must leave before the wait, or this side would sleep on answers to something
        // the compositor has not been sent.
        if (!Flush()) {
            wl_display_cancel_read(display_);
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
        // With 5000 ms given and 1200 gone, this waits at most 3800; a time already past becomes
        // 0, a mere look. A signal makes it return early, and the loop then goes round again.
        const int ready = poll(&readable, 1, int(std::max<long long>(0, left)));
        if (ready > 0 && (readable.revents & (POLLIN | POLLHUP | POLLERR))) {
            if (wl_display_read_events(display_) < 0) {
                Break("the Wayland compositor ended the connection");
                return false;
            }
        } else {
            wl_display_cancel_read(display_);
        }
        // Here the listeners run, so `done` below sees the state they leave.
        if (wl_display_dispatch_pending(display_) < 0) {
            Break("the Wayland compositor ended the connection");
            return false;
        }
        if (done())
            return true;
        // `left` was measured before the wait, so a wait that ran out is followed by one last pass
        // that does not wait.
        if (left <= 0)
            return false;
    }
}

// Blocks until the compositor has handled everything sent so far. Events that arrive meanwhile are
// dispatched, so listeners can run inside this call.
bool WaylandSessionLock::Roundtrip()
{
    if (!display_ || state_ == State::Broken)
        return false;
    if (wl_display_roundtrip(display_) < 0) {
        Break("the Wayland compositor ended the connection");
        return false;
    }
    return true;
}
} // namespace Lock
