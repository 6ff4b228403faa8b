#pragma once

// What the process benchmarks share: one clock for every process, medians, the report line, an X server of
// their own, starting programs, and the memory of a process or a process tree.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Bench {
// The command line every process benchmark takes: [--rounds N] [--display N].
struct Options {
    int rounds;
    // The X server's display number, else ORVANE_BENCH_DISPLAY; negative or neither: any free one.
    int display = -1;
};
// False, after printing the usage, when the command line is not of that form.
bool ParseOptions(int argc, char* argv[], Options* options);

// Nanoseconds on the system's monotonic clock: the same clock in every process, so a child can report a
// moment that its parent compares with the moment it started the child.
std::int64_t NowNs();

double Median(std::vector<double> values);

// One result line: "<name>  <value> <unit>  baseline <value> <unit>  target <target>  ratio <ratio>".
void Report(const std::string& name, double value, double baseline, const char* unit,
            const std::string& target);

// Xvfb, started for the life of this object.
class XServer {
public:
    // On display :number, or on any free display when number is negative. Display() is empty when Xvfb did
    // not come up; Error() says why.
    explicit XServer(int number);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// Kibibytes of a process's own resident set (VmRSS), or -1 when it cannot be read.
long RssKiB(pid_t pid);
// Kibibytes of a process's proportional set size: its resident pages, each shared page divided among the
// processes that map it. Summed over a process tree it counts every page once. -1 when it cannot be read.
long PssKiB(pid_t pid);
// The process and all its descendants.
std::vector<pid_t> ProcessTree(pid_t root);
// The proportional set sizes of a process tree added up: its memory with every page counted once.
long TreePssKiB(pid_t root);
// Ends a child: SIGTERM, SIGKILL after a grace period, and reaps it.
void EndChild(pid_t pid);

// Starts a program (searched on PATH) with the environment, its output thrown away; -1 when it cannot start.
pid_t Spawn(const std::string& path, const std::vector<std::string>& environment,
            const std::vector<std::string>& arguments = {});
// Runs a command to its end; false when it could not run or failed.
bool RunToEnd(const std::vector<std::string>& environment, const std::vector<std::string>& command);
// Whether the program is on PATH (or is an executable path).
bool HaveTool(const std::string& name);

} // namespace Bench
