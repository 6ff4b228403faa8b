#include "PasswordWork.h"

#include "LoginPassword.h"
#include "PasswordHash.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace PasswordWork {
namespace {
const QByteArray Check = "check";
const QByteArray Make = "make";
const QByteArray Probe = "probe";
const QByteArray Login = "login";
const QByteArray LoginProbe = "login-probe";
const QByteArray Matches = "matches";
const QByteArray Differs = "differs";
const QByteArray Made = "made";
const QByteArray Failed = "failed";
const QByteArray Nothing = "-";
// A password of any length fits, hex-encoded; anything longer is not a request of ours.
constexpr qsizetype LongestLine = 4 * 1024 * 1024;
// A process's /proc/PID/stat is one line of a few hundred bytes; the state is near its start.
constexpr qint64 StatLineBytes = 4096;
// Ten million rounds, the most a stored hash may ask for, take seconds on a slow machine; a child still busy
// after this is stuck.
constexpr int ChildPatienceMs = 120'000;
constexpr int ProbePatienceMs = 10'000;
// How often a waited-for child is looked at for being stopped.
constexpr int StateCheckMs = 50;

QString program;
int pending = 0;
bool waiting = false; // RunAndWait

// Why a running child cannot answer, from its state in /proc: stopped or held by a debugger; empty when it
// runs or is gone.
QString HaltedState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.read(StatLineBytes);
    // The state follows the command's name, which ends with the last ')' and may hold blanks.
    const qsizetype nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line[nameEnd + 2] : ' ';
    if (state == 'T')
        //: Why a password cannot be checked; %1 is a process id. Someone or something sent it SIGSTOP.
        return QCoreApplication::translate("PasswordWork",
                                           "the password work (process %1) was stopped by a signal")
            .arg(pid);
    if (state == 't')
        //: Why a password cannot be checked; %1 is a process id.
        return QCoreApplication::translate("PasswordWork",
                                           "the password work (process %1) is held by a debugger")
            .arg(pid);
    return {};
}

// What the child reads never reaches a core file, nor another process of the user's through ptrace or
// /proc/PID/mem: undumpable, and no core at all should the flag be lifted (a setuid change resets it).
bool Seal()
{
    const rlimit noCore{0, 0};
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && setrlimit(RLIMIT_CORE, &noCore) == 0;
}

// An empty text stands as "-", which no hex spelling is.
QByteArray Hex(const QString& text)
{
    if (text.isEmpty())
        return Nothing;
    QByteArray utf8 = text.toUtf8();
    QByteArray hex = utf8.toHex();
    Wipe(utf8);
    return hex;
}

// One buffer, sized once, so that no reallocation leaves a copy of a password behind.
QByteArray Joined(std::initializer_list<QByteArray> fields)
{
    qsizetype size = 0;
    for (const QByteArray& field : fields)
        size += field.size() + 1;
    QByteArray line;
    line.reserve(size);
    for (const QByteArray& field : fields) {
        if (!line.isEmpty())
            line += ' ';
        line += field;
    }
    line += '\n';
    return line;
}

QString Text(const QByteArray& field)
{
    return field == Nothing ? QString() : QString::fromUtf8(QByteArray::fromHex(field));
}

QByteArray FailedLine(const QString& problem)
{
    return Failed + ' ' + Hex(problem) + '\n';
}

QString NotSetProblem()
{
    const QString unavailable = PasswordHash::Unavailable();
    //: Why a password could not be hashed; completes "The password could not be set: %1."
    return unavailable.isEmpty()
               ? QCoreApplication::translate("PasswordWork", "the system gave no random numbers")
               : unavailable;
}
} // namespace

void Wipe(QByteArray& bytes)
{
    // A buffer shared with another owner would only be copied by writing to it; that owner wipes its own.
    if (bytes.isDetached())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void Wipe(QString& text)
{
    if (text.isDetached())
        explicit_bzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void SetProgram(const QString& path)
{
    program = path;
}

QByteArray CheckRequest(const QString& typed, const QString& stored, const std::optional<QString>& initial,
                        int iterations)
{
    QByteArray typedHex = Hex(typed);
    QByteArray initialHex = Hex(initial.value_or(QString()));
    QByteArray line = Joined({Check, typedHex, Hex(stored), initial ? "given" : "none", initialHex,
                              QByteArray::number(iterations)});
    Wipe(typedHex);
    Wipe(initialHex);
    return line;
}

QByteArray MakeRequest(const QString& password, int iterations)
{
    QByteArray passwordHex = Hex(password);
    QByteArray line = Joined({Make, passwordHex, QByteArray::number(iterations)});
    Wipe(passwordHex);
    return line;
}

QByteArray ProbeRequest()
{
    return Probe + '\n';
}

QByteArray LoginRequest(const QString& typed)
{
    QByteArray typedHex = Hex(typed);
    QByteArray line = Joined({Login, typedHex});
    Wipe(typedHex);
    return line;
}

QByteArray LoginProbeRequest()
{
    return LoginProbe + '\n';
}

QByteArray Work(const QByteArray& request)
{
    const QList<QByteArray> fields = request.trimmed().split(' ');
    if (fields.value(0) == Probe) {
        const QString unavailable = PasswordHash::Unavailable();
        return unavailable.isEmpty() ? Made + ' ' + Nothing + '\n' : FailedLine(unavailable);
    }
    if (fields.value(0) == LoginProbe) {
        const QString unavailable = LoginPassword::Unavailable();
        return unavailable.isEmpty() ? Made + ' ' + Nothing + '\n' : FailedLine(unavailable);
    }
    if (fields.value(0) == Login && fields.size() == 2) {
        QString typed = Text(fields[1]);
        const LoginPassword::Checked checked = LoginPassword::Check(typed);
        Wipe(typed);
        if (!checked.problem.isEmpty())
            return FailedLine(checked.problem);
        return (checked.accepted ? Matches : Differs) + ' ' + Nothing + '\n';
    }
    if (fields.value(0) == Make && fields.size() == 3) {
        const QString hashed = PasswordHash::Make(Text(fields[1]), fields[2].toInt());
        return hashed.isEmpty() ? FailedLine(NotSetProblem()) : Made + ' ' + Hex(hashed) + '\n';
    }
    if (fields.value(0) == Check && fields.size() == 6) {
        const QString typed = Text(fields[1]);
        QString stored = Text(fields[2]);
        QString initialHashed;
        if (fields[3] == "given") {
            initialHashed = PasswordHash::Make(Text(fields[4]), fields[5].toInt());
            if (initialHashed.isEmpty())
                return FailedLine(NotSetProblem());
            stored = initialHashed;
        }
        const bool matches = PasswordHash::Matches(typed, stored);
        return (matches ? Matches : Differs) + ' ' + Hex(initialHashed) + '\n';
    }
    //: Why a password could not be checked or set: the program's helper process got a request it cannot read.
    return FailedLine(QCoreApplication::translate("PasswordWork",
                                                  "the password work was asked something it does not know"));
}

Answer Read(const QByteArray& reply)
{
    Answer answer;
    const QList<QByteArray> fields = reply.trimmed().split(' ');
    const QByteArray kind = fields.value(0);
    if (fields.size() == 2 && (kind == Matches || kind == Differs)) {
        answer.matches = kind == Matches;
        answer.hashed = Text(fields[1]);
    } else if (fields.size() == 2 && kind == Made) {
        answer.hashed = Text(fields[1]);
    } else if (fields.size() == 2 && kind == Failed) {
        answer.problem = Text(fields[1]);
    } else {
        //: Why a password could not be checked or set: the program's helper process said nothing it can read.
        answer.problem = QCoreApplication::translate("PasswordWork", "the password work gave no answer");
    }
    return answer;
}

namespace {
// Hands the request to the child through a pipe of its own, filled before the child runs, so that no copy is
// left in QProcess's write buffer, which is freed without being overwritten. False where the pipe cannot hold
// it all at once (a request of more than the pipe's most): the caller then writes through QProcess.
bool SendThroughOwnPipe(QProcess* child, QByteArray& request)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const bool fits = request.size() <= ::fcntl(ends[1], F_GETPIPE_SZ) ||
                      ::fcntl(ends[1], F_SETPIPE_SZ, int(request.size())) >= request.size();
    if (!fits || ::write(ends[1], request.constData(), size_t(request.size())) != request.size()) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    ::close(ends[1]);
    Wipe(request);
    const int readEnd = ends[0];
    child->setStandardInputFile(QProcess::nullDevice());
    child->setChildProcessModifier([readEnd] { ::dup2(readEnd, STDIN_FILENO); });
    child->start(program, {QString::fromLatin1(ChildOption)});
    ::close(readEnd);
    return true;
}
} // namespace

void Run(QByteArray request, QObject* context, std::function<void(Answer)> done)
{
    ++pending;
    if (program.isEmpty()) {
        auto reply = std::make_shared<QByteArray>();
        auto sent = std::make_shared<QByteArray>(std::move(request));
        QThread* thread = QThread::create([sent, reply] {
            *reply = Work(*sent);
            Wipe(*sent);
        });
        // One end, so that the count is down by the time the answer is handled.
        const QPointer<QObject> alive(context);
        QObject::connect(thread, &QThread::finished, thread, [thread, reply, alive, done] {
            --pending;
            thread->deleteLater();
            if (alive)
                done(Read(*reply));
        });
        thread->start();
        return;
    }
    auto* child = new QProcess;
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QTimer::singleShot(ChildPatienceMs, child, [child] { child->kill(); });
    const QPointer<QObject> alive(context);
    // One end for every way the child goes: an answer, a crash, a failed start.
    auto ended = std::make_shared<bool>(false);
    const auto end = [child, alive, done, ended](const QString& why) {
        if (*ended)
            return;
        *ended = true;
        --pending;
        Answer answer = why.isEmpty() ? Read(child->readAllStandardOutput().left(LongestLine)) : Answer{};
        if (!why.isEmpty())
            answer.problem = why;
        child->deleteLater();
        if (alive)
            done(answer);
    };
    QObject::connect(child, &QProcess::finished, child, [end] { end({}); });
    QObject::connect(child, &QProcess::errorOccurred, child, [end, child](QProcess::ProcessError error) {
        //: Why a password could not be checked or set; %1 is the system's reason.
        if (error == QProcess::FailedToStart)
            end(QCoreApplication::translate("PasswordWork", "the password work could not start: %1")
                    .arg(child->errorString()));
    });
    if (SendThroughOwnPipe(child, request))
        return;
    child->start(program, {QString::fromLatin1(ChildOption)});
    child->write(request);
    Wipe(request);
    child->closeWriteChannel();
}

Answer RunAndWait(const QByteArray& request)
{
    if (program.isEmpty())
        return Read(Work(request));
    Answer answer;
    if (waiting) {
        answer.stuck = true;
        //: Why a password cannot be checked yet; the check asked a moment ago has not answered.
        answer.problem = QCoreApplication::translate("PasswordWork", "the password work is still starting");
        return answer;
    }
    const QScopedValueRollback inWait(waiting, true);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A stopped child (SIGSTOP, a debugger) would keep the wait to its deadline, to be told then only as
    // silent: it is seen at once, and told as what it is.
    QString halted;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        halted = HaltedState(child.processId());
        if (!halted.isEmpty())
            loop.quit();
    });
    child.start(program, {QString::fromLatin1(ChildOption)});
    child.write(request);
    child.closeWriteChannel();
    deadline.start(ProbePatienceMs);
    watch.start(StateCheckMs);
    // The events flow meanwhile: the windows paint and the one-copy socket is served. A click waits for the
    // end, so that no second lock starts inside the first.
    if (child.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (child.state() == QProcess::NotRunning && child.error() != QProcess::FailedToStart && halted.isEmpty())
        return Read(child.readAllStandardOutput().left(LongestLine));
    if (child.error() == QProcess::FailedToStart) {
        //: Why a password could not be checked or set; %1 is the system's reason.
        answer.problem = QCoreApplication::translate("PasswordWork", "the password work could not start: %1")
                             .arg(child.errorString());
        return answer;
    }
    child.kill();
    child.waitForFinished();
    answer.stuck = true;
    answer.problem = !halted.isEmpty()
                         ? halted
                         //: Why a password could not be checked; %1 is a number of seconds.
                         : QCoreApplication::translate("PasswordWork",
                                                       "the password work gave no answer within %1 seconds")
                               .arg(ProbePatienceMs / 1000);
    return answer;
}

int Pending()
{
    return pending;
}

int ServeChild(int argc, char* argv[])
{
    // Before anything is read, Qt's start included.
    const bool sealed = Seal();
    // The program's folder, where the hashing module is looked for, is known once there is an application.
    QCoreApplication application(argc, argv);
    // Why the work failed goes back as text that the user reads, so it is in their language.
    Translations::Install(application);
    QFile in;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (!sealed) {
        //: Why a password could not be checked or set; the system refused to keep the password out of core
        //: files.
        out.write(FailedLine(QCoreApplication::translate(
            "PasswordWork", "the password work could not keep the password out of core files")));
        return 1;
    }
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    QByteArray request = in.readLine(LongestLine);
    out.write(Work(request));
    Wipe(request);
    out.flush();
    return 0;
}
} // namespace PasswordWork
