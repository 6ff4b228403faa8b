#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_event_source;

// The control socket: a Unix stream socket taking one command a line and giving one answer line each. Every
// peer is held to a bounded line, printable text, a deadline for a half-sent line and a bounded backlog of
// answers it does not read; one that breaks any of these is dropped, the others go on.
class ControlChannel {
public:
    struct Answer {
        std::string line;
        bool quit = false;
    };
    using Handler = std::function<Answer(std::string_view command)>;

    ControlChannel();
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Before every answer the display's clients are flushed, so the Wayland events a command caused are on
    // their way before its caller hears `ok`.
    bool listen(wl_display* display, const std::string& path, Handler handler, std::string& error);
    // Drops every peer and removes the socket; before the display goes.
    void close();

    static constexpr size_t maxLine = 4096;

private:
    struct Peer;
    static int acceptPeer(int fd, uint32_t mask, void* data);
    static int peerReady(int fd, uint32_t mask, void* data);
    static int peerTimedOut(void* data);
    void readFrom(Peer& peer);
    void writeTo(Peer& peer);
    void drop(Peer& peer);

    wl_display* display_ = nullptr;
    Handler handler_;
    std::string path_;
    int listenFd_ = -1;
    wl_event_source* listenSource_ = nullptr;
    std::vector<std::unique_ptr<Peer>> peers_;
};
