#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class InstallationSettings;

// Window styles a started program is asked to open with.
namespace WindowStyle {
inline constexpr int NormalFocus = 1;
inline constexpr int MaximizedFocus = 3;
} // namespace WindowStyle

// Starts the program a command line names, without a shell and without waiting for it.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // The started program's process id, or nothing when it could not be started.
    virtual std::optional<qint64> RunCommand(const QString& commandLine, int windowStyle) = 0;
};

struct ProgramCall {
    QString program;
    QStringList arguments;
};

// Splits a command line the way the platform's launcher does: blanks separate words, double quotes group
// them. An unquoted line that as a whole names an existing program file (a path with blanks, as a file picker
// gives it) is that program with no arguments. Empty when the line names nothing.
std::optional<ProgramCall> SplitCommandLine(const QString& commandLine);

// The full path of the program a call names: a bare name is looked up on the search path, a path must be an
// executable file. Empty when there is no such program.
std::optional<QString> FindProgram(const QString& program);

// The real launcher. On Linux the bar's fixed command lines, which name programs of another platform, are
// mapped through the installation's program table to the first installed program of a list of candidates;
// every other line is run as typed.
// The window style cannot be passed to a program on Linux: X11 and Wayland leave the first window's state to
// the program and the window manager. On Windows it becomes the started program's show state.
class ProcessCommandRunner : public CommandRunner {
public:
    explicit ProcessCommandRunner(const InstallationSettings& installation);
    std::optional<qint64> RunCommand(const QString& commandLine, int windowStyle) override;

    // The call a command line resolves to, after the program table: empty when nothing can be started.
    std::optional<ProgramCall> Resolve(const QString& commandLine) const;

private:
    const InstallationSettings& installation_;
};

// Runs a command line and, when it cannot be started, tells the user in a message box that names it.
bool RunCommandOrTell(const QString& commandLine, int windowStyle);
