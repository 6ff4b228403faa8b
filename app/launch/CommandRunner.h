#pragma once

#include "CommandLine.h"
#include "WatchedStart.h"

#include <QString>
#include <QStringList>

#include <optional>

class InstallationSettings;

// Starts the program a command line names, without a shell and without waiting for it.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // The started program's process id, or a message for the user that says why nothing was started.
    virtual StartOutcome Start(const QString& commandLine, int windowStyle) = 0;
    // The started program's process id, or nothing when it could not be started.
    std::optional<qint64> RunCommand(const QString& commandLine, int windowStyle)
    {
        return Start(commandLine, windowStyle).pid;
    }
};

// A program looked for: its full path, or why it cannot be run, in words for the user.
struct ProgramLookup {
    std::optional<QString> path;
    QString problem;
};

// Looks a program up: a bare name on the search path, a path as it is; it must be an executable file whose
// first line, where it names an interpreter, names an installed one.
ProgramLookup LookUpProgram(const QString& program);
// The full path of the program, or nothing when LookUpProgram finds a problem.
std::optional<QString> FindProgram(const QString& program);

// The program a command line resolves to, after the program table, and the line that names it; or the message
// that says why there is none.
struct Resolution {
    std::optional<ProgramCall> call;
    QString line;
    QString failure;
};

// The real launcher. On Linux the bar's fixed command lines, which name programs of another platform, are
// mapped through the installation's program table to the first candidate whose program, and whatever else it
// needs, is installed; every other line is run as typed. Programs start in the given folder (the home folder
// by default). A program that ends within the watch period (EarlyExitWatchMs) with a non-zero exit code is
// told to the user with that code and the first line of its error output, since no caller waits for it. The
// window style cannot be passed to a program on Linux: X11 and Wayland leave the first window's state to the
// program and the window manager. On Windows it becomes the started program's show state.
class ProcessCommandRunner : public CommandRunner {
public:
    explicit ProcessCommandRunner(const InstallationSettings& installation,
                                  const QString& workingFolder = QString());
    StartOutcome Start(const QString& commandLine, int windowStyle) override;

    Resolution Resolve(const QString& commandLine) const;

private:
    const InstallationSettings& installation_;
    QString workingFolder_;
};

// Runs a command line and, when it cannot be started, tells the user why in a message box.
bool RunCommandOrTell(const QString& commandLine, int windowStyle);
