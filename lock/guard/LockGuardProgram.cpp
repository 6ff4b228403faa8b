// orvane-lock-guard SOCKET BAR_PROGRAM RRGGBB, with the socket at SOCKET listening on descriptor 3.
//
// Holds the keyboard and the pointer for the bar's X11 lock and hands their input to the bar's windows, so
// that the lock outlives the bar: X grabs cannot pass from one client to another without a moment in which
// nobody holds them, so the guard takes them once and keeps them until the bar says the lock has ended with
// the password. If the bar's connection closes without that (it crashed or was killed), the guard raises its
// own cover over everything and starts the bar again locked. Plain C++ over xcb, no Qt and nothing of the
// bar: it holds no typed password, and it may outlive the bar.
#include "GuardChannel.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int ListeningDescriptor = 3;
// Local peers are not trusted: only a few at once, each with little time to say what it wants.
constexpr size_t MostPeers = 4;
constexpr milliseconds PeerDeadline(2000);
// The bar that starts the guard connects at once; a guard nobody asks for ends.
constexpr milliseconds FirstBarDeadline(10000);
// A bar started again after a crash has this long to ask, then another is started, each wait longer.
constexpr milliseconds RestartDeadline(20000);
constexpr int MostRestarts = 5;
constexpr milliseconds GrabRetryPause(50);
// While no bar is served, the cover is put back on top this often at the least.
constexpr milliseconds KeepOnTopInterval(250);
constexpr int PollTickMs = 100;
// Deeper than any window tree the lock's windows sit in.
constexpr int MostWindowDepth = 32;
constexpr int HexBase = 16;
constexpr int ExitGone = 2;
// A shell's status for a program that could not be run.
constexpr int ExitNotRun = 127;
// What the server adds to the type of an event a client sent.
constexpr uint8_t SentBit = 0x80;
// _NET_WM_PID is one 32-bit number.
constexpr uint8_t CardinalBits = 32;
constexpr int CardinalBytes = 4;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

struct Peer {
    int fd = -1;
    pid_t pid = 0;
    std::string received;
    Clock::time_point deadline;
};

void Say(const char* text)
{
    std::fprintf(stderr, "orvane-lock-guard: %s\n", text);
}

void Send(int fd, const char* line)
{
    const std::string text = std::string(line) + '\n';
    // A peer that reads nothing loses the line; the guard never waits for it.
    [[maybe_unused]] const ssize_t sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The same file, by device and inode, so a peer's program is known however it was named.
bool SameFile(const char* a, const char* b)
{
    struct stat first {
    }, second{};
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

class Guard {
public:
    Guard(std::string socketPath, std::string barProgram, uint32_t colour, rlimit coreLimit)
        : socketPath_(std::move(socketPath)), barProgram_(std::move(barProgram)), colour_(colour),
          coreLimit_(coreLimit)
    {}

    int Run();

private:
    bool ConnectDisplay();
    [[noreturn]] void Finish(int status);
    void Accept();
    void Read(size_t index);
    void Drop(size_t index);
    void OnLine(size_t index, const std::string& line);
    void Serve(size_t index, int patienceMs, xcb_window_t window);
    const char* TakeGrabs(int patienceMs);
    void OnBarGone();
    void StartBar();
    void KeepOnTop();
    void Raise();
    void HandleEvents();
    void Forward(xcb_generic_event_t* event);
    bool IsBars(xcb_window_t window);
    xcb_window_t DeepestAt(int16_t x, int16_t y);
    void Sync();
    std::string HeldLine() const { return std::string(GuardChannel::Held) + ' ' + std::to_string(cover_); }

    std::string socketPath_;
    std::string barProgram_;
    uint32_t colour_;
    rlimit coreLimit_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t cover_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
    uint32_t idMask_ = 0;
    std::vector<Peer> peers_;
    // The bar that asked this guard to stand by for its next lock, among peers_.
    int standbyFd_ = -1;
    // The served bar's connection among peers_, and what its windows are known by.
    int barFd_ = -1;
    pid_t barPid_ = 0;
    uint32_t barIdBase_ = 0;
    xcb_window_t barWindow_ = XCB_NONE;
    bool held_ = false;
    bool orphaned_ = false;
    int restarts_ = 0;
    Clock::time_point nextRestart_;
    Clock::time_point nextOnTop_;
    const Clock::time_point started_ = Clock::now();
};

bool Guard::ConnectDisplay()
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_))
        return false;
    fcntl(xcb_get_file_descriptor(connection_), F_SETFD, FD_CLOEXEC);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    root_ = screen->root;
    idMask_ = xcb_get_setup(connection_)->resource_id_mask;

    uint32_t pixel = screen->black_pixel;
    constexpr int RedShift = 16, GreenShift = 8, ChannelMask = 0xff, ToSixteenBits = 257;
    const Reply<xcb_alloc_color_reply_t> allocated(xcb_alloc_color_reply(
        connection_,
        xcb_alloc_color(connection_, screen->default_colormap,
                        uint16_t(((colour_ >> RedShift) & ChannelMask) * ToSixteenBits),
                        uint16_t(((colour_ >> GreenShift) & ChannelMask) * ToSixteenBits),
                        uint16_t((colour_ & ChannelMask) * ToSixteenBits)),
        nullptr));
    if (allocated)
        pixel = allocated->pixel;

    cover_ = xcb_generate_id(connection_);
    // Out of the window manager's hands, over the whole root (every monitor), below the bar's lock window
    // while the bar lives: mapped before it, and never raised while a bar is served.
    const uint32_t values[] = {pixel, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, cover_, root_, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const uint32_t rootEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, rootEvents);
    constexpr char PidName[] = "_NET_WM_PID";
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof PidName - 1, PidName), nullptr));
    if (!atom)
        return false;
    pidAtom_ = atom->atom;
    return !xcb_connection_has_error(connection_);
}

void Guard::Sync()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void Guard::Finish(int status)
{
    // The socket goes first, so the next lock never finds a guard that is ending.
    struct stat listening {
    }, named{};
    if (fstat(ListeningDescriptor, &listening) == 0 && lstat(socketPath_.c_str(), &named) == 0 &&
        listening.st_ino == named.st_ino && listening.st_dev == named.st_dev)
        unlink(socketPath_.c_str());
    close(ListeningDescriptor);
    if (connection_ && !xcb_connection_has_error(connection_)) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        xcb_destroy_window(connection_, cover_);
        Sync();
    }
    // Closing the bar's connection tells it that everything has been let go.
    std::exit(status);
}

const char* Guard::TakeGrabs(int patienceMs)
{
    const Clock::time_point deadline = Clock::now() + milliseconds(patienceMs);
    for (;;) {
        // Not to the owner's windows: every event comes here and goes on only to the bar's windows.
        const Reply<xcb_grab_keyboard_reply_t> keyboard(
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        const char* failed = nullptr;
        if (!keyboard || keyboard->status != XCB_GRAB_STATUS_SUCCESS) {
            failed = GuardChannel::FailedKeyboard;
        } else {
            const Reply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
                connection_,
                xcb_grab_pointer(connection_, 0, root_,
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                     XCB_EVENT_MASK_POINTER_MOTION,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                 XCB_CURRENT_TIME),
                nullptr));
            if (pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS)
                return nullptr;
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            xcb_flush(connection_);
            failed = GuardChannel::FailedPointer;
        }
        if (Clock::now() >= deadline)
            return failed;
        std::this_thread::sleep_for(GrabRetryPause);
    }
}

void Guard::Accept()
{
    const int fd = accept4(ListeningDescriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
        close(fd);
        return;
    }
    // The oldest of the others makes room: a bar asks at once, so peers that keep the room full cannot keep
    // it out.
    if (peers_.size() >= MostPeers) {
        for (size_t i = 0; i < peers_.size(); ++i) {
            if (peers_[i].fd != barFd_ && peers_[i].fd != standbyFd_) {
                Drop(i);
                break;
            }
        }
    }
    peers_.push_back({fd, peer.pid, {}, Clock::now() + PeerDeadline});
}

void Guard::Drop(size_t index)
{
    if (peers_[index].fd == standbyFd_)
        standbyFd_ = -1;
    close(peers_[index].fd);
    peers_.erase(peers_.begin() + long(index));
}

void Guard::Read(size_t index)
{
    Peer& peer = peers_[index];
    char chunk[GuardChannel::LongestLine + 1];
    const ssize_t got = recv(peer.fd, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        const bool wasBar = peer.fd == barFd_;
        // A bar that wanted a guard at hand has ended or no longer wants it: nothing is locked.
        if (peer.fd == standbyFd_ && !held_)
            Finish(0);
        Drop(index);
        if (wasBar)
            OnBarGone();
        return;
    }
    peer.received.append(chunk, size_t(got));
    for (size_t end;
         index < peers_.size() && (end = peers_[index].received.find('\n')) != std::string::npos;) {
        const std::string line = peers_[index].received.substr(0, end);
        peers_[index].received.erase(0, end + 1);
        const size_t before = peers_.size();
        OnLine(index, line);
        if (peers_.size() != before)
            return;
    }
    if (index < peers_.size() && peers_[index].received.size() > size_t(GuardChannel::LongestLine)) {
        // The bar never sends so much; from the bar it is dropped, anyone else goes.
        if (peers_[index].fd == barFd_)
            peers_[index].received.clear();
        else
            Drop(index);
    }
}

void Guard::OnLine(size_t index, const std::string& line)
{
    Peer& peer = peers_[index];
    if (peer.fd == barFd_) {
        if (line == GuardChannel::Unlocked)
            Finish(0);
        unsigned long window = 0;
        char extra = 0;
        const std::string windowFormat = std::string(GuardChannel::Window) + " %lu%c";
        // Only a window of the served bar's own connection.
        if (std::sscanf(line.c_str(), windowFormat.c_str(), &window, &extra) == 1 && window <= UINT32_MAX &&
            (xcb_window_t(window) & ~idMask_) == barIdBase_)
            barWindow_ = xcb_window_t(window);
        if (line.rfind(GuardChannel::Lock, 0) == 0)
            Send(peer.fd, HeldLine().c_str());
        return;
    }
    // Only the bar's own program may be served: a peer of the same user running anything else is sent away.
    const std::string program = "/proc/" + std::to_string(peer.pid) + "/exe";
    if (line == GuardChannel::Standby) {
        if (!SameFile(program.c_str(), barProgram_.c_str()) || standbyFd_ >= 0 || held_) {
            Drop(index);
            return;
        }
        standbyFd_ = peer.fd;
        peer.deadline = Clock::time_point::max();
        return;
    }
    int patienceMs = 0;
    unsigned long window = 0;
    char extra = 0;
    const std::string format = std::string(GuardChannel::Lock) + " %d %lu%c";
    if (std::sscanf(line.c_str(), format.c_str(), &patienceMs, &window, &extra) != 2 || patienceMs < 0 ||
        window > UINT32_MAX || !SameFile(program.c_str(), barProgram_.c_str())) {
        Drop(index);
        return;
    }
    if (barFd_ >= 0) {
        Send(peer.fd, GuardChannel::Busy);
        Drop(index);
        return;
    }
    Serve(index, std::min(patienceMs, GuardChannel::MostPatienceMs), xcb_window_t(window));
}

void Guard::Serve(size_t index, int patienceMs, xcb_window_t window)
{
    Peer& peer = peers_[index];
    if (!held_) {
        if (const char* failed = TakeGrabs(patienceMs)) {
            Send(peer.fd, failed);
            Finish(1);
        }
        held_ = true;
        // Under the bar's lock window, which the bar maps once it hears that the input is held.
        xcb_map_window(connection_, cover_);
        Sync();
    }
    barFd_ = peer.fd;
    standbyFd_ = -1;
    barPid_ = peer.pid;
    barIdBase_ = window & ~idMask_;
    barWindow_ = window;
    orphaned_ = false;
    Send(peer.fd, HeldLine().c_str());
}

void Guard::OnBarGone()
{
    barFd_ = -1;
    barPid_ = 0;
    barIdBase_ = 0;
    barWindow_ = XCB_NONE;
    orphaned_ = true;
    // The bar's windows went with it: nothing may show of the desktop, not for a moment.
    Raise();
    Say("the bar ended while the screen was locked; the screen stays locked and the bar is started again");
    restarts_ = 0;
    StartBar();
}

void Guard::StartBar()
{
    ++restarts_;
    nextRestart_ = Clock::now() + RestartDeadline * restarts_;
    const pid_t child = fork();
    if (child != 0)
        return;
    // Out of the guard's session, with nothing of the guard's own: what it ignores, its core limit, its
    // descriptors (all close-on-exec).
    setsid();
    setrlimit(RLIMIT_CORE, &coreLimit_);
    for (int number : {SIGHUP, SIGINT, SIGPIPE})
        std::signal(number, SIG_DFL);
    const int nothing = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(nothing, fd);
    constexpr char LockOption[] = "--lock";
    execl(barProgram_.c_str(), barProgram_.c_str(), LockOption, static_cast<char*>(nullptr));
    _exit(ExitNotRun);
}

void Guard::Raise()
{
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, cover_, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_flush(connection_);
    nextOnTop_ = Clock::now() + KeepOnTopInterval;
}

void Guard::KeepOnTop()
{
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    if (count == 0 || xcb_query_tree_children(tree.get())[count - 1] != cover_)
        Raise();
    nextOnTop_ = Clock::now() + KeepOnTopInterval;
}

bool Guard::IsBars(xcb_window_t window)
{
    // Made by the served bar's connection (the server gives each client its own range of ids) and marked
    // with its process: never another program's window, which would get the password typed into it.
    if (barFd_ < 0 || window == XCB_NONE || window == root_ || (window & ~idMask_) != barIdBase_)
        return false;
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    return property && property->format == CardinalBits &&
           xcb_get_property_value_length(property.get()) == CardinalBytes &&
           pid_t(*static_cast<const uint32_t*>(xcb_get_property_value(property.get()))) == barPid_;
}

xcb_window_t Guard::DeepestAt(int16_t x, int16_t y)
{
    xcb_window_t window = root_;
    for (int depth = 0; depth < MostWindowDepth; ++depth) {
        const Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, root_, window, x, y), nullptr));
        if (!place || place->child == XCB_NONE)
            break;
        window = place->child;
    }
    return window;
}

void Guard::Forward(xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & ~SentBit;
    // Key, button and motion events share their layout.
    auto* input = reinterpret_cast<xcb_key_press_event_t*>(event);
    xcb_window_t target = XCB_NONE;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        target = focus ? focus->focus : XCB_NONE;
        // A key pressed while the focus is on its way back to the lock (a dialog just closed, the window
        // manager's choice meanwhile) is the bar's all the same: Qt hands it to the window it has focused.
        if (!IsBars(target))
            target = barWindow_;
    } else {
        target = DeepestAt(input->root_x, input->root_y);
    }
    if (!IsBars(target))
        return;
    const Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, root_, target, input->root_x, input->root_y),
        nullptr));
    if (!place)
        return;
    xcb_key_press_event_t sent = *input;
    sent.response_type = type;
    sent.event = target;
    sent.child = XCB_NONE;
    sent.event_x = place->dst_x;
    sent.event_y = place->dst_y;
    sent.same_screen = 1;
    // With no event mask the event goes to the client that made the window: the bar, whatever it selected.
    xcb_send_event(connection_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&sent));
    xcb_flush(connection_);
}

void Guard::HandleEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const std::unique_ptr<xcb_generic_event_t, FreeReply> owned(event);
        switch (event->response_type & ~SentBit) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
            Forward(event);
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (configured->window == root_) {
                // Monitors added or removed: the cover follows the root's size.
                const uint32_t size[] = {configured->width, configured->height};
                xcb_configure_window(connection_, cover_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                     size);
                xcb_flush(connection_);
            } else if (orphaned_ && configured->window != cover_) {
                Raise();
            }
            break;
        }
        case XCB_MAP_NOTIFY:
            if (orphaned_ && reinterpret_cast<xcb_map_notify_event_t*>(event)->window != cover_)
                Raise();
            break;
        default:
            break;
        }
    }
}

int Guard::Run()
{
    if (!ConnectDisplay()) {
        Say("cannot open the display");
        Finish(ExitGone);
    }
    for (;;) {
        std::vector<pollfd> watched{{ListeningDescriptor, POLLIN, 0},
                                    {xcb_get_file_descriptor(connection_), POLLIN, 0}};
        for (const Peer& peer : peers_)
            watched.push_back({peer.fd, POLLIN, 0});
        // Events read along with a reply wait in xcb's queue, not on the socket.
        HandleEvents();
        poll(watched.data(), watched.size(), PollTickMs);
        if (xcb_connection_has_error(connection_)) {
            Say("the display has gone");
            Finish(ExitGone);
        }
        HandleEvents();
        // Peers from the back, so that dropping one leaves the indexes of those still to read.
        for (size_t i = watched.size(); i-- > 2;) {
            if (watched[i].revents & (POLLIN | POLLHUP | POLLERR))
                Read(i - 2);
        }
        if (watched[0].revents & POLLIN)
            Accept();
        const Clock::time_point now = Clock::now();
        for (size_t i = peers_.size(); i-- > 0;) {
            if (peers_[i].fd != barFd_ && peers_[i].fd != standbyFd_ && now >= peers_[i].deadline)
                Drop(i);
        }
        if (!held_ && standbyFd_ < 0 && now - started_ >= FirstBarDeadline)
            Finish(1);
        if (orphaned_) {
            if (now >= nextOnTop_)
                KeepOnTop();
            // Never the grabs or the cover let go without the password: after the last try it waits on.
            if (now >= nextRestart_ && restarts_ < MostRestarts)
                StartBar();
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
}

bool ParseColour(const char* text, uint32_t* colour)
{
    constexpr size_t HexDigits = 6;
    char* end = nullptr;
    if (std::strlen(text) != HexDigits)
        return false;
    *colour = uint32_t(std::strtoul(text, &end, HexBase));
    return *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    // Like the password child: no core file and no debugger of the same user reads what it holds.
    rlimit coreLimit{};
    getrlimit(RLIMIT_CORE, &coreLimit);
    const rlimit noCore{0, 0};
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    setrlimit(RLIMIT_CORE, &noCore);
    // A terminal's hang-up, Ctrl+C meant for the bar, or a bar gone from the other end of the socket.
    for (int number : {SIGHUP, SIGINT, SIGPIPE})
        std::signal(number, SIG_IGN);

    uint32_t colour = 0;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (argc != 4 || !ParseColour(argv[3], &colour)) {
        std::fputs("usage: orvane-lock-guard SOCKET BAR_PROGRAM RRGGBB (started by the bar for its lock)\n",
                   stderr);
        return ExitGone;
    }
    if (getsockopt(ListeningDescriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
        Say("descriptor 3 is not a listening socket");
        return ExitGone;
    }
    fcntl(ListeningDescriptor, F_SETFD, FD_CLOEXEC);
    fcntl(ListeningDescriptor, F_SETFL, fcntl(ListeningDescriptor, F_GETFL) | O_NONBLOCK);
    Guard guard(argv[1], argv[2], colour, coreLimit);
    return guard.Run();
}
