#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Server;
struct wl_global;
struct wl_resource;
class Surface;

// wl_seat with a keyboard and a pointer. The keyboard's keymap is xkbcommon's from the default names (evdev,
// pc105, us), and the seat keeps its own xkb_state so the modifiers it reports follow the keys it sends.
class Seat {
public:
    explicit Seat(Server& server) : server_(server) {}
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    bool init();

    void setKeyboardFocus(Surface* surface);
    Surface* keyboardFocus() const { return keyboardFocus_; }
    void forgetSurface(Surface* surface);

    enum class KeyResult { Sent, UnknownKeysym, NotInKeymap };
    // Press and release, with Shift held around it when the keysym is on the shifted level.
    KeyResult tap(std::string_view keysymName);
    KeyResult type(std::string_view text);
    KeyResult hold(std::string_view keysymName, bool down);
    void click(Surface* surface, double x, double y, uint32_t button);

    // Seat requests, called from the protocol glue.
    void addSeatResource(wl_resource* resource);
    void addKeyboard(wl_resource* keyboard);
    void addPointer(wl_resource* pointer);
    void removeResource(wl_resource* resource);

private:
    struct KeyPosition {
        xkb_keycode_t keycode = 0;
        bool shifted = false;
    };
    bool findKey(xkb_keysym_t keysym, KeyPosition& position) const;
    KeyResult tapKeysym(xkb_keysym_t keysym);
    void sendKey(xkb_keycode_t keycode, bool pressed);
    void sendModifiersIfChanged();
    void sendModifiers(wl_resource* keyboard);
    void enterKeyboard(wl_resource* keyboard);
    std::vector<wl_resource*> focusedKeyboards() const;
    uint32_t nextTime();

    Server& server_;
    wl_global* global_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_keycode_t shiftKeycode_ = 0;
    int keymapFd_ = -1;
    uint32_t keymapSize_ = 0;
    std::vector<wl_resource*> seats_;
    std::vector<wl_resource*> keyboards_;
    std::vector<wl_resource*> pointers_;
    std::vector<xkb_keycode_t> pressed_;
    Surface* keyboardFocus_ = nullptr;
    Surface* pointerFocus_ = nullptr;
    uint32_t sentModifiers_[4] = {};
    uint32_t lastTime_ = 0;
};
