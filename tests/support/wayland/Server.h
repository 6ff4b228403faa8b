#pragma once

#include "ControlChannel.h"
#include "EventLog.h"
#include "IdleNotifier.h"
#include "Options.h"
#include "Outputs.h"
#include "Seat.h"
#include "SessionLock.h"
#include "Surfaces.h"

#include <string>
#include <sys/types.h>

struct wl_client;
struct wl_display;
struct wl_resource;

// The whole compositor: one display, one event loop, and the parts that make up its globals. The parts know
// one another through this object.
struct Server {
    explicit Server(const Options& options);

    Options options;
    wl_display* display = nullptr;
    EventLog log;
    Outputs outputs;
    Surfaces surfaces;
    Seat seat;
    SessionLock lock;
    IdleNotifier idle;
    ControlChannel control;
};

pid_t pidOf(wl_client* client);
std::string pidField(wl_client* client); // "pid=42"

// Posts a protocol error on resource and logs it first, so a test sees which rule a client broke.
void postProtocolError(Server& server, wl_resource* resource, unsigned code, const char* codeName,
                       const std::string& message);
