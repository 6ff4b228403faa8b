#pragma once

#include "CommandLine.h"
#include "WatcherChannel.h"

#include <QString>

#include <functional>
#include <optional>

// Window styles a started program is asked to open with.
namespace WindowStyle {
inline constexpr int NormalFocus = 1;
inline constexpr int MaximizedFocus = 3;
} // namespace WindowStyle

// What became of a start: the started program's process id, or why the system could not run it.
struct StartOutcome {
    std::optional<qint64> pid;
    QString failure;
};

// Told when a started program ends within the watch period with a non-zero exit code: the code and the first
// line of its error output.
using EarlyFailureHandler = std::function<void(int exitCode, const QString& firstErrorLine)>;

// How long a started program is watched for an exit that says it could not do its job. Long enough for a
// launcher that gives up only after trying its ways (xdg-open without a program for folders takes about four
// seconds), short enough that the user still takes the message for the answer to the click.
inline constexpr int EarlyExitWatchMs = WatcherChannel::WatchMs;

// Starts a program on its own, in its own session and the given folder, without a shell and without waiting
// for it; it outlives this program. On Linux and the like the watcher, a small program of its own
// (orvane-watcher, found where the program's modules are), starts it, keeps the program's error output
// flowing to this program's and tells `onEarlyFailure` (on this thread, through the event loop) when the
// program ends within the watch period with a non-zero exit code. Elsewhere the program is started plainly
// and not watched.
StartOutcome StartWatched(const ProgramCall& call, const QString& workingFolder, int windowStyle,
                          EarlyFailureHandler onEarlyFailure);
