#include "StartGate.h"

#include "OneCopyChannel.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Short against a start of the bar, which takes a tenth of a second or more.
constexpr std::chrono::milliseconds TryPause(5);
} // namespace

StartGate::StartGate(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR))
{
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()))
        Close();
}

StartGate::~StartGate()
{
    Close();
}

bool StartGate::Enter(int waitMs)
{
    // No gate to be had (a folder that takes no file): starts go on unordered, the bar's own lock file still
    // keeping to one copy.
    if (fd_ < 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(TryPause);
    }
    return true;
}

void StartGate::HandOn()
{
    if (fd_ < 0)
        return;
    ::fcntl(fd_, F_SETFD, 0);
    ::setenv(OneCopyChannel::StartGateVariable, std::to_string(fd_).c_str(), 1);
}

void StartGate::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
