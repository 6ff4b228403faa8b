#include "PrivateLogin.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Limit in milliseconds for a single wait, not for a whole start: FindPython may spend it once for
// each candidate.
constexpr int StartMs = 20000;
const QString MockInterface = u"org.freedesktop.DBus.Mock"_s;
} // namespace

// Stops in the reverse order of the start, so the bus goes last, after the processes that are
// connected to it.
PrivateLogin::~PrivateLogin()
{
    Stop(locker_);
    Stop(manager_);
    Stop(bus_);
}

// Does nothing for a process that was never started or is already stopped, so it can be called at
// any time. The wait comes before the reset because a QProcess destroyed while its program runs
// complains about it.
void PrivateLogin::Stop(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    process->kill();
    process->waitForFinished();
    process.reset();
}

// Lets each candidate import the module and takes the first that ends with exit code 0. A
// candidate that cannot be started makes waitForFinished return false and is passed over.
QString PrivateLogin::FindPython()
{
    // Debian's python3, which has the mock, may stand behind another python3 on the search path.
    for (const QString& candidate : {u"python3"_s, u"/usr/bin/python3"_s}) {
        QProcess probe;
        probe.start(candidate, {u"-c"_s, u"import dbusmock"_s});
        if (probe.waitForFinished(StartMs) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

QString PrivateLogin::StartBus()
{
    if (!work_.isValid())
        return u"no temporary folder"_s;
    python_ = FindPython();
    if (python_.isEmpty())
        return u"missing python3-dbusmock (tools/setup.sh test installs it)"_s;
    bus_ = std::make_unique<QProcess>();
    // Without forking, the daemon stays the direct child that Stop can kill. The 1 is the file
    // descriptor of standard output, where the address is read below.
    bus_->start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!bus_->waitForStarted(StartMs))
        return u"missing dbus-daemon (tools/setup.sh test installs it): "_s + bus_->errorString();
    QByteArray address;
    const QDeadlineTimer deadline(StartMs);
    // The address may arrive in pieces, so output is collected until its line is complete.
    while (!address.contains('\n') && !deadline.hasExpired() &&
           bus_->waitForReadyRead(int(deadline.remainingTime())))
        address += bus_->readAllStandardOutput();
    if (!address.contains('\n'))
        return u"the private bus gave no address"_s;
    // Both variables must be set before the first systemBus() call below: Qt reads the address
    // when it opens that connection and then keeps using it.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.trimmed());
    qputenv("XDG_SESSION_ID", SessionId.toUtf8());
    if (!QDBusConnection::systemBus().isConnected())
        return u"cannot reach the private bus: "_s + QDBusConnection::systemBus().lastError().message();
    return {};
}

QString PrivateLogin::StartManager()
{
    manager_ = std::make_unique<QProcess>();
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    // Sent to a file, so the mock cannot fill a pipe that nobody here reads.
    manager_->setStandardOutputFile(work_.filePath(u"mock.log"_s));
    manager_->start(python_, {u"-m"_s, u"dbusmock"_s, u"--template"_s, u"logind"_s});
    const QDeadlineTimer deadline(StartMs);
    // The process runs before it owns its bus name, and calls would fail until then. A mock that
    // has ended stops the wait before the deadline.
    while (!QDBusConnection::systemBus().interface()->isServiceRegistered(Service)) {
        if (deadline.hasExpired() || manager_->state() == QProcess::NotRunning)
            return u"the mock logind did not start"_s;
        QTest::qWait(50);
    }
    // D-Bus arguments are typed: quint32 sends the user id as an unsigned number.
    const QDBusMessage made = Call(ManagerPath, MockInterface, u"AddSession"_s,
                                   {SessionId, u"seat0"_s, quint32(::getuid()), u"user"_s, true});
    if (made.type() != QDBusMessage::ReplyMessage)
        return u"the mock made no session: "_s + made.errorMessage();
    return {};
}

// Ends the locker along with the mock and forgets its output, so LockerAnswers starts from 0
// again.
void PrivateLogin::StopManager()
{
    Stop(locker_);
    lockerOutput_.clear();
    Stop(manager_);
    const QDeadlineTimer deadline(StartMs);
    // The bus drops the name only once it notices the lost connection. Waiting for that keeps a
    // following StartManager from taking the old registration for the new mock.
    while (QDBusConnection::systemBus().interface()->isServiceRegistered(Service) && !deadline.hasExpired())
        QTest::qWait(50);
}

QString PrivateLogin::StartLocker(const QStringList& options)
{
    locker_ = std::make_unique<QProcess>();
    lockerOutput_.clear();
    // Errors go to the test's own error output, which leaves standard output to the lines that are
    // counted.
    locker_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    locker_->start(python_, QStringList{QStringLiteral(ORVANE_SOURCE_DIR "/tests/support/desktop_locker.py"),
                                        SessionPath} +
                                options);
    const QDeadlineTimer deadline(StartMs);
    // What arrives together with "ready" stays in lockerOutput_, so an answer in the same read is
    // not lost to LockerAnswers.
    while (!lockerOutput_.contains("ready\n")) {
        if (deadline.hasExpired() || !locker_->waitForReadyRead(int(deadline.remainingTime())))
            return u"the stand-in locker did not start"_s;
        lockerOutput_ += locker_->readAllStandardOutput();
    }
    return {};
}

// Counts over all output kept since the locker started, not just the new part, so a line that
// arrives in two pieces is still counted once.
int PrivateLogin::LockerAnswers()
{
    if (locker_)
        lockerOutput_ += locker_->readAllStandardOutput();
    return int(lockerOutput_.count("locked\n"));
}

// Blocks until the reply or the timeout. A failure comes back as a message of another type than
// ReplyMessage, which the callers check before they touch the arguments.
QDBusMessage PrivateLogin::Call(const QString& path, const QString& interface, const QString& method,
                                const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::systemBus().call(call);
}

QString PrivateLogin::ReplaceMethod(const QString& path, const QString& interface, const QString& method,
                                    const QString& inSignature, const QString& outSignature,
                                    const QString& code)
{
    const QDBusMessage reply =
        Call(path, MockInterface, u"AddMethod"_s, {interface, method, inSignature, outSignature, code});
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage();
}

// The mock answers with an array of structures, each a time and the arguments. Both fields are
// read though just the number is wanted, because reading is what moves through the array.
int PrivateLogin::CallsOf(const QString& path, const QString& method)
{
    const QDBusMessage reply = Call(path, MockInterface, u"GetMethodCalls"_s, {method});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const auto calls = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        calls.beginStructure();
        qulonglong time = 0;
        QVariantList arguments;
        calls >> time >> arguments;
        calls.endStructure();
        ++count;
    }
    calls.endArray();
    return count;
}

int PrivateLogin::Inhibitors()
{
    const QDBusMessage reply = Call(ManagerPath, u"org.freedesktop.login1.Manager"_s, u"ListInhibitors"_s);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const auto list = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    int count = 0;
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        quint32 user = 0, process = 0;
        list.beginStructure();
        // The fields must be read in the order and with the types the reply has: four texts, then
        // two unsigned numbers.
        list >> what >> who >> why >> mode >> user >> process;
        list.endStructure();
        ++count;
    }
    list.endArray();
    return count;
}

// An invalid QVariant means the property could not be read, which differs from a hint that is
// false.
QVariant PrivateLogin::LockedHint()
{
    const QDBusMessage reply = Call(SessionPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                    {u"org.freedesktop.login1.Session"_s, u"LockedHint"_s});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a D-Bus variant, so it is taken out of two layers.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}
