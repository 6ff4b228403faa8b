#pragma once

#include <cstdint>
#include <vector>

struct Server;
struct wl_global;
struct wl_resource;

// ext_idle_notifier_v1. Idleness here is whatever the control channel says: `idle` makes every notification
// idle, `resume` makes it active again; each is told only of a change, as the protocol requires.
class IdleNotifier {
public:
    explicit IdleNotifier(Server& server) : server_(server) {}
    bool init();

    int count() const { return static_cast<int>(notifications_.size()); }
    int setIdle(bool idle); // how many were told

    struct Notification {
        wl_resource* resource = nullptr;
        IdleNotifier* owner = nullptr;
        bool idle = false;
    };
    void add(wl_resource* resource, uint32_t timeoutMs);
    void remove(Notification* notification);

private:
    Server& server_;
    wl_global* global_ = nullptr;
    std::vector<Notification*> notifications_;
};
