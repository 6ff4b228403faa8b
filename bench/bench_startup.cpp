// Start-up of the launcher bar against a bare Qt Widgets program showing one window of the bar's size, run in
// turns on an X server of the benchmark's own: the time from starting the process until its window is mapped
// (the splash's 1000 steps included), and the resident memory of the idle program. Goals: start-up ratio at
// most 1.3, memory ratio at most 1.2.
// Usage: bench_startup [--rounds N] [--display N]

#include "BenchSupport.h"

#include "InstallationSettings.h"
#include "MessageService.h"
#include "Module1.h"
#include "Services.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {
// How long a program stays untouched after its window is mapped before its memory is read.
constexpr auto IdleWait = std::chrono::milliseconds(1000);
constexpr int MapTimeoutMs = 30'000;

class StderrMessages : public MessageService {
public:
    void ShowMessage(const QString& text, const QString& title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// The store as the first run leaves it, made by the program's own rules: the hashed installation password and
// an empty button table. The runs measured then only read it, as every later start of the bar does.
bool PrepareStore()
{
    const InstallationSettings installation(InstallationSettings::Locate());
    QSettingsStore store;
    StderrMessages messages;
    const ScopedServices services({&store, nullptr, &messages, nullptr, &installation});
    Module1::SetPassword(installation.InitialPassword().value_or(QStringLiteral("lanterns")));
    return Module1::PasswordIsSetUp() && Module1::SaveButtonTable() && Module1::SavePassword();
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
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = Atom("_NET_WM_NAME");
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

    // Waits until a normal window (not a splash, not a menu) titled title is mapped; false when none is
    // within the time-out. *firstMapped is when the program's first window of any kind was mapped.
    bool WaitForMapped(const std::string& title, std::int64_t* firstMapped)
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
                if (Property(window, netWmName_) == title && IsNormal(window))
                    return true;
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
};

struct Program {
    std::string path;
    std::string title;
    std::vector<double> startMs = {};
    std::vector<double> firstWindowMs = {};
    std::vector<double> rssKiB = {};
};

pid_t Start(const std::string& path, const std::vector<std::string>& environment)
{
    std::vector<char*> env;
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// One run: start, wait for the window, let it idle, read its memory, end it. False when the window never
// came.
bool Measure(Program& program, MapWatcher& watcher, const std::vector<std::string>& environment, bool keep)
{
    watcher.Drain();
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Start(program.path, environment);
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

    // The store lives in a folder of its own, for the runs measured as for the one that prepares it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    if (!config.isValid() || !PrepareStore()) {
        std::fputs("bench_startup: the settings store could not be prepared\n", stderr);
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
        if (!replaced("DISPLAY=") && !replaced("WAYLAND_DISPLAY=") && !replaced("QT_QPA_PLATFORM="))
            environment.push_back(text);
    }
    environment.push_back("DISPLAY=" + server.Display());
    environment.push_back("QT_QPA_PLATFORM=xcb");

    const std::string dir = QCoreApplication::applicationDirPath().toStdString() + '/';
    Program bar{dir + "orvane", "Orvane"};
    Program bare{dir + "bench_bare_window", "Bare window"};

    // A first run of each, not counted, fills the file caches; then the two take turns leading.
    for (int round = -1; round < options.rounds; ++round) {
        Program& first = round % 2 ? bar : bare;
        Program& second = round % 2 ? bare : bar;
        if (!Measure(first, watcher, environment, round >= 0) ||
            !Measure(second, watcher, environment, round >= 0))
            return 1;
    }

    std::printf("%d rounds on X server %s, medians\n", options.rounds, server.Display().c_str());
    Bench::Report("start-up to bar shown vs bare Qt window", Bench::Median(bar.startMs),
                  Bench::Median(bare.startMs), "ms", "<= 1.3");
    std::printf("  the bar's first window (the splash) was mapped after %.1f ms\n",
                Bench::Median(bar.firstWindowMs));
    Bench::Report("idle resident memory (RSS) vs bare Qt window", Bench::Median(bar.rssKiB) / 1024,
                  Bench::Median(bare.rssKiB) / 1024, "MiB", "<= 1.2");
    return 0;
}
