/*
 * Starts the program detached through QProcess and returns its process id or Qt's error text; the
 * failure handler is never called.
 */
#include "WatchedStart.h"

#include <QProcess>

#include <windows.h>

// Not watched: the program is started plainly, in the window style asked for.
StartOutcome StartWatched(const ProgramCall& call, const QString& workingFolder, int windowStyle,
                          EarlyFailureHandler)
{
    QProcess process;
    process.setProgram(call.program);
    process.setArguments(call.arguments);
    process.setWorkingDirectory(workingFolder);
    // QProcess has no setting of its own for this. Windows reads wShowWindow only with
    // STARTF_USESHOWWINDOW set; a style other than MaximizedFocus opens normally.
    process.setCreateProcessArgumentsModifier([windowStyle](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow =
            windowStyle == WindowStyle::MaximizedFocus ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    });
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return {std::nullopt, process.errorString()};
    return {pid, {}};
}
