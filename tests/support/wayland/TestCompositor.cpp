/*
 * Launches the compositor program as a child process and talks to it over a local socket. The
 * constructor points XDG_RUNTIME_DIR at a temporary folder, so start() must follow it and a
 * Wayland client should connect after that. start() blocks until the child prints its ready line
 * on standard output. Later, command() opens a fresh connection per request, logLines() reads the
 * log from the same folder, and stop() collects the exit code.
 */
#include "TestCompositor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcessEnvironment>

#include <csignal>

namespace {
constexpr int startTimeoutMs = 10000;
constexpr int answerTimeoutMs = 10000;
// Shared by the instances in this process and raised before use, so the third start in process
// 4120 gets the socket name orvane-test-4120-3.
int started = 0;
} // namespace

TestCompositor::TestCompositor() : oldRuntimeDir_(qgetenv("XDG_RUNTIME_DIR"))
{
    // The XDG rules want the runtime folder open to its owner alone, mode 0700.
    QFile::setPermissions(runtimeDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir_.path().toLocal8Bit());
}

TestCompositor::~TestCompositor()
{
    // The child must be gone before runtimeDir_ is destroyed and deletes the folder holding its
    // sockets and log.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
    qputenv("XDG_RUNTIME_DIR", oldRuntimeDir_);
}

QString TestCompositor::controlPath() const
{
    return runtimeDir_.filePath(QStringLiteral("control"));
}

bool TestCompositor::start(const QStringList& extraArguments)
{
    if (!runtimeDir_.isValid()) {
        error_ = QStringLiteral("no temporary folder for XDG_RUNTIME_DIR");
        return false;
    }
    socketName_ = QStringLiteral("orvane-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++started);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_.path());
    process_.setProcessEnvironment(environment);
    // Its messages (a bad argument, a sanitizer's report) show in the test's output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(ORVANE_TEST_COMPOSITOR),
                   QStringList{QStringLiteral("--socket"), socketName_, QStringLiteral("--control"),
                               controlPath(), QStringLiteral("--log"),
                               runtimeDir_.filePath(QStringLiteral("log"))} +
                       extraArguments);
    if (!process_.waitForStarted()) {
        error_ = QStringLiteral("cannot start %1: %2")
                     .arg(QStringLiteral(ORVANE_TEST_COMPOSITOR), process_.errorString());
        return false;
    }
    // One deadline covers the whole wait, so output without a full line does not restart it. The
    // wait also fails early when the child exits.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            error_ = QStringLiteral("no `ready` from the compositor (its messages are above)");
            return false;
        }
    }
    const QByteArray line = process_.readLine().trimmed();
    if (line != "ready") {
        error_ = QStringLiteral("the compositor said %1 instead of `ready`").arg(QString::fromLatin1(line));
        return false;
    }
    return true;
}

QString TestCompositor::command(const QString& line)
{
    QLocalSocket socket;
    socket.connectToServer(controlPath());
    if (!socket.waitForConnected(answerTimeoutMs))
        return {};
    socket.write(line.toUtf8() + '\n');
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    // A line read from the socket keeps its newline, which chopped(1) removes.
    return QString::fromUtf8(socket.readLine()).chopped(1);
}

// Reads the file anew on each call, so a later call sees what was added since; a log that cannot
// be opened gives an empty list.
QStringList TestCompositor::logLines() const
{
    QFile log(runtimeDir_.filePath(QStringLiteral("log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int TestCompositor::stop(int signal)
{
    if (signal)
        ::kill(pid_t(process_.processId()), signal);
    else
        command(QStringLiteral("quit"));
    // A child killed by the signal counts as a crash and gives -1; one that catches it and exits
    // normally gives its own code.
    if (!process_.waitForFinished(startTimeoutMs) || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}
