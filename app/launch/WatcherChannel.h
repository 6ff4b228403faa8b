#pragma once

// What the bar and the program watcher (app/launch/watcher/) say to each other over the one pipe the bar
// gives it. Plain C++: the watcher links no Qt.
//
// The bar runs `orvane-watcher FOLDER PROGRAM [ARGUMENT...]` with the pipe's writing end at ReportFd; an
// empty FOLDER leaves the watcher's own. The watcher writes a Started, and then, once the program has ended
// or the watch period is over, a Report.

#include <cstddef>
#include <sys/types.h>

namespace WatcherChannel {

// The watcher's executable, found where the program's modules are.
inline constexpr char ProgramName[] = "orvane-watcher";

// The descriptor the watcher writes its messages to; everything above it is closed at its start.
inline constexpr int ReportFd = 3;

// How long the watcher waits for an early end of the program.
inline constexpr int WatchMs = 5000;

// How much of the program's error output a Report carries: enough for its first line.
inline constexpr std::size_t ReportedErrorBytes = 1024;

// The exit code a shell gives a program that could not be run, and 128 + N for one ended by signal N.
inline constexpr int CannotRunExitCode = 127;
inline constexpr int SignalExitBase = 128;

// The program's process id, or -1 when the watcher could not make one; and the error of its start (errno of
// the failed chdir() or execv(), or of fork()), 0 when it runs.
struct Started {
    pid_t pid;
    int error;
};

// Whether the program ended within the watch period, its exit code as a shell gives it and the start of its
// error output, errorLength bytes of it.
struct Report {
    int ended;
    int exitCode;
    int errorLength;
    char error[ReportedErrorBytes];
};

} // namespace WatcherChannel
