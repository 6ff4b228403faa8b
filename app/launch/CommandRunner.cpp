#include "CommandRunner.h"

#include "DesktopEntry.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// How much of a script's "#!" line is read: the line is short, and a file that is no script may have none.
constexpr qint64 LongestFirstLine = 512;

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool IsPath(const QString& program)
{
    return program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'));
}

// A script's interpreter that is not installed, from its "#!" line; empty when there is none to miss.
QString MissingInterpreter(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first = file.readLine(LongestFirstLine);
    if (!first.startsWith("#!"))
        return {};
    const QStringList words = QString::fromLocal8Bit(first.mid(2)).simplified().split(QLatin1Char(' '));
    const QString interpreter = words.value(0);
    if (interpreter.isEmpty())
        return {};
    const QFileInfo file_(interpreter);
    if (!file_.isFile() || !file_.isExecutable())
        return interpreter;
    // "#!/usr/bin/env NAME": the interpreter is NAME on the search path.
    const QString named = words.value(1);
    if (file_.fileName() == QLatin1String("env") && !named.isEmpty() && !named.startsWith(QLatin1Char('-')) &&
        QStandardPaths::findExecutable(named).isEmpty())
        return named;
    return {};
}

ProgramLookup CheckFile(const QString& program, const QFileInfo& file)
{
    if (!file.exists())
        //: A reason for "Cannot start %1: %2."; %1 is the program, quoted.
        return {std::nullopt,
                QCoreApplication::translate("CommandRunner", "%1 does not exist").arg(Quoted(program))};
    if (file.isDir())
        //: A reason for "Cannot start %1: %2."; %1 is the program, quoted.
        return {std::nullopt, QCoreApplication::translate("CommandRunner", "%1 is a folder, not a program")
                                  .arg(Quoted(program))};
    if (!file.isFile() || !file.isExecutable())
        //: A reason for "Cannot start %1: %2."; %1 is the program, quoted.
        return {std::nullopt, QCoreApplication::translate("CommandRunner", "%1 is not marked as executable")
                                  .arg(Quoted(program))};
    const QString interpreter = MissingInterpreter(file.absoluteFilePath());
    if (!interpreter.isEmpty())
        return {std::nullopt,
                //: A reason for "Cannot start %1: %2."; "its" is the program's, %1 the interpreter, quoted.
                QCoreApplication::translate("CommandRunner",
                                            "its first line names the interpreter %1, which is not installed")
                    .arg(Quoted(interpreter))};
    return {file.absoluteFilePath(), {}};
}

// Whether "xdg-open" is given a folder (or a path that is not there, which no file opens): it then needs the
// desktop's default program for folders, without which it tries for seconds and ends without a window.
bool OpensAFolder(const ProgramCall& call)
{
    if (QFileInfo(call.program).fileName() != QLatin1String("xdg-open") || call.arguments.size() != 1)
        return false;
    const QString target = call.arguments.first();
    return target.startsWith(QLatin1Char('/')) && !QFileInfo(target).isFile();
}

// What a candidate of the program table lacks, in the words that follow "looked for:"; empty when it can run.
// Its program was looked up already and, when found, is its full path.
QStringList Lacking(const ProgramCall& call, bool found, const QStringList& needs)
{
    QStringList lacking;
    if (!found)
        lacking << call.program;
    for (const QString& need : needs) {
        if (!FindProgram(need))
            lacking << need;
    }
    // Only asked once all else is there: the question starts a program. A desktop that cannot tell in time
    // is trusted; should xdg-open fail, the user hears of it from its exit.
    if (found && lacking.isEmpty() && OpensAFolder(call) &&
        !HasDefaultApplication(QStringLiteral("inode/directory")).value_or(true))
        //: One of the things listed after "looked for:" when no program for a bar button is installed.
        lacking << QCoreApplication::translate("CommandRunner", "xdg-open's default program for folders");
    return lacking;
}

QString CannotStart(const QString& line, const QString& why)
{
    //: %1 is the command line, quoted; %2 why it cannot start.
    return QCoreApplication::translate("CommandRunner", "Cannot start %1: %2.").arg(Quoted(line), why);
}
} // namespace

ProgramLookup LookUpProgram(const QString& program)
{
    if (program.isEmpty())
        //: A reason for "Cannot start %1: %2.".
        return {std::nullopt, QCoreApplication::translate("CommandRunner", "the command line is empty")};
    if (IsPath(program))
        return CheckFile(program, QFileInfo(program));
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return {
            std::nullopt,
            //: A reason for "Cannot start %1: %2."; %1 is the program, quoted. PATH is the variable's name.
            QCoreApplication::translate("CommandRunner",
                                        "no program named %1 was found on the search path (PATH)")
                .arg(Quoted(program))};
    return CheckFile(program, QFileInfo(found));
}

std::optional<QString> FindProgram(const QString& program)
{
    return LookUpProgram(program).path;
}

ProcessCommandRunner::ProcessCommandRunner(const InstallationSettings& installation,
                                           const QString& workingFolder)
    : installation_(installation), workingFolder_(workingFolder.isEmpty() ? QDir::homePath() : workingFolder)
{}

Resolution ProcessCommandRunner::Resolve(const QString& commandLine) const
{
    const QStringList candidates = installation_.ProgramCandidates(commandLine);
    if (!candidates.isEmpty()) {
        const QStringList needs = installation_.ProgramNeeds(commandLine);
        QStringList lookedFor;
        for (const QString& line : candidates) {
            auto call = SplitCommandLine(line);
            if (!call)
                continue;
            const auto path = FindProgram(call->program);
            if (path)
                call->program = *path;
            const QStringList lacking = Lacking(*call, path.has_value(), needs);
            if (lacking.isEmpty())
                return {call, line, {}};
            for (const QString& what : lacking) {
                if (!lookedFor.contains(what))
                    lookedFor << what;
            }
        }
        return {
            std::nullopt, commandLine,
            //: %1 says that no program for a bar button was found; %2 lists the programs looked for.
            QCoreApplication::translate("CommandRunner", "%1; looked for: %2.")
                .arg(installation_.MissingProgramText(commandLine), lookedFor.join(QStringLiteral(", ")))};
    }
    auto call = SplitCommandLine(commandLine);
    if (!call)
        return {std::nullopt, commandLine,
                QCoreApplication::translate("CommandRunner",
                                            "The command line is empty: there is nothing to start.")};
    const ProgramLookup lookup = LookUpProgram(call->program);
    if (!lookup.path)
        return {std::nullopt, commandLine, CannotStart(commandLine, lookup.problem)};
    call->program = *lookup.path;
    return {call, commandLine, {}};
}

StartOutcome ProcessCommandRunner::Start(const QString& commandLine, int windowStyle)
{
    const Resolution resolved = Resolve(commandLine);
    if (!resolved.call)
        return {std::nullopt, resolved.failure};
    const QString line = resolved.line;
    const StartOutcome started =
        StartWatched(*resolved.call, workingFolder_, windowStyle, [line](int exitCode, const QString& error) {
            const QString code = QString::number(exitCode);
            if (error.isEmpty()) {
                //: %1 is the command line, quoted; %2 the exit code.
                ShowMessage(MessageKind::Warning,
                            QCoreApplication::translate("CommandRunner",
                                                        "%1 ended with exit code %2 soon after it started.")
                                .arg(Quoted(line), code));
            } else {
                //: %1 is the command line, quoted; %2 the exit code; %3 the first line of the program's error
                //: output.
                ShowMessage(MessageKind::Warning,
                            QCoreApplication::translate(
                                "CommandRunner", "%1 ended with exit code %2 soon after it started: %3")
                                .arg(Quoted(line), code, error));
            }
        });
    if (!started.pid)
        return {std::nullopt, CannotStart(line, started.failure)};
    return started;
}

bool RunCommandOrTell(const QString& commandLine, int windowStyle)
{
    const StartOutcome outcome = Services::Runner().Start(commandLine, windowStyle);
    if (outcome.pid)
        return true;
    ShowMessage(MessageKind::Warning, outcome.failure);
    return false;
}
