/*
 * Offers the idle-notify global and keeps a list of the notifications clients create. No clock
 * runs here: a requested timeout is only logged, and setIdle alone sends the events. Each
 * notification is a heap object tied to its resource, whose destructor calls remove to unlist and
 * free it.
 */
#include "IdleNotifier.h"

#include "Server.h"

#include "ext-idle-notify-v1-server-protocol.h"

#include <algorithm>

namespace {
constexpr int notifierVersion = 1;

void destroyResource(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}

const struct ext_idle_notification_v1_interface notificationImplementation = {destroyResource};

// Runs on a client's destroy request and also when the client disconnects, so the list keeps no
// dead resource.
void notificationDestroyed(wl_resource* resource)
{
    auto* notification = static_cast<IdleNotifier::Notification*>(wl_resource_get_user_data(resource));
    notification->owner->remove(notification);
}

void getIdleNotification(wl_client* client, wl_resource* notifier, uint32_t id, uint32_t timeout,
                         wl_resource*)
{
    wl_resource* resource = wl_resource_create(client, &ext_idle_notification_v1_interface,
                                               wl_resource_get_version(notifier), id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    // The notification belongs to the IdleNotifier, not to the notifier resource, so it lives on
    // when the client destroys the latter.
    static_cast<IdleNotifier*>(wl_resource_get_user_data(notifier))->add(resource, timeout);
}

const struct ext_idle_notifier_v1_interface notifierImplementation = {destroyResource, getIdleNotification};

void bindNotifier(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &ext_idle_notifier_v1_interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &notifierImplementation, data, nullptr);
}
} // namespace

bool IdleNotifier::init()
{
    global_ = wl_global_create(server_.display, &ext_idle_notifier_v1_interface, notifierVersion, this,
                               bindNotifier);
    return global_ != nullptr;
}

void IdleNotifier::add(wl_resource* resource, uint32_t timeoutMs)
{
    // It starts as active even if setIdle(true) has run before, so it hears of idleness only at
    // the next such call.
    auto* notification = new Notification{resource, this, false};
    wl_resource_set_implementation(resource, &notificationImplementation, notification,
                                   notificationDestroyed);
    notifications_.push_back(notification);
    server_.log.write("idle-notification timeout=" + std::to_string(timeoutMs) + ' ' +
                      pidField(wl_resource_get_client(resource)));
}

void IdleNotifier::remove(Notification* notification)
{
    std::erase(notifications_, notification);
    delete notification;
}

// With three notifications, one of them idle already, setIdle(true) sends two events and returns
// 2; called again it sends none and returns 0.
int IdleNotifier::setIdle(bool idle)
{
    int told = 0;
    for (Notification* notification : notifications_) {
        if (notification->idle == idle)
            continue;
        notification->idle = idle;
        if (idle)
            ext_idle_notification_v1_send_idled(notification->resource);
        else
            ext_idle_notification_v1_send_resumed(notification->resource);
        ++told;
    }
    server_.log.write(std::string(idle ? "idled" : "resumed") + " notifications=" + std::to_string(told));
    return told;
}
