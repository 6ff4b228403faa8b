/*
 * Appends timestamped event lines to a file that each open starts afresh. Until open succeeds,
 * write does nothing.
 */
#include "EventLog.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

EventLog::~EventLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool EventLog::open(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    return fd_ >= 0;
}

void EventLog::write(const std::string& event)
{
    if (fd_ < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds join into one number: 12 s and 5 ns give 12000000005.
    const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    const std::string line = std::to_string(nanoseconds) + ' ' + event + '\n';
    // A full disk loses log lines, never the compositor.
    [[maybe_unused]] const auto written = ::write(fd_, line.data(), line.size());
}
