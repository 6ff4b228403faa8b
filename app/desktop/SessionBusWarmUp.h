#pragma once

#include <thread>

// Connects to the session bus on a second thread while the first builds the splash. Qt's platform asks for
// the bus itself (the screen reader's bridge, the global menu) and waits for it the first time; where no bus
// address is set, libdbus first starts a bus through dbus-launch. Qt keeps one connection for the process,
// so its own request later finds it made, or waits for this one. Only where Qt's platform uses the bus (X11
// and Wayland); made once the application exists. The destructor waits for the thread.
class SessionBusWarmUp {
public:
    SessionBusWarmUp();
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

private:
    std::thread thread_;
};
