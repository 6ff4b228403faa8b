/*
 * Turns a command line into a detached process in three steps: the installation's candidates are
 * taken, each is split into program and arguments, and the first whose program exists is launched.
 * Resolve does the choosing and RunCommand the launching. An empty optional is passed up from any
 * step that fails, and RunCommandOrTell turns it into a message box.
 */
#include "CommandRunner.h"

#include "InstallationSettings.h"
#include "MessageService.h"
#include "Services.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

std::optional<ProgramCall> SplitCommandLine(const QString& commandLine)
{
    // Tried before splitting, since blanks would cut such a path into words. A line with a quote
    // goes straight to the splitter: "/opt/my app/run" -v, with the path quoted, gives that path
    // and the one argument -v.
    if (!commandLine.contains(QLatin1Char('"'))) {
        const QFileInfo whole(commandLine.trimmed());
        if (commandLine.trimmed().contains(QLatin1Char(' ')) && whole.isFile() && whole.isExecutable())
            return ProgramCall{whole.absoluteFilePath(), {}};
    }
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty() || words.first().isEmpty())
        return std::nullopt;
    const QString program = words.takeFirst();
    return ProgramCall{program, words};
}

std::optional<QString> FindProgram(const QString& program)
{
    if (program.isEmpty())
        return std::nullopt;
    // Either slash marks a path, which is checked where it points and not looked up on the search
    // path.
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))) {
        const QFileInfo file(program);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
        return std::nullopt;
    }
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

ProcessCommandRunner::ProcessCommandRunner(const InstallationSettings& installation)
    : installation_(installation)
{}

std::optional<ProgramCall> ProcessCommandRunner::Resolve(const QString& commandLine) const
{
    const QStringList candidates = installation_.ProgramCandidates(commandLine);
    // Candidates replace the typed line altogether; it is tried as it stands when there are none.
    const QStringList lines = candidates.isEmpty() ? QStringList{commandLine} : candidates;
    for (const QString& line : lines) {
        auto call = SplitCommandLine(line);
        if (!call)
            continue;
        if (auto path = FindProgram(call->program)) {
            call->program = *path;
            return call;
        }
    }
    return std::nullopt;
}

std::optional<qint64> ProcessCommandRunner::RunCommand(const QString& commandLine, int windowStyle)
{
    const auto call = Resolve(commandLine);
    if (!call)
        return std::nullopt;
    QProcess process;
    process.setProgram(call->program);
    process.setArguments(call->arguments);
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([windowStyle](QProcess::CreateProcessArguments* args) {
        // The show state is ignored by Windows unless this flag is set with it.
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow =
            windowStyle == WindowStyle::MaximizedFocus ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(windowStyle);
#endif
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return std::nullopt;
    return pid;
}

bool RunCommandOrTell(const QString& commandLine, int windowStyle)
{
    if (Services::Runner().RunCommand(commandLine, windowStyle))
        return true;
    ShowMessage(QStringLiteral("Cannot start \"%1\": no program for it was found.").arg(commandLine));
    return false;
}
