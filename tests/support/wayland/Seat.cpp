/*
 * Plays a keyboard and a pointer for clients, with no real device behind them. Names and text
 * become keysyms, findKey turns these into a keycode and a need for Shift, and sendKey updates the
 * pressed keys and the xkb state and tells the focused client's keyboards. Keyboard focus is set
 * from outside, while click moves the pointer focus itself. Both are plain Surface pointers, so
 * forgetSurface must run before a focused surface is freed. init must succeed before any key is
 * sent.
 */
#include "Seat.h"

#include "Server.h"

#include <wayland-server-protocol.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr int seatVersion = 8;
constexpr int32_t repeatRate = 25;
constexpr int32_t repeatDelayMs = 600;
constexpr xkb_keycode_t evdevOffset = 8; // xkb keycodes are evdev codes plus 8
constexpr uint32_t typingStepMs = 5;     // typed keys a few ms apart, as a person's are

// Seat, keyboard and pointer resources carry the Seat as user data. Touch resources carry null and
// must not come here.
Seat& seatOf(wl_resource* resource)
{
    return *static_cast<Seat*>(wl_resource_get_user_data(resource));
}

void releaseResource(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

// Runs however the resource ends, by a release request or by the client going away, so the seat's
// lists hold live resources only.
void resourceDestroyed(wl_resource* resource)
{
    seatOf(resource).removeResource(resource);
}

// The table needs a handler for the request; the cursor a client offers has no effect.
void setCursor(wl_client*, wl_resource*, uint32_t, wl_resource*, int32_t, int32_t) {}
const struct wl_pointer_interface pointerImplementation = {setCursor, releaseResource};
const struct wl_keyboard_interface keyboardImplementation = {releaseResource};
const struct wl_touch_interface touchImplementation = {releaseResource};

void getPointer(wl_client* client, wl_resource* seat, uint32_t id)
{
    // The pointer takes the version the client bound the seat with, which is what click checks
    // before sending frame events.
    wl_resource* pointer =
        wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(seat), id);
    if (!pointer) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(pointer, &pointerImplementation, &seatOf(seat), resourceDestroyed);
    seatOf(seat).addPointer(pointer);
}

void getKeyboard(wl_client* client, wl_resource* seat, uint32_t id)
{
    wl_resource* keyboard =
        wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(seat), id);
    if (!keyboard) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(keyboard, &keyboardImplementation, &seatOf(seat), resourceDestroyed);
    seatOf(seat).addKeyboard(keyboard);
}

// There is no touch screen; a client asking anyway gets an object that never speaks.
void getTouch(wl_client* client, wl_resource* seat, uint32_t id)
{
    wl_resource* touch = wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(seat), id);
    if (!touch) {
        wl_client_post_no_memory(client);
        return;
    }
    // The seat keeps no list of touch objects, so there is no destructor to run and no user data
    // to carry.
    wl_resource_set_implementation(touch, &touchImplementation, nullptr, nullptr);
}

const struct wl_seat_interface seatImplementation = {getPointer, getKeyboard, getTouch, releaseResource};

void bindSeat(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &seatImplementation, data, resourceDestroyed);
    static_cast<Seat*>(data)->addSeatResource(resource);
}

// Names a person would use for the modifier keys, besides the keysym names.
xkb_keysym_t keysymFromName(std::string_view name)
{
    static const std::pair<std::string_view, xkb_keysym_t> aliases[] = {{"Alt", XKB_KEY_Alt_L},
                                                                        {"Shift", XKB_KEY_Shift_L},
                                                                        {"Control", XKB_KEY_Control_L},
                                                                        {"Ctrl", XKB_KEY_Control_L},
                                                                        {"Super", XKB_KEY_Super_L}};
    // Aliases match in exact case and come first; other names, such as "Return", go to xkbcommon,
    // which answers XKB_KEY_NoSymbol for one it does not know. The copy into a std::string
    // supplies the ending NUL that a string_view lacks.
    for (const auto& [alias, keysym] : aliases)
        if (alias == name)
            return keysym;
    return xkb_keysym_from_name(std::string(name).c_str(), XKB_KEYSYM_NO_FLAGS);
}

// The enter event lists the keys already down as evdev codes: xkb keycode 38, the A key, goes out
// as 30. The array is needed only during the send and is released straight after.
void sendArrayOfKeys(wl_resource* keyboard, uint32_t serial, wl_resource* surface,
                     const std::vector<xkb_keycode_t>& pressed)
{
    wl_array keys;
    wl_array_init(&keys);
    for (xkb_keycode_t keycode : pressed) {
        auto* slot = static_cast<uint32_t*>(wl_array_add(&keys, sizeof(uint32_t)));
        if (slot)
            *slot = keycode - evdevOffset;
    }
    wl_keyboard_send_enter(keyboard, serial, surface, &keys);
    wl_array_release(&keys);
}
} // namespace

Seat::~Seat()
{
    if (keymapFd_ >= 0)
        ::close(keymapFd_);
    // State, keymap and context go in the reverse order of their making. After a failed init some
    // of them are null, which the unref functions accept.
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

bool Seat::init()
{
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_)
        return false;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_)
        return false;
    state_ = xkb_state_new(keymap_);
    // Shift's own keycode is looked up once here, since each shifted character needs it; a keymap
    // without the key fails init.
    KeyPosition shift;
    if (!state_ || !findKey(XKB_KEY_Shift_L, shift))
        return false;
    shiftKeycode_ = shift.keycode;

    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text)
        return false;
    const std::string keymap(text);
    free(text);
    // The size counts the ending NUL, which is written to the file as well, so a client can read
    // the mapping as a C string.
    keymapSize_ = static_cast<uint32_t>(keymap.size() + 1);
    // One sealed file for every client: none can change the keymap another reads.
    keymapFd_ = memfd_create("orvane-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (keymapFd_ < 0 || ::write(keymapFd_, keymap.c_str(), keymapSize_) != static_cast<ssize_t>(keymapSize_))
        return false;
    // Sealing has to follow the write, because the write seal binds this process too. The last
    // flag forbids any later change to the seals.
    fcntl(keymapFd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);

    // Announced last, so the first client to bind finds the keymap file ready to hand out.
    global_ = wl_global_create(server_.display, &wl_seat_interface, seatVersion, this, bindSeat);
    return global_ != nullptr;
}

void Seat::addSeatResource(wl_resource* resource)
{
    seats_.push_back(resource);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD);
    if (wl_resource_get_version(resource) >= WL_SEAT_NAME_SINCE_VERSION)
        wl_seat_send_name(resource, "seat0");
}

void Seat::addKeyboard(wl_resource* keyboard)
{
    keyboards_.push_back(keyboard);
    // The keymap goes out before any enter or key event, since a client cannot read keycodes
    // without it.
    wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymapFd_, keymapSize_);
    if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
        wl_keyboard_send_repeat_info(keyboard, repeatRate, repeatDelayMs);
    // A client may ask for its keyboard after its surface got the focus. setKeyboardFocus will not
    // repeat the enter for the same surface, so a late keyboard gets it here.
    if (keyboardFocus_ && wl_resource_get_client(keyboard) == keyboardFocus_->client())
        enterKeyboard(keyboard);
}

void Seat::addPointer(wl_resource* pointer)
{
    pointers_.push_back(pointer);
}

// One function serves seats, keyboards and pointers: erasing from a list that lacks the resource
// changes nothing.
void Seat::removeResource(wl_resource* resource)
{
    std::erase(seats_, resource);
    std::erase(keyboards_, resource);
    std::erase(pointers_, resource);
}

// Only clears the pointers; no leave event is sent and nothing is logged.
void Seat::forgetSurface(Surface* surface)
{
    if (keyboardFocus_ == surface)
        keyboardFocus_ = nullptr;
    if (pointerFocus_ == surface)
        pointerFocus_ = nullptr;
}

// A client may hold several keyboard objects, and each of them gets the events. The answer depends
// on the focus at the time of the call, so setKeyboardFocus asks once before and once after
// changing it.
std::vector<wl_resource*> Seat::focusedKeyboards() const
{
    std::vector<wl_resource*> result;
    if (!keyboardFocus_)
        return result;
    for (wl_resource* keyboard : keyboards_)
        if (wl_resource_get_client(keyboard) == keyboardFocus_->client())
            result.push_back(keyboard);
    return result;
}

// Needs a focused surface. The modifiers follow at once, from the last values recorded, so a
// client that gains the focus while Shift is down knows of it.
void Seat::enterKeyboard(wl_resource* keyboard)
{
    sendArrayOfKeys(keyboard, wl_display_next_serial(server_.display), keyboardFocus_->resource(), pressed_);
    sendModifiers(keyboard);
}

void Seat::setKeyboardFocus(Surface* surface)
{
    // Setting the same surface again sends no events and writes no log line.
    if (surface == keyboardFocus_)
        return;
    const uint32_t serial = wl_display_next_serial(server_.display);
    for (wl_resource* keyboard : focusedKeyboards())
        wl_keyboard_send_leave(keyboard, serial, keyboardFocus_->resource());
    // The leave events above had to name the old surface, so the focus changes only after they are
    // sent.
    keyboardFocus_ = surface;
    for (wl_resource* keyboard : focusedKeyboards())
        enterKeyboard(keyboard);
    server_.log.write(surface ? "keyboard-focus " + pidField(surface->client())
                              : std::string("keyboard-focus none"));
}

// Searches the first layout for a key that gives the keysym with no modifier, then for one that
// gives it with Shift alone. On the us layout, 'a' is found in the first pass, while '!' is found
// in the second, as Shift with the 1 key. position is written only on success.
bool Seat::findKey(xkb_keysym_t keysym, KeyPosition& position) const
{
    const xkb_mod_mask_t shiftMask = 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    // The unshifted level first: '<' is a key of its own on a pc105 keyboard, not only Shift+comma.
    for (const bool shifted : {false, true}) {
        const xkb_mod_mask_t wanted = shifted ? shiftMask : 0;
        for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap_);
             keycode <= xkb_keymap_max_keycode(keymap_); ++keycode) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, keycode, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, level, &syms);
                // A level that gives no keysym or several at once is passed over, since a tap
                // there would not yield just the wanted one.
                if (count != 1 || syms[0] != keysym)
                    continue;
                xkb_mod_mask_t masks[8];
                const size_t maskCount =
                    xkb_keymap_key_get_mods_for_level(keymap_, keycode, 0, level, masks, 8);
                // Several modifier sets can lead to one level, so it is enough that one of them is
                // exactly the wanted mask. A character that needs some other modifier matches in
                // neither pass.
                if (std::find(masks, masks + maskCount, wanted) != masks + maskCount) {
                    position = {keycode, shifted};
                    return true;
                }
            }
        }
    }
    return false;
}

uint32_t Seat::nextTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
    // Each time is at least 5 ms after the one before: with the last at 1000 and the clock still
    // at 1000 the result is 1005, then 1010. In a fast run the times therefore get ahead of the
    // clock.
    lastTime_ = std::max(ms, lastTime_ + typingStepMs);
    return lastTime_;
}

void Seat::sendModifiers(wl_resource* keyboard)
{
    wl_keyboard_send_modifiers(keyboard, wl_display_next_serial(server_.display), sentModifiers_[0],
                               sentModifiers_[1], sentModifiers_[2], sentModifiers_[3]);
}

void Seat::sendModifiersIfChanged()
{
    const uint32_t now[4] = {xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                             xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                             xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                             xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
    // Most keys leave the modifiers alone, and then no event is due.
    if (std::equal(now, now + 4, sentModifiers_))
        return;
    // Recorded even when no keyboard has the focus, because the next enterKeyboard sends these
    // values.
    std::copy(now, now + 4, sentModifiers_);
    for (wl_resource* keyboard : focusedKeyboards())
        sendModifiers(keyboard);
}

// Pressing a key that is down or releasing one that is up does nothing, so callers may repeat
// themselves without sending clients doubled events.
void Seat::sendKey(xkb_keycode_t keycode, bool pressed)
{
    const bool isDown = std::find(pressed_.begin(), pressed_.end(), keycode) != pressed_.end();
    if (isDown == pressed)
        return;
    if (pressed)
        pressed_.push_back(keycode);
    else
        std::erase(pressed_, keycode);
    // The state follows the key even with no focused client, so that a surface focused later is
    // told of the right keys and modifiers.
    xkb_state_update_key(state_, keycode, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    const uint32_t serial = wl_display_next_serial(server_.display);
    const uint32_t time = nextTime();
    for (wl_resource* keyboard : focusedKeyboards())
        wl_keyboard_send_key(keyboard, serial, time, keycode - evdevOffset,
                             pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // The key event goes out first and the modifiers it caused after it: pressing Shift sends the
    // Shift key, then the new mask.
    sendModifiersIfChanged();
}

Seat::KeyResult Seat::tapKeysym(xkb_keysym_t keysym)
{
    KeyPosition position;
    if (!findKey(keysym, position))
        return KeyResult::NotInKeymap;
    // A Shift that is already held serves for this tap as well and stays down afterwards.
    const bool shiftAlreadyDown =
        std::find(pressed_.begin(), pressed_.end(), shiftKeycode_) != pressed_.end();
    if (position.shifted && !shiftAlreadyDown)
        sendKey(shiftKeycode_, true);
    // For 'A' the client sees Shift down, A down, A up and Shift up, with the modifiers sent after
    // each Shift event.
    sendKey(position.keycode, true);
    sendKey(position.keycode, false);
    if (position.shifted && !shiftAlreadyDown)
        sendKey(shiftKeycode_, false);
    return KeyResult::Sent;
}

Seat::KeyResult Seat::tap(std::string_view keysymName)
{
    const xkb_keysym_t keysym = keysymFromName(keysymName);
    // A name that means nothing is told apart from a real keysym that this keymap has no key for;
    // tapKeysym reports the latter.
    if (keysym == XKB_KEY_NoSymbol)
        return KeyResult::UnknownKeysym;
    return tapKeysym(keysym);
}

Seat::KeyResult Seat::type(std::string_view text)
{
    std::vector<xkb_keysym_t> keysyms;
    for (const char character : text) {
        // Each byte is taken as one code point. The cast keeps a byte above 0x7f from becoming
        // negative and then a huge number.
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(static_cast<unsigned char>(character));
        KeyPosition position;
        if (keysym == XKB_KEY_NoSymbol)
            return KeyResult::UnknownKeysym;
        if (!findKey(keysym, position))
            return KeyResult::NotInKeymap;
        keysyms.push_back(keysym);
    }
    // Checked whole first, so a text with one untypeable character types nothing.
    for (const xkb_keysym_t keysym : keysyms)
        tapKeysym(keysym);
    return KeyResult::Sent;
}

// Leaves the key down until a second call with down set to false. Keys held this way are listed in
// the enter event of any surface focused meanwhile.
Seat::KeyResult Seat::hold(std::string_view keysymName, bool down)
{
    const xkb_keysym_t keysym = keysymFromName(keysymName);
    if (keysym == XKB_KEY_NoSymbol)
        return KeyResult::UnknownKeysym;
    KeyPosition position;
    if (!findKey(keysym, position))
        return KeyResult::NotInKeymap;
    // Shift goes down before the key and comes up after it, so the key is pressed and released
    // under the modifier it needs.
    if (down && position.shifted)
        sendKey(shiftKeycode_, true);
    sendKey(position.keycode, down);
    if (!down && position.shifted)
        sendKey(shiftKeycode_, false);
    return KeyResult::Sent;
}

// Sends a whole click at x, y in the surface's own coordinates: a change of focus if needed, then
// motion, press and release. The pointer focus stays on the surface, so a second click there sends
// no new enter.
void Seat::click(Surface* surface, double x, double y, uint32_t button)
{
    // A null target gives an empty list, so the loops below never touch a missing old focus or a
    // null surface.
    auto pointersOf = [this](Surface* target) {
        std::vector<wl_resource*> result;
        for (wl_resource* pointer : pointers_)
            if (target && wl_resource_get_client(pointer) == target->client())
                result.push_back(pointer);
        return result;
    };
    // A frame marks the events before it as belonging together. Pointers of versions without the
    // event get none.
    auto frame = [](wl_resource* pointer) {
        if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION)
            wl_pointer_send_frame(pointer);
    };
    const wl_fixed_t fx = wl_fixed_from_double(x);
    const wl_fixed_t fy = wl_fixed_from_double(y);
    if (pointerFocus_ != surface) {
        // Leave and enter are two halves of one change of focus and share a serial.
        const uint32_t serial = wl_display_next_serial(server_.display);
        for (wl_resource* pointer : pointersOf(pointerFocus_)) {
            wl_pointer_send_leave(pointer, serial, pointerFocus_->resource());
            frame(pointer);
        }
        // The old surface has to be read for the leave events before this line replaces it.
        pointerFocus_ = surface;
        for (wl_resource* pointer : pointersOf(surface)) {
            wl_pointer_send_enter(pointer, serial, surface->resource(), fx, fy);
            frame(pointer);
        }
    }
    const uint32_t time = nextTime();
    const uint32_t pressSerial = wl_display_next_serial(server_.display);
    for (wl_resource* pointer : pointersOf(surface)) {
        // Motion is sent even right after an enter, so the position is right when the focus was
        // already here and the click lands elsewhere on the surface.
        wl_pointer_send_motion(pointer, time, fx, fy);
        frame(pointer);
        wl_pointer_send_button(pointer, pressSerial, time, button, WL_POINTER_BUTTON_STATE_PRESSED);
        frame(pointer);
    }
    // The release gets its own serial and a time at least 5 ms after the press, so the two are
    // distinct events in order.
    const uint32_t releaseTime = nextTime();
    const uint32_t releaseSerial = wl_display_next_serial(server_.display);
    for (wl_resource* pointer : pointersOf(surface)) {
        wl_pointer_send_button(pointer, releaseSerial, releaseTime, button, WL_POINTER_BUTTON_STATE_RELEASED);
        frame(pointer);
    }
}
