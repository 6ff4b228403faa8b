#include "PasswordWork.h"

#include "PasswordHash.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace PasswordWork {
namespace {
const QByteArray Check = "check";
const QByteArray Make = "make";
const QByteArray Probe = "probe";
const QByteArray Matches = "matches";
const QByteArray Differs = "differs";
const QByteArray Made = "made";
const QByteArray Failed = "failed";
const QByteArray Nothing = "-";
// A password of any length fits, hex-encoded; anything longer is not a request of ours.
constexpr qsizetype LongestLine = 4 * 1024 * 1024;
// Ten million rounds, the most a stored hash may ask for, take seconds on a slow machine; a child still busy
// after this is stuck.
constexpr int ChildPatienceMs = 120'000;
constexpr int ProbePatienceMs = 10'000;

QString program;
int pending = 0;

// An empty text stands as "-", which no hex spelling is.
QByteArray Hex(const QString& text)
{
    return text.isEmpty() ? Nothing : text.toUtf8().toHex();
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

void SetProgram(const QString& path)
{
    program = path;
}

QByteArray CheckRequest(const QString& typed, const QString& stored, const std::optional<QString>& initial,
                        int iterations)
{
    return Check + ' ' + Hex(typed) + ' ' + Hex(stored) + ' ' + (initial ? "given " : "none ") +
           Hex(initial.value_or(QString())) + ' ' + QByteArray::number(iterations) + '\n';
}

QByteArray MakeRequest(const QString& password, int iterations)
{
    return Make + ' ' + Hex(password) + ' ' + QByteArray::number(iterations) + '\n';
}

QByteArray ProbeRequest()
{
    return Probe + '\n';
}

QByteArray Work(const QByteArray& request)
{
    const QList<QByteArray> fields = request.trimmed().split(' ');
    if (fields.value(0) == Probe) {
        const QString unavailable = PasswordHash::Unavailable();
        return unavailable.isEmpty() ? Made + ' ' + Nothing + '\n' : FailedLine(unavailable);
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

void Run(const QByteArray& request, QObject* context, std::function<void(Answer)> done)
{
    ++pending;
    if (program.isEmpty()) {
        auto reply = std::make_shared<QByteArray>();
        QThread* thread = QThread::create([request, reply] { *reply = Work(request); });
        QObject::connect(thread, &QThread::finished, context, [reply, done] { done(Read(*reply)); });
        QObject::connect(thread, &QThread::finished, thread, [thread] {
            --pending;
            thread->deleteLater();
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
    child->start(program, {QString::fromLatin1(ChildOption)});
    child->write(request);
    child->closeWriteChannel();
}

Answer RunAndWait(const QByteArray& request)
{
    if (program.isEmpty())
        return Read(Work(request));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QString::fromLatin1(ChildOption)});
    child.write(request);
    child.closeWriteChannel();
    if (!child.waitForFinished(ProbePatienceMs)) {
        child.kill();
        child.waitForFinished();
        Answer answer;
        //: Why a password could not be checked; %1 is the system's reason.
        answer.problem = QCoreApplication::translate("PasswordWork", "the password work did not answer: %1")
                             .arg(child.errorString());
        return answer;
    }
    return Read(child.readAllStandardOutput().left(LongestLine));
}

int Pending()
{
    return pending;
}

int ServeChild(int argc, char* argv[])
{
    // The program's folder, where the hashing module is looked for, is known once there is an application.
    QCoreApplication application(argc, argv);
    // Why the work failed goes back as text that the user reads, so it is in their language.
    Translations::Install(application);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    const QByteArray request = in.readLine(LongestLine);
    out.write(Work(request));
    out.flush();
    return 0;
}
} // namespace PasswordWork
