#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "ext-session-lock-v1-client-protocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A raw libwayland client for the test compositor's own test: it binds the globals, makes locks, lock
// surfaces and wl_shm buffers, and records every event the compositor sends, decoding keys with the keymap it
// is given.
class WaylandTestClient {
public:
    struct Output {
        WaylandTestClient* client = nullptr;
        wl_output* output = nullptr;
        uint32_t globalName = 0;
        int width = 0;
        int height = 0;
        int scale = 1;
        std::string name;
        bool done = false;
        bool removed = false;
    };
    struct Lock {
        ext_session_lock_v1* lock = nullptr;
        bool locked = false;
        bool finished = false;
    };
    struct LockSurface {
        ext_session_lock_surface_v1* lockSurface = nullptr;
        wl_surface* surface = nullptr;
        uint32_t serial = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        int configures = 0;
    };
    struct Buffer {
        wl_buffer* buffer = nullptr;
        int width = 0;
        int height = 0;
        bool released = false;
    };
    struct PointerEvent {
        std::string kind; // enter, leave, motion, button
        wl_surface* surface = nullptr;
        double x = 0;
        double y = 0;
        uint32_t button = 0;
        bool pressed = false;
    };
    using PixelFunction = std::function<uint32_t(int x, int y)>;

    WaylandTestClient() = default;
    ~WaylandTestClient();
    WaylandTestClient(const WaylandTestClient&) = delete;
    WaylandTestClient& operator=(const WaylandTestClient&) = delete;

    // Connects to the socket in $XDG_RUNTIME_DIR and binds every global; false if any is missing.
    bool connect(const std::string& socketName);
    // False once the connection has failed (a protocol error or the compositor dropped it).
    bool roundtrip();
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs);
    // "interface code" of the protocol error that ended the connection, or empty.
    std::string protocolError() const;

    Lock* lock();
    wl_surface* surface(); // destroyed with the client
    // The two destructor requests of a lock; the proxy is gone after either.
    void unlockAndDestroy(Lock* lock);
    void destroy(Lock* lock);
    LockSurface* lockSurface(Lock* lock, Output* output, wl_surface* surface = nullptr);
    Buffer* buffer(int width, int height, uint32_t format, const PixelFunction& pixel);
    void ack(LockSurface* lockSurface);
    void commit(LockSurface* lockSurface, Buffer* buffer, int scale = 1);
    // Lock surfaces with buffers of one colour on every output; true once `locked` came.
    bool lockEveryOutput(Lock*& lock, uint32_t colour = 0xff203040);

    void bindKeyboard();
    void bindPointer();
    ext_idle_notification_v1* idleNotification(uint32_t timeoutMs);

    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    ext_session_lock_manager_v1* lockManager = nullptr;
    ext_idle_notifier_v1* idleNotifier = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Lock>> locks;
    std::vector<std::unique_ptr<LockSurface>> lockSurfaces;
    std::vector<std::unique_ptr<Buffer>> buffers;

    // Keyboard: the keysyms pressed, as xkb names, with "Alt+" or "Control+" when those were held; modifier
    // keys themselves are left out.
    std::vector<std::string> pressedKeysyms;
    wl_surface* keyboardFocus = nullptr;
    bool keymapReceived = false;
    int repeatRate = -1;
    std::vector<PointerEvent> pointerEvents;
    int idled = 0;
    int resumed = 0;

private:
    static const wl_registry_listener registryListener;
    static const wl_output_listener outputListener;
    static const ext_session_lock_v1_listener lockListener;
    static const ext_session_lock_surface_v1_listener lockSurfaceListener;
    static const wl_buffer_listener bufferListener;
    static const wl_keyboard_listener keyboardListener;
    static const wl_pointer_listener pointerListener;
    static const ext_idle_notification_v1_listener idleListener;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void keymap(void* data, wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size);
    static void key(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t key,
                    uint32_t state);
    static void modifiers(void* data, wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                          uint32_t latched, uint32_t locked, uint32_t group);

    wl_registry* registry_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    std::vector<wl_surface*> surfaces_;
    std::vector<ext_idle_notification_v1*> notifications_;
    xkb_context* xkbContext_ = nullptr;
    xkb_keymap* xkbKeymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
};
