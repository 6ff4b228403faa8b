// The lock past the bar's death: with the screen locked, the bar is killed (SIGKILL) and the keyboard is
// tried for every millisecond, as a program lying in wait for it would, until the bar, started again by the
// lock guard, shows its lock window again; then unlocked the ordinary way. Reports the longest time the
// keyboard was free (goal: 0 ms, no try free), the polls that saw the screen uncovered, and the time until
// the lock window was back. Usage: bench_lock_gap [--rounds N] [--display N]

#include "BenchSupport.h"
#include "LockSupport.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {
constexpr int BackTimeoutMs = 30'000;
constexpr int UpTimeoutMs = 30'000;
constexpr auto PollInterval = std::chrono::milliseconds(1);
constexpr double NsPerMs = 1e6;
// The processes are looked through for the bar started again every so many polls.
constexpr int RestartLookEvery = 20;

struct Gap {
    double longestFreeMs = 0;
    long tries = 0;
    long freeTries = 0;
    long uncoveredPolls = 0;
    double backMs = 0;
};

// The bar the guard started again: "BAR --lock".
pid_t RestartedBar(const std::string& program)
{
    const std::string wanted = program + '\0' + "--lock" + '\0';
    DIR* processes = opendir("/proc");
    pid_t found = -1;
    while (dirent* entry = processes ? readdir(processes) : nullptr) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file("/proc/" + name + "/cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (line == wanted)
            found = pid_t(std::stol(name));
    }
    if (processes)
        closedir(processes);
    return found;
}

// Kills the bar and polls until, after the guard's cover, a lock window of the bar covers the screen again.
bool Measure(Bench::ScreenWatch& watch, const std::string& program, pid_t bar, bool ours, Gap* gap)
{
    const xcb_window_t before = watch.CoveringWindow();
    xcb_window_t guardCover = XCB_WINDOW_NONE;
    const std::int64_t killed = Bench::NowNs();
    kill(bar, SIGKILL);
    if (ours)
        waitpid(bar, nullptr, 0);
    std::int64_t freeSince = 0;
    pid_t restarted = -1;
    int sinceLookedFor = 0;
    const std::int64_t end = killed + std::int64_t(BackTimeoutMs) * 1'000'000;
    while (Bench::NowNs() < end) {
        ++gap->tries;
        const bool taken = watch.KeyboardTaken();
        const std::int64_t now = Bench::NowNs();
        if (!taken) {
            ++gap->freeTries;
            if (!freeSince)
                freeSince = now;
        } else if (freeSince) {
            gap->longestFreeMs = std::max(gap->longestFreeMs, double(now - freeSince) / NsPerMs);
            freeSince = 0;
        }
        const xcb_window_t cover = watch.CoveringWindow();
        if (cover == XCB_WINDOW_NONE) {
            ++gap->uncoveredPolls;
        } else if (guardCover == XCB_WINDOW_NONE) {
            // The bar's windows go with its connection, and the guard's cover is left on top. The new bar's
            // may come with the same ids, the server giving them out again.
            if (cover != before)
                guardCover = cover;
        } else if (restarted <= 0) {
            // Only a lock window of the bar started again counts, not what is left of the killed one's.
            if (++sinceLookedFor >= RestartLookEvery) {
                sinceLookedFor = 0;
                restarted = RestartedBar(program);
            }
        } else if (cover != guardCover) {
            gap->backMs = double(now - killed) / NsPerMs;
            return !freeSince;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}
} // namespace

int main(int argc, char* argv[])
{
    Bench::Options options{3};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!Bench::HaveTool(tool)) {
            std::fprintf(stderr, "bench_lock_gap: %s is not installed (tools/setup.sh test installs it)\n",
                         tool);
            return 1;
        }
    }
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string buildDir = std::string(self).substr(0, std::string(self).rfind('/'));
    char folderTemplate[] = "/tmp/bench_lock_gap.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string error;
    if (!folder || !Bench::CopyProgram(buildDir, folder, &error) ||
        !std::filesystem::exists(std::string(folder) + "/orvane-lock-guard")) {
        std::fprintf(stderr, "bench_lock_gap: %s\n",
                     error.empty() ? "no lock guard was built" : error.c_str());
        if (folder)
            std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string program = std::string(folder) + "/orvane";
    // The command starts the bar as a program of its own, which the guard starts again.
    const std::string barProgram = std::string(folder) + "/orvane-bar";
    const std::string config = std::string(folder) + "/config";
    std::filesystem::create_directories(config);

    int status = 1;
    pid_t bar = -1;
    bool ours = true;
    {
        Bench::XServer server(options.display);
        if (server.Display().empty()) {
            std::fprintf(stderr, "bench_lock_gap: %s\n", server.Error().c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
        Bench::ScreenWatch watch(server.Display());
        std::vector<std::string> environment = Bench::XEnvironment(server.Display());
        environment.push_back("XDG_CONFIG_HOME=" + config);
        environment.push_back("HOME=" + config);
        // No login manager: never the machine's own.
        environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + std::string(folder) + "/no-bus");
        bar = watch.Ok() ? Bench::Spawn(program, environment) : -1;
        bool ok =
            bar > 0 && Bench::WaitUntil([&] { return watch.Viewable("Orvane", true) != 0; }, UpTimeoutMs);
        if (ok)
            ok = Bench::RunToEnd(environment, {program, "--lock"}) &&
                 Bench::WaitUntil([&] { return watch.Locked(); }, UpTimeoutMs);
        if (!ok)
            std::fputs("bench_lock_gap: the bar did not come up locked\n", stderr);
        std::vector<double> longestFree, back;
        long tries = 0, freeTries = 0, uncovered = 0;
        for (int round = 0; ok && round < options.rounds; ++round) {
            Gap gap;
            ok = Measure(watch, barProgram, bar, ours, &gap);
            tries += gap.tries;
            freeTries += gap.freeTries;
            uncovered += gap.uncoveredPolls;
            longestFree.push_back(gap.longestFreeMs);
            back.push_back(gap.backMs);
            ours = false;
            bar = RestartedBar(barProgram);
            if (!ok || bar <= 0) {
                std::fputs("bench_lock_gap: the lock did not come back after the bar was killed\n", stderr);
                ok = false;
            }
        }
        if (ok && !Bench::Unlock(watch, environment, &error)) {
            std::fprintf(stderr, "bench_lock_gap: %s\n", error.c_str());
            ok = false;
        }
        if (ok) {
            std::printf("%d rounds on X server %s; the keyboard tried every %lld ms, %ld tries\n",
                        options.rounds, server.Display().c_str(),
                        static_cast<long long>(PollInterval.count()), tries);
            Bench::Report("longest time without a grab after the bar's death",
                          *std::max_element(longestFree.begin(), longestFree.end()), 0, "ms", "0");
            std::printf(
                "  tries that found the keyboard free: %ld; polls that saw the screen uncovered: %ld\n",
                freeTries, uncovered);
            std::printf("  the bar's lock window back after: %.1f ms (median)\n", Bench::Median(back));
            status = freeTries == 0 && uncovered == 0 ? 0 : 1;
        }
        if (bar > 0) {
            if (ours)
                Bench::EndChild(bar);
            else
                kill(bar, SIGTERM);
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
