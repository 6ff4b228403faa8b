// The bar's memory after use against the bare Qt window of the start-up benchmark, on an X server of the
// benchmark's own: the bar is started on a first start, locked 20 times with "orvane --lock" and unlocked
// each time through the password dialog, and its "User ToolBar" window opened from "&User Icons" and closed
// 20 times; its resident memory (RSS) is read 2 s after the last action. The bare window's RSS is read 2 s
// after it is mapped, and the fresh bar's too, in turns with it. Goal: after use at most 1.25 times the bare
// window's. Usage: bench_use_memory [--rounds N] [--display N]

#include "BenchSupport.h"
#include "LockSupport.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace {
constexpr auto IdleWait = std::chrono::milliseconds(2000);
constexpr int Uses = 20;
constexpr int MapTimeoutMs = 30'000;
// "&User Icons", the first of the bar's three buttons below its two menu lines.
constexpr int UserIconsX = 24;
constexpr int UserIconsY = 36 + 384 + 16;

struct Figures {
    std::vector<double> bare;
    std::vector<double> fresh;
    std::vector<double> used;
    std::vector<double> once;
    std::map<std::string, long> freshMap;
    std::map<std::string, long> usedMap;
    std::map<std::string, long> onceMap;
};

// The bare window: start, mapped, 2 s, RSS, end.
bool MeasureBare(const std::string& path, Bench::ScreenWatch& watch,
                 const std::vector<std::string>& environment, Figures* figures)
{
    const pid_t pid = Bench::Spawn(path, environment);
    const bool shown =
        pid > 0 && Bench::WaitUntil([&] { return watch.Viewable("Bare window") != 0; }, MapTimeoutMs);
    if (shown) {
        std::this_thread::sleep_for(IdleWait);
        figures->bare.push_back(double(Bench::RssKiB(pid)));
    } else {
        std::fputs("bench_use_memory: the bare window was not shown\n", stderr);
    }
    if (pid > 0)
        Bench::EndChild(pid);
    return shown;
}

// The bar: first start, mapped, 2 s, RSS; then the locks and the user button window, 2 s, RSS, end.
bool MeasureBar(const std::string& program, Bench::ScreenWatch& watch, std::vector<std::string> environment,
                Figures* figures)
{
    char configTemplate[] = "/tmp/bench_use_memory.XXXXXX";
    const char* config = mkdtemp(configTemplate);
    if (!config)
        return false;
    environment.push_back(std::string("XDG_CONFIG_HOME=") + config);
    environment.push_back(std::string("HOME=") + config);
    const pid_t pid = Bench::Spawn(program, environment);
    xcb_window_t bar = 0;
    std::string error;
    bool ok = pid > 0 &&
              Bench::WaitUntil([&] { return (bar = watch.Viewable("Orvane", true)) != 0; }, MapTimeoutMs);
    if (!ok)
        error = "the bar was not shown";
    if (ok) {
        std::this_thread::sleep_for(IdleWait);
        figures->fresh.push_back(double(Bench::RssKiB(pid)));
        figures->freshMap = Bench::MemoryMap(pid);
    }
    for (int use = 0; ok && use < Uses; ++use) {
        if (!Bench::RunToEnd(environment, {program, "--lock"}) || !watch.Locked()) {
            error = "orvane --lock did not lock the screen";
            ok = false;
            break;
        }
        if (!Bench::Unlock(watch, environment, &error)) {
            ok = false;
            break;
        }
        xcb_window_t toolbar = 0;
        if (!Bench::RunToEnd(environment,
                             {"xdotool", "mousemove", "--window", std::to_string(bar),
                              std::to_string(UserIconsX), std::to_string(UserIconsY), "click", "1"}) ||
            !Bench::WaitUntil([&] { return (toolbar = watch.Viewable("User ToolBar")) != 0; }, 10'000)) {
            error = "\"&User Icons\" opened no \"User ToolBar\"";
            ok = false;
            break;
        }
        watch.Close(toolbar);
        if (!Bench::WaitUntil([&] { return watch.Viewable("User ToolBar") == 0; }, 10'000)) {
            error = "the \"User ToolBar\" window did not close";
            ok = false;
        }
        // After the first lock and window as well: what the first use costs against what each further one
        // adds.
        if (ok && use == 0) {
            std::this_thread::sleep_for(IdleWait);
            figures->once.push_back(double(Bench::RssKiB(pid)));
            figures->onceMap = Bench::MemoryMap(pid);
        }
    }
    if (ok) {
        std::this_thread::sleep_for(IdleWait);
        figures->used.push_back(double(Bench::RssKiB(pid)));
        figures->usedMap = Bench::MemoryMap(pid);
    } else {
        std::fprintf(stderr, "bench_use_memory: %s\n", error.c_str());
    }
    if (pid > 0)
        Bench::EndChild(pid);
    std::filesystem::remove_all(config);
    return ok;
}
} // namespace

int main(int argc, char* argv[])
{
    Bench::Options options{5};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;
    for (const char* tool : {"xdotool", "Xvfb"}) {
        if (!Bench::HaveTool(tool)) {
            std::fprintf(stderr, "bench_use_memory: %s is not installed\n", tool);
            return 1;
        }
    }
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string buildDir = std::string(self).substr(0, std::string(self).rfind('/'));
    char folderTemplate[] = "/tmp/bench_use_memory_program.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string error;
    if (!folder || !Bench::CopyProgram(buildDir, folder, &error)) {
        std::fprintf(stderr, "bench_use_memory: %s\n", error.c_str());
        if (folder)
            std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string program = std::string(folder) + "/orvane";

    int status = 1;
    {
        Bench::XServer server(options.display);
        if (server.Display().empty()) {
            std::fprintf(stderr, "bench_use_memory: %s\n", server.Error().c_str());
        } else {
            Bench::ScreenWatch watch(server.Display());
            const std::vector<std::string> environment = Bench::XEnvironment(server.Display());
            Figures figures;
            bool ok = watch.Ok();
            // The two take turns leading.
            for (int round = 0; ok && round < options.rounds; ++round) {
                ok = round % 2
                         ? MeasureBar(program, watch, environment, &figures) &&
                               MeasureBare(buildDir + "/bench_bare_window", watch, environment, &figures)
                         : MeasureBare(buildDir + "/bench_bare_window", watch, environment, &figures) &&
                               MeasureBar(program, watch, environment, &figures);
            }
            if (ok) {
                std::printf("%d rounds on X server %s, medians; %d locks and %d user button windows each\n",
                            options.rounds, server.Display().c_str(), Uses, Uses);
                const double bare = Bench::Median(figures.bare) / 1024;
                Bench::Report("bar RSS after locks and User ToolBar vs bare",
                              Bench::Median(figures.used) / 1024, bare, "MiB", "<= 1.25");
                Bench::Report("  fresh bar RSS (no use) vs bare", Bench::Median(figures.fresh) / 1024, bare,
                              "MiB", "(none)");
                Bench::Report("  bar RSS after one lock and one window vs bare",
                              Bench::Median(figures.once) / 1024, bare, "MiB", "(none)");
                // The last round's bar, fresh and after use: where its memory lies and what grew.
                std::printf("  fresh: %s\n  after use: %s\n  grown with the first use: %s\n"
                            "  grown with the other %d: %s\n",
                            Bench::DescribeMemory(figures.freshMap).c_str(),
                            Bench::DescribeMemory(figures.usedMap).c_str(),
                            Bench::DescribeGrowth(figures.freshMap, figures.onceMap).c_str(), Uses - 1,
                            Bench::DescribeGrowth(figures.onceMap, figures.usedMap).c_str());
                status = 0;
            }
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
