// Start-up of the launcher bar against a bare Qt Widgets program showing one window of the bar's size with
// the bar's menu lines and push buttons, run in turns on an X server of the benchmark's own, each bar on a
// first start (an empty store): the time from starting the process until its window is mapped (the splash's
// 1000 steps included), and the resident memory of the idle program 2 s later. Then the bar's memory after
// one browser window has been opened from "&Web" and closed again. Goals: start-up ratio at most 1.2, memory
// ratio at most 1.1, memory after browsing at most 1.25 times the bare window's. Usage: bench_startup
// [--rounds N] [--display N]

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {
// How long a program stays untouched after its window is mapped before its memory is read.
constexpr auto IdleWait = std::chrono::milliseconds(2000);
constexpr int MapTimeoutMs = 30'000;
// How long a browser window is left to load its page, and how long after its process has ended the bar's
// memory is read (well within the 10 s the goal allows).
constexpr auto BrowseWait = std::chrono::milliseconds(3000);
constexpr auto AfterBrowserWait = std::chrono::milliseconds(2000);
constexpr int BrowseRounds = 3;

// A copy of the program in a folder of its own, beside its modules and an installation file whose
// home address is a page in that folder, so nothing is fetched from the network.
bool PrepareProgram(const QString& buildDir, const QString& folder)
{
    QFile page(folder + QStringLiteral("/page.html"));
    QFile installation(folder + QStringLiteral("/orvane-installation.ini"));
    for (const char* file : {"orvane", "orvane-bar", "liborvane_webengine.so", "liborvane_crypto.so"}) {
        const QString name = QLatin1String(file);
        if (!QFile::copy(buildDir + QLatin1Char('/') + name, folder + QLatin1Char('/') + name))
            return false;
    }
    if (!page.open(QIODevice::WriteOnly) || !installation.open(QIODevice::WriteOnly))
        return false;
    page.write("<html><head><title>Bench page</title></head><body><h1>Bench page</h1></body></html>");
    installation.write("[Installation]\nInitialPassword=bench\nHomeAddress=file://" +
                       QFile::encodeName(folder) + "/page.html\n");
    return true;
}

// Watches an X server for top-level windows being mapped.
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = Atom("_NET_WM_NAME");
        protocols_ = Atom("WM_PROTOCOLS");
        deleteWindow_ = Atom("WM_DELETE_WINDOW");
        windowType_ = Atom("_NET_WM_WINDOW_TYPE");
        normalType_ = Atom("_NET_WM_WINDOW_TYPE_NORMAL");
        xcb_flush(connection_);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }

    bool Ok() const { return !xcb_connection_has_error(connection_); }

    // Forgets what happened so far.
    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }

    // A top-level window titled title, or none.
    xcb_window_t Find(const std::string& title)
    {
        xcb_window_t found = XCB_WINDOW_NONE;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
            if (Property(children[i], netWmName_) == title)
                found = children[i];
        }
        std::free(tree);
        return found;
    }

    // Asks the window to close, as a window manager's close box does.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = deleteWindow_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    // Waits until a window titled title is mapped, a normal one (not a splash, not a menu) unless anyKind;
    // false when none is within the time-out. *firstMapped is when the program's first window of any kind was
    // mapped; *found, when given, the window.
    bool WaitForMapped(const std::string& title, std::int64_t* firstMapped, xcb_window_t* found = nullptr,
                       bool anyKind = false)
    {
        const std::int64_t end = Bench::NowNs() + std::int64_t(MapTimeoutMs) * 1'000'000;
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        *firstMapped = 0;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                std::free(event);
                if (!mapped)
                    continue;
                if (!*firstMapped)
                    *firstMapped = Bench::NowNs();
                if (Property(window, netWmName_) == title && (anyKind || IsNormal(window))) {
                    if (found)
                        *found = window;
                    return true;
                }
            }
            const std::int64_t left = (end - Bench::NowNs()) / 1'000'000;
            if (left <= 0 || xcb_connection_has_error(connection_))
                return false;
            poll(&readable, 1, int(left));
        }
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::string Property(xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string value;
        if (reply)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }

    // The window's preferred type, the first of its list, is "normal". (Qt lists "normal" after a splash's
    // own type, for window managers that know no other.)
    bool IsNormal(xcb_window_t window)
    {
        const std::string types = Property(window, windowType_);
        xcb_atom_t preferred = XCB_ATOM_NONE;
        if (types.size() >= sizeof preferred)
            std::memcpy(&preferred, types.data(), sizeof preferred);
        return preferred == normalType_;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    xcb_atom_t windowType_ = XCB_ATOM_NONE;
    xcb_atom_t normalType_ = XCB_ATOM_NONE;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

struct Program {
    std::string path;
    std::string title;
    std::vector<double> startMs = {};
    std::vector<double> firstWindowMs = {};
    std::vector<double> rssKiB = {};
    std::vector<double> afterBrowsingRssKiB = {};
};

// The environment with a store of its own, empty: a first start.
std::vector<std::string> FirstStart(std::vector<std::string> environment, const QTemporaryDir& config)
{
    environment.push_back("XDG_CONFIG_HOME=" + config.path().toStdString());
    return environment;
}

// One run of the bar: start it on a first start, open a browser window from "&Web" with a click, let it load,
// close it, and read the bar's memory once the browser process has ended. False when something never came.
bool MeasureAfterBrowsing(Program& bar, MapWatcher& watcher, const std::vector<std::string>& baseEnvironment)
{
    QTemporaryDir config;
    const std::vector<std::string> environment = FirstStart(baseEnvironment, config);
    watcher.Drain();
    const pid_t pid = Bench::Spawn(bar.path, environment);
    std::int64_t firstMapped = 0;
    xcb_window_t window = 0;
    bool ok = pid > 0 && watcher.WaitForMapped(bar.title, &firstMapped, &window);
    if (ok) {
        std::this_thread::sleep_for(IdleWait);
        // "&Web" is the first of the two menu lines at the top of the bar.
        ok = Bench::RunToEnd(environment, {"xdotool", "mousemove", "--window", std::to_string(window), "20",
                                           "8", "click", "1"}) &&
             watcher.WaitForMapped("Browse the Web", &firstMapped, &window, true);
    }
    if (ok) {
        std::this_thread::sleep_for(BrowseWait);
        // Qt may have made the window anew once the web view was in it; the one to close shows the page.
        window = watcher.Find("Bench page");
        watcher.Close(window);
        const std::int64_t end = Bench::NowNs() + std::int64_t(MapTimeoutMs) * 1'000'000;
        while (Bench::ProcessTree(pid).size() > 1 && Bench::NowNs() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok = Bench::ProcessTree(pid).size() == 1;
        std::this_thread::sleep_for(AfterBrowserWait);
        if (ok)
            bar.afterBrowsingRssKiB.push_back(double(Bench::RssKiB(pid)));
        else
            std::fputs("bench_startup: the browser process did not end when its window closed\n", stderr);
    } else {
        std::fputs("bench_startup: no browser window opened from Web\n", stderr);
    }
    if (pid > 0)
        Bench::EndChild(pid);
    return ok;
}

// One run: start, wait for the window, let it idle, read its memory, end it. False when the window never
// came.
bool Measure(Program& program, MapWatcher& watcher, const std::vector<std::string>& baseEnvironment,
             bool keep)
{
    QTemporaryDir config;
    const std::vector<std::string> environment = FirstStart(baseEnvironment, config);
    watcher.Drain();
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Bench::Spawn(program.path, environment);
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", program.path.c_str());
        return false;
    }
    std::int64_t firstMapped = 0;
    const bool shown = watcher.WaitForMapped(program.title, &firstMapped);
    const std::int64_t mapped = Bench::NowNs();
    if (shown) {
        std::this_thread::sleep_for(IdleWait);
        if (keep) {
            program.startMs.push_back(double(mapped - started) / 1e6);
            program.firstWindowMs.push_back(double(firstMapped - started) / 1e6);
            program.rssKiB.push_back(double(Bench::RssKiB(pid)));
        }
    } else {
        std::fprintf(stderr, "%s showed no window titled \"%s\"\n", program.path.c_str(),
                     program.title.c_str());
    }
    Bench::EndChild(pid);
    return shown;
}
} // namespace

int main(int argc, char* argv[])
{
    Bench::Options options{15};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;

    QCoreApplication app(argc, argv);
    QTemporaryDir programDir;
    if (!programDir.isValid() || !PrepareProgram(QCoreApplication::applicationDirPath(), programDir.path())) {
        std::fputs("bench_startup: the program could not be copied beside its installation file\n", stderr);
        return 1;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fputs("bench_startup: xdotool, which opens the browser from the bar, is not installed\n",
                   stderr);
        return 1;
    }

    Bench::XServer server(options.display);
    if (server.Display().empty()) {
        std::fprintf(stderr, "bench_startup: %s\n", server.Error().c_str());
        return 1;
    }
    MapWatcher watcher(server.Display());
    if (!watcher.Ok()) {
        std::fprintf(stderr, "bench_startup: cannot connect to the X server %s\n", server.Display().c_str());
        return 1;
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto replaced = [&text](const char* name) { return text.rfind(name, 0) == 0; };
        if (!replaced("DISPLAY=") && !replaced("WAYLAND_DISPLAY=") && !replaced("QT_QPA_PLATFORM=") &&
            !replaced("XDG_RUNTIME_DIR="))
            environment.push_back(text);
    }
    // The session's runtime folder, on tmpfs and private, as the login manager gives every session; without
    // one the bar keeps its one-copy lock under ~/.cache on disk, which a desktop session never needs.
    const QTemporaryDir runtime(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/bench_startup-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/bench_startup-XXXXXX"));
    if (!runtime.isValid() ||
        !QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        std::fputs("bench_startup: cannot make a runtime folder\n", stderr);
        return 1;
    }
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.path().toStdString());
    environment.push_back("DISPLAY=" + server.Display());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    // Qt WebEngine refuses its sandbox to root.
    if (geteuid() == 0) {
        environment.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
        environment.push_back("QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox");
    }

    const std::string dir = QCoreApplication::applicationDirPath().toStdString() + '/';
    Program bar{programDir.path().toStdString() + "/orvane", "Orvane"};
    Program bare{dir + "bench_bare_window", "Bare window"};

    // A first run of each, not counted, fills the file caches; then the two take turns leading.
    for (int round = -1; round < options.rounds; ++round) {
        Program& first = round % 2 ? bar : bare;
        Program& second = round % 2 ? bare : bar;
        if (!Measure(first, watcher, environment, round >= 0) ||
            !Measure(second, watcher, environment, round >= 0))
            return 1;
    }

    for (int round = 0; round < BrowseRounds; ++round) {
        if (!MeasureAfterBrowsing(bar, watcher, environment))
            return 1;
    }

    std::printf("%d rounds on X server %s, medians; first starts (empty store)\n", options.rounds,
                server.Display().c_str());
    Bench::Report("start-up to bar shown vs bare Qt window", Bench::Median(bar.startMs),
                  Bench::Median(bare.startMs), "ms", "<= 1.2");
    std::printf("  the bar's first window (the splash) was mapped after %.1f ms\n",
                Bench::Median(bar.firstWindowMs));
    Bench::Report("idle resident memory (RSS) vs bare Qt window", Bench::Median(bar.rssKiB) / 1024,
                  Bench::Median(bare.rssKiB) / 1024, "MiB", "<= 1.1");
    Bench::Report("bar RSS after a browser window closed vs bare",
                  Bench::Median(bar.afterBrowsingRssKiB) / 1024, Bench::Median(bare.rssKiB) / 1024, "MiB",
                  "<= 1.25");
    return 0;
}
