#pragma once

#include <string>

// The event log: one line per event, "<CLOCK_MONOTONIC ns> <event> <fields>", written with one write() each
// so a reader following the file never sees half a line and nothing waits in a buffer.
class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    bool open(const std::string& path);
    void write(const std::string& event);

private:
    int fd_ = -1;
};
