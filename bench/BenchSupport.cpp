/*
 * Gives the benchmarks option parsing, a clock, a median, report lines, an X server, memory
 * figures from /proc and control of child processes. XServer starts Xvfb in its constructor, which
 * ends with either a display name or an error text set, and its destructor ends the child through
 * EndChild. The memory of a whole process tree is summed over the ids that ProcessTree collects. A
 * process started with Spawn is the caller's to reap, with EndChild for instance.
 */
#include "BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace Bench {
// Arguments are read in pairs, and the command line wins over the environment. On false, values
// from earlier pairs are already stored in options.
bool ParseOptions(int argc, char* argv[], Options* options)
{
    // On a machine shared with other X servers, the environment can hold the display for every benchmark.
    if (const char* display = std::getenv("ORVANE_BENCH_DISPLAY"))
        options->display = std::atoi(display);
    for (int i = 1; i < argc; i += 2) {
        char* end = nullptr;
        // An option without a value becomes -1 and ends in the usage line, as does "5x", where end
        // stops at the x. Display 0 is accepted, 0 rounds are not.
        const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
        const bool number = end && *end == '\0' && value >= 0;
        if (number && value > 0 && std::strcmp(argv[i], "--rounds") == 0) {
            options->rounds = int(value);
        } else if (number && std::strcmp(argv[i], "--display") == 0) {
            options->display = int(value);
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--display N]\n", argv[0]);
            return false;
        }
    }
    return true;
}

std::int64_t NowNs()
{
    // Monotonic time does not jump when the wall clock is set; only the difference between two
    // calls has a meaning.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sorts its own copy, so the caller's order stays. {4, 1, 3} gives 3, {4, 1, 3, 2} gives 2.5, and
// an empty list 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Report(const std::string& name, double value, double baseline, const char* unit,
            const std::string& target)
{
    // 150 against a baseline of 100 prints ratio 1.50; a baseline of 0 prints 0.00 instead of
    // dividing by it.
    std::printf("%-52s %9.1f %-3s baseline %9.1f %-3s target %-8s ratio %.2f\n", name.c_str(), value, unit,
                baseline, unit, target.c_str(), baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

XServer::XServer(int number)
{
    // Xvfb writes its display number to this pipe once it accepts clients.
    int ready[2];
    if (pipe(ready) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    // Only the read end closes on exec. Xvfb must inherit the write end, whose number it gets
    // after -displayfd.
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> args{"Xvfb"};
    if (number >= 0)
        args.push_back(':' + std::to_string(number));
    // No reset when the last client goes: the programs measured come and go between the benchmark's own uses.
    args.insert(args.end(), {"-displayfd", std::to_string(ready[1]), "-noreset", "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"});
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, an Xvfb that exits early would cause no end of file, and the poll
    // below would wait out its 30 seconds.
    close(ready[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(ready[0]);
        error_ = "Xvfb could not be started; is it installed?";
        return;
    }

    std::string written;
    pollfd wait{ready[0], POLLIN, 0};
    char buffer[32];
    // The number may come in pieces, so reading goes on up to the newline. A timeout, an error or
    // end of file leaves the loop without one, which counts as failure below.
    while (written.find('\n') == std::string::npos && poll(&wait, 1, 30'000) > 0) {
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        written.append(buffer, size_t(got));
    }
    close(ready[0]);
    if (written.find('\n') == std::string::npos) {
        // pid_ stays set, so the destructor still ends a server that started but never reported.
        error_ = number >= 0
                     ? "Xvfb did not come up on display :" + std::to_string(number) + " (is it taken?)"
                     : "Xvfb did not come up";
        return;
    }
    display_ = ':' + written.substr(0, written.find('\n'));
}

XServer::~XServer()
{
    // After a failed start pid_ is -1, and kill with -1 would signal every process this one may
    // signal.
    if (pid_ > 0)
        EndChild(pid_);
}

namespace {
// The number after "field" in a /proc file of "Field:   value kB" lines.
long ProcField(const std::string& path, const std::string& field)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // "VmRSS:   5120 kB" gives 5120: stol skips the blanks and stops before the unit. A file
        // that cannot be read gives -1.
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    }
    return -1;
}
} // namespace

long RssKiB(pid_t pid)
{
    return ProcField("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
}

long PssKiB(pid_t pid)
{
    return ProcField("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:");
}

std::vector<pid_t> ProcessTree(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            const pid_t pid = pid_t(std::atol(entry->d_name));
            // Names that are not numbers, such as "self", turn into 0 here.
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read after the last
            // ')'.
            const size_t close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2)
                children.emplace(pid_t(parent), pid);
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    // The list is its own queue: children are appended while the index moves on, until no process
    // adds more. An index stays valid when push_back moves the storage; an iterator would not.
    for (size_t i = 0; i < tree.size(); ++i) {
        const auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

// Pss divides each shared page among the processes mapping it, so the sum does not count shared
// memory once per process. A process gone since the scan gives -1 and counts as 0.
long TreePssKiB(pid_t root)
{
    long total = 0;
    for (const pid_t pid : ProcessTree(root))
        total += std::max(0L, PssKiB(pid));
    return total;
}

// Waits about two seconds (100 times 20 ms) after SIGTERM, then sends SIGKILL and blocks until the
// child is reaped. The pid must be a child not yet waited for.
void EndChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
// The child gets exactly the entries of environment and inherits no others, so the caller passes
// the full set. Its output is discarded; a failed start returns -1.
pid_t Spawn(const std::string& path, const std::vector<std::string>& environment,
            const std::vector<std::string>& arguments)
{
    std::vector<char*> env;
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    std::string program = path;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // PATH is searched in this process's environment, which the child's only adds to.
    const int spawned = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// True only for a normal exit with status 0, not for death by a signal. The command must hold at
// least the program, and there is no time limit.
bool RunToEnd(const std::vector<std::string>& environment, const std::vector<std::string>& command)
{
    const pid_t pid = Spawn(command.front(), environment, {command.begin() + 1, command.end()});
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveTool(const std::string& name)
{
    // A name with a slash is a path and is tested directly, without the search through PATH.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + '/' + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

} // namespace Bench
