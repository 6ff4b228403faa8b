/*
 * Serves line commands on a Unix socket from inside the Wayland display's own event loop, so no
 * thread is needed and nothing here may block. A readable peer's bytes gather in its input, each
 * finished line goes through the handler, and the answers gather in its output for writeTo to
 * send. While answers are stuck there, the peer is watched for writing alone and its further
 * commands wait in the socket. Dropping a peer frees it, so no caller may touch it afterwards.
 * close must run while the display still exists.
 */
#include "ControlChannel.h"

#include <wayland-server-core.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr size_t maxPeers = 32;
constexpr size_t maxUnreadAnswers = 64 * 1024;
constexpr int halfLineDeadlineMs = 5000;

// Bytes from 0x80 up fail whether char is signed or not: signed they are negative, unsigned they
// lie above 0x7f. The carriage return passes so that CRLF line ends work; readFrom strips it.
bool isLineCharacter(char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\r';
}
} // namespace

// The event loop keeps a raw pointer to this as callback data. Holding each one by unique_ptr
// keeps its address fixed when the vector grows.
struct ControlChannel::Peer {
    ControlChannel* channel = nullptr;
    int fd = -1;
    wl_event_source* source = nullptr;
    wl_event_source* deadline = nullptr;
    std::string input;
    std::string output;
    bool quitAfterWrite = false;
};

ControlChannel::ControlChannel() = default;

ControlChannel::~ControlChannel()
{
    close();
}

void ControlChannel::close()
{
    // drop erases the peer from the vector, so the loop takes the last one until none is left
    // rather than iterating.
    while (!peers_.empty())
        drop(*peers_.back());
    if (listenSource_)
        wl_event_source_remove(listenSource_);
    listenSource_ = nullptr;
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
    listenFd_ = -1;
}

bool ControlChannel::listen(wl_display* display, const std::string& path, Handler handler, std::string& error)
{
    display_ = display;
    handler_ = std::move(handler);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The ending NUL needs room too, so a path exactly as long as the array is refused.
    if (path.size() >= sizeof(address.sun_path)) {
        error = "control socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket left by a compositor that died is replaced; any other file is left alone.
    struct stat existing {};
    // lstat looks at the name itself, so a symbolic link counts as another file even when it
    // points to a socket.
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = "control path exists and is not a socket: " + path;
            return false;
        }
        ::unlink(path.c_str());
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // bind creates the socket file under the umask, so only the owner gets access. The mask
    // belongs to the whole process and is put back whether or not bind succeeded.
    const mode_t oldMask = ::umask(0077);
    const bool bound =
        listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listenFd_, 8) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    listenSource_ = wl_event_loop_add_fd(wl_display_get_event_loop(display_), listenFd_, WL_EVENT_READABLE,
                                         acceptPeer, this);
    return listenSource_ != nullptr;
}

int ControlChannel::acceptPeer(int fd, uint32_t, void* data)
{
    auto* self = static_cast<ControlChannel*>(data);
    const int peerFd = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peerFd < 0)
        return 0;
    // The extra connection is accepted and then closed; left in the queue, it would keep the
    // listening socket readable and wake the loop without end.
    if (self->peers_.size() >= maxPeers) {
        ::close(peerFd);
        return 0;
    }
    auto peer = std::make_unique<Peer>();
    peer->channel = self;
    peer->fd = peerFd;
    wl_event_loop* loop = wl_display_get_event_loop(self->display_);
    peer->source = wl_event_loop_add_fd(loop, peerFd, WL_EVENT_READABLE, peerReady, peer.get());
    // The timer starts unarmed; readFrom arms it when half a line is waiting and disarms it with
    // 0.
    peer->deadline = wl_event_loop_add_timer(loop, peerTimedOut, peer.get());
    self->peers_.push_back(std::move(peer));
    return 0;
}

int ControlChannel::peerReady(int, uint32_t mask, void* data)
{
    auto* peer = static_cast<Peer*>(data);
    ControlChannel* self = peer->channel;
    if (mask & (WL_EVENT_HANGUP | WL_EVENT_ERROR)) {
        self->drop(*peer);
        return 0;
    }
    if (mask & WL_EVENT_WRITABLE) {
        self->writeTo(*peer); // may drop the peer
        return 0;
    }
    if (mask & WL_EVENT_READABLE)
        self->readFrom(*peer);
    return 0;
}

int ControlChannel::peerTimedOut(void* data)
{
    auto* peer = static_cast<Peer*>(data);
    peer->channel->drop(*peer);
    return 0;
}

void ControlChannel::readFrom(Peer& peer)
{
    char buffer[maxLine];
    const ssize_t got = ::read(peer.fd, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        drop(peer);
        return;
    }
    if (got < 0)
        return;
    peer.input.append(buffer, static_cast<size_t>(got));
    size_t newline;
    // One read may bring several lines or a part of one: "a\nb\nc" runs a and b and leaves c for
    // the next read.
    while ((newline = peer.input.find('\n')) != std::string::npos) {
        std::string line = peer.input.substr(0, newline);
        peer.input.erase(0, newline + 1);
        if (line.size() > maxLine || !std::all_of(line.begin(), line.end(), isLineCharacter)) {
            drop(peer);
            return;
        }
        std::erase(line, '\r');
        Answer answer = handler_(line);
        wl_display_flush_clients(display_);
        peer.output += answer.line + '\n';
        // Lines sent after the quitting command are thrown away unrun.
        if (answer.quit) {
            peer.quitAfterWrite = true;
            peer.input.clear();
            break;
        }
    }
    // What is left has no newline yet. Checking it now bounds the memory and refuses bad bytes
    // without waiting for the line to end.
    if (peer.input.size() > maxLine || !std::all_of(peer.input.begin(), peer.input.end(), isLineCharacter)) {
        drop(peer);
        return;
    }
    // A peer that starts a line has a deadline to end it.
    wl_event_source_timer_update(peer.deadline, peer.input.empty() ? 0 : halfLineDeadlineMs);
    writeTo(peer);
}

void ControlChannel::writeTo(Peer& peer)
{
    while (!peer.output.empty()) {
        const ssize_t sent = ::send(peer.fd, peer.output.data(), peer.output.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno == EAGAIN)
            break;
        if (sent <= 0) {
            drop(peer);
            return;
        }
        peer.output.erase(0, static_cast<size_t>(sent));
    }
    // This comes after the sending loop, so the quitting command's answer is offered to the socket
    // before the display stops.
    if (peer.quitAfterWrite) {
        wl_display_terminate(display_);
        return;
    }
    if (peer.output.size() > maxUnreadAnswers) {
        drop(peer);
        return;
    }
    // A socket with room is writable all the time, so watching for that with nothing to send would
    // spin the loop.
    wl_event_source_fd_update(peer.source, peer.output.empty() ? WL_EVENT_READABLE : WL_EVENT_WRITABLE);
}

// The erase destroys the peer, so it comes last, and the caller's reference is dead on return.
void ControlChannel::drop(Peer& peer)
{
    wl_event_source_remove(peer.source);
    wl_event_source_remove(peer.deadline);
    ::close(peer.fd);
    std::erase_if(peers_, [&peer](const auto& held) { return held.get() == &peer; });
}
