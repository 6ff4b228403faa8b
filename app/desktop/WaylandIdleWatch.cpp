/*
 * Opens its own connection to the Wayland compositor and turns its idle events into Qt signals.
 * Start collects the seat and the notifier through the registry callback, asks for a notification
 * and hands the connection's descriptor to a socket notifier. From then on the Qt event loop runs
 * Dispatch, which reads events and so reaches Idled and Resumed. The callbacks find their way back
 * to the watch through the Objects struct, given to them as listener data.
 */
#include "WaylandIdleWatch.h"

#include "ext-idle-notify-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <string_view>

struct WaylandIdleWatch::Objects {
    WaylandIdleWatch* owner = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    ext_idle_notification_v1* notification = nullptr;
};

namespace {
using Objects = WaylandIdleWatch::Objects;

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version)
{
    auto* objects = static_cast<Objects*>(data);
    const std::string_view kind(interface);
    // The first seat announced is the one watched; further seats are passed over because the
    // pointer is already set.
    if (kind == wl_seat_interface.name && !objects->seat)
        objects->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (kind == ext_idle_notifier_v1_interface.name && !objects->notifier)
        objects->notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, std::min(version, 1u)));
}
// Must exist even though it does nothing: libwayland aborts on an event whose listener entry is
// null.
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener = {.global = Global, .global_remove = GlobalRemove};

void Idled(void* data, ext_idle_notification_v1*)
{
    emit static_cast<Objects*>(data)->owner->Idle();
}
void Resumed(void* data, ext_idle_notification_v1*)
{
    emit static_cast<Objects*>(data)->owner->Resumed();
}
constexpr ext_idle_notification_v1_listener NotificationListener = {.idled = Idled, .resumed = Resumed};
} // namespace

WaylandIdleWatch::WaylandIdleWatch(QObject* parent) : QObject(parent) {}

WaylandIdleWatch::~WaylandIdleWatch()
{
    // Start may have stopped halfway, so each proxy is checked. They go before the disconnect,
    // which frees the display they belong to.
    if (objects_) {
        if (objects_->notification)
            ext_idle_notification_v1_destroy(objects_->notification);
        if (objects_->notifier)
            ext_idle_notifier_v1_destroy(objects_->notifier);
        if (objects_->seat)
            wl_seat_destroy(objects_->seat);
        if (objects_->registry)
            wl_registry_destroy(objects_->registry);
        delete objects_;
    }
    if (display_)
        wl_display_disconnect(display_);
}

bool WaylandIdleWatch::Start(int idleMs)
{
    // A negative time would turn into a huge unsigned timeout below.
    if (display_ || idleMs <= 0)
        return false;
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return false;
    objects_ = new Objects;
    objects_->owner = this;
    objects_->registry = wl_display_get_registry(display_);
    wl_registry_add_listener(objects_->registry, &RegistryListener, objects_);
    // Globals arrive as events, so seat and notifier are still null until this round trip has run
    // Global for each of them.
    if (wl_display_roundtrip(display_) < 0 || !objects_->seat || !objects_->notifier)
        return false;
    objects_->notification =
        ext_idle_notifier_v1_get_idle_notification(objects_->notifier, std::uint32_t(idleMs), objects_->seat);
    ext_idle_notification_v1_add_listener(objects_->notification, &NotificationListener, objects_);
    // Requests sit in the client's buffer; without the flush the compositor might not learn of the
    // notification before the event loop waits for its events.
    wl_display_flush(display_);
    incoming_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &WaylandIdleWatch::Dispatch);
    return true;
}

void WaylandIdleWatch::Dispatch()
{
    // The notifier says there is something to read, so this does not block; a compositor that went away
    // leaves nothing to watch.
    if (wl_display_dispatch(display_) < 0)
        incoming_->setEnabled(false);
    else
        wl_display_flush(display_);
}
