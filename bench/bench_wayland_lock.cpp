// Time to lock a Wayland session: from the start of "orvane --lock", with a bar running, to the compositor's
// `locked` (the project's test compositor, which logs it on the monotonic clock every process shares),
// against the same command locking an X11 session with Orvane's lock window, from its start until every pixel
// is covered and the keyboard held (polled every millisecond), in turns, both bars on an X server of the
// benchmark's own. Also the lock process's resident memory once it has drawn both outputs. Goal: at most 1.5
// times the X11 lock. Usage: bench_wayland_lock [--rounds N] [--display N]

#include "BenchSupport.h"
#include "LockSupport.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {
constexpr int LockTimeoutMs = 30'000;
constexpr auto PollInterval = std::chrono::milliseconds(1);
// Unlock lies here on each output, as in the X11 lock window.
constexpr int UnlockX = 284;
constexpr int UnlockY = 516;

// One command on the test compositor's control channel and its answer, or empty.
std::string Command(const std::string& control, const std::string& line)
{
    const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, control.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (peer >= 0 && connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string sent = line + '\n';
        if (write(peer, sent.data(), sent.size()) == ssize_t(sent.size())) {
            char c = 0;
            while (read(peer, &c, 1) == 1 && c != '\n')
                answer += c;
        }
    }
    if (peer >= 0)
        close(peer);
    return answer;
}

std::string Field(const std::string& state, const std::string& name)
{
    const std::string key = ' ' + name + '=';
    const auto at = state.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return state.substr(start, state.find(' ', start) - start);
}

// The time of the compositor's first `locked` after `since`, or 0.
std::int64_t LockedAfter(const std::string& log, std::int64_t since)
{
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::int64_t when = 0;
        std::string event;
        if (words >> when >> event && event == "locked" && when >= since)
            return when;
    }
    return 0;
}

std::int64_t PollLocked(Bench::ScreenWatch& watch)
{
    const std::int64_t end = Bench::NowNs() + std::int64_t(LockTimeoutMs) * 1'000'000;
    while (Bench::NowNs() < end) {
        if (watch.Locked())
            return Bench::NowNs();
        std::this_thread::sleep_for(PollInterval);
    }
    return 0;
}

// The command's exit code, or -1 where it did not end by itself.
int ExitCode(pid_t pid)
{
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

double LockX11(const std::string& program, Bench::ScreenWatch& watch,
               const std::vector<std::string>& environment)
{
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Bench::Spawn(program, environment, {"--lock"});
    const std::int64_t locked = pid > 0 ? PollLocked(watch) : 0;
    const int exitCode = ExitCode(pid);
    std::string error;
    if (exitCode != 0 || !locked) {
        std::fprintf(stderr, "bench_wayland_lock: orvane --lock ended with %d, the X11 screen %s\n", exitCode,
                     locked ? "covered and held" : "not covered and held");
        return -1;
    }
    if (!Bench::Unlock(watch, environment, &error)) {
        std::fprintf(stderr, "bench_wayland_lock: %s\n", error.c_str());
        return -1;
    }
    return double(locked - started) / 1e6;
}

// The lock's own way back, on the compositor's seat: Unlock, the password, Enter, then Unlock once the
// password has been checked (a click before that brings the dialog forward again).
bool UnlockWayland(const std::string& control)
{
    Command(control, "click 0 " + std::to_string(UnlockX) + ' ' + std::to_string(UnlockY));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Command(control, std::string("type ") + Bench::LockPassword);
    Command(control, "key Return");
    return Bench::WaitUntil(
        [&] {
            if (Field(Command(control, "state"), "locked") == "0")
                return true;
            Command(control, "click 0 " + std::to_string(UnlockX) + ' ' + std::to_string(UnlockY));
            return false;
        },
        15'000, 500);
}

double LockWayland(const std::string& program, const std::string& control, const std::string& log,
                   const std::vector<std::string>& environment, long* lockProcessKiB)
{
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Bench::Spawn(program, environment, {"--lock"});
    const int exitCode = ExitCode(pid);
    const std::int64_t locked = LockedAfter(log, started);
    if (exitCode != 0 || !locked) {
        std::fprintf(stderr, "bench_wayland_lock: orvane --lock ended with %d, the compositor %s\n", exitCode,
                     locked ? "locked" : "did not lock");
        return -1;
    }
    // Once both outputs show the lock picture.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string owner = Field(Command(control, "state"), "owner");
    *lockProcessKiB = owner.empty() ? -1 : Bench::RssKiB(pid_t(std::stol(owner)));
    if (!UnlockWayland(control)) {
        std::fputs("bench_wayland_lock: the Wayland lock did not open with the password\n", stderr);
        return -1;
    }
    return double(locked - started) / 1e6;
}

std::vector<std::string> With(std::vector<std::string> environment, const std::string& folder,
                              const std::string& side)
{
    const std::string home = folder + '/' + side;
    std::filesystem::create_directories(home + "/run");
    chmod((home + "/run").c_str(), 0700);
    environment.push_back("XDG_CONFIG_HOME=" + home);
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    return environment;
}
} // namespace

int main(int argc, char* argv[])
{
    Bench::Options options{15};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!Bench::HaveTool(tool)) {
            std::fprintf(stderr,
                         "bench_wayland_lock: %s is not installed (tools/setup.sh test installs it)\n", tool);
            return 1;
        }
    }
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string buildDir = std::string(self).substr(0, std::string(self).rfind('/'));
    const std::string compositor = buildDir + "/orvane_test_compositor";
    char folderTemplate[] = "/tmp/bench_wayland_lock.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string error;
    if (!folder || !Bench::CopyProgram(buildDir, folder, &error)) {
        std::fprintf(stderr, "bench_wayland_lock: %s\n", error.c_str());
        if (folder)
            std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string program = std::string(folder) + "/orvane";
    int status = 1;
    pid_t compositorPid = -1;
    pid_t x11Bar = -1;
    pid_t waylandBar = -1;
    {
        Bench::XServer server(options.display);
        if (server.Display().empty()) {
            std::fprintf(stderr, "bench_wayland_lock: %s\n", server.Error().c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
        Bench::ScreenWatch watch(server.Display());
        const std::vector<std::string> x11 = With(Bench::XEnvironment(server.Display()), folder, "x11");
        std::vector<std::string> wayland = With(Bench::XEnvironment(server.Display()), folder, "wayland");
        wayland.push_back("WAYLAND_DISPLAY=bench-wayland");
        const std::string control = std::string(folder) + "/compositor.control";
        const std::string log = std::string(folder) + "/compositor.log";
        compositorPid = Bench::Spawn(compositor, wayland,
                                     {"--socket", "bench-wayland", "--control", control, "--log", log});
        bool ok = compositorPid > 0 &&
                  Bench::WaitUntil([&] { return !Command(control, "state").empty(); }, 10'000) && watch.Ok();
        if (!ok)
            std::fprintf(stderr, "bench_wayland_lock: the test compositor %s did not start\n",
                         compositor.c_str());
        // One bar after the other, each given the time to come up: a request to one still starting would not
        // measure the lock.
        x11Bar = ok ? Bench::Spawn(program, x11) : -1;
        ok =
            ok && x11Bar > 0 && Bench::WaitUntil([&] { return watch.Viewable("Orvane", true) != 0; }, 30'000);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        waylandBar = ok ? Bench::Spawn(program, wayland) : -1;
        ok = ok && waylandBar > 0;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (!ok)
            std::fputs("bench_wayland_lock: the bars did not come up\n", stderr);
        std::vector<double> x11Ms;
        std::vector<double> waylandMs;
        long lockKiB = -1;
        // A first round of each, not counted, fills the caches; then the two take turns leading.
        for (int round = -1; ok && round < options.rounds; ++round) {
            for (int turn = 0; ok && turn < 2; ++turn) {
                const bool waylandTurn = (turn == 0) == (round % 2 == 0);
                long kib = -1;
                const double ms = waylandTurn ? LockWayland(program, control, log, wayland, &kib)
                                              : LockX11(program, watch, x11);
                ok = ms >= 0;
                if (ok && round >= 0)
                    (waylandTurn ? waylandMs : x11Ms).push_back(ms);
                if (waylandTurn && kib > 0)
                    lockKiB = kib;
            }
        }
        if (ok) {
            std::printf("%d rounds on X server %s and the test compositor (1024x768 and 800x600), medians\n",
                        options.rounds, server.Display().c_str());
            Bench::Report("time to lock, Wayland session lock vs X11 lock", Bench::Median(waylandMs),
                          Bench::Median(x11Ms), "ms", "<= 1.5");
            std::printf("  the lock process's RSS once it has drawn: %.1f MiB; the Wayland bar's: %.1f MiB\n",
                        double(lockKiB) / 1024, double(Bench::RssKiB(waylandBar)) / 1024);
            status = 0;
        }
        for (const pid_t pid : {x11Bar, waylandBar, compositorPid}) {
            if (pid > 0)
                Bench::EndChild(pid);
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
