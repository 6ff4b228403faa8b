#include "PasswordHash.h"
#include "PasswordWork.h"
#include "ScopedVariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The work the lock hands to a child process of the program (or a thread): what goes in comes out the same,
// whatever the texts hold, in the process itself and through the real program started as the child.
class TestPasswordWork : public QObject {
    Q_OBJECT
private slots:
    void init() { PasswordWork::SetProgram(QString()); }
    void cleanup() { PasswordWork::SetProgram(QString()); }

    void check_data();
    void check();
    void checkThroughTheChild_data() { check_data(); }
    void checkThroughTheChild();
    void makeGivesAHashThatChecks();
    void unknownRequestIsAFailure();
    void childThatCannotStartIsAFailure();
    void childTellsItsProblemInTheUsersLanguage();
    void answerForAGoneDialogIsDropped_data();
    void answerForAGoneDialogIsDropped();
    void childSealsItselfBeforeItReads();
    void killedChildLeavesNoCore();

private:
    static constexpr int Rounds = 1000;
    static PasswordWork::Answer RunToEnd(const QByteArray& request);
};

PasswordWork::Answer TestPasswordWork::RunToEnd(const QByteArray& request)
{
    PasswordWork::Answer got;
    bool done = false;
    QObject context;
    PasswordWork::Run(request, &context, [&](const PasswordWork::Answer& answer) {
        got = answer;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        got.problem = u"no answer"_s;
    return got;
}

void TestPasswordWork::check_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("initial"); // the installation's password, not hashed yet
    QTest::addColumn<bool>("matches");
    QTest::newRow("stored, right") << u"Tide pools 7"_s << u"Tide pools 7"_s << false << true;
    QTest::newRow("stored, wrong") << u"Tide pools 7"_s << u"tide pools 7"_s << false << false;
    QTest::newRow("initial, right") << u"lanterns"_s << u"lanterns"_s << true << true;
    QTest::newRow("initial, wrong") << u"lanterns"_s << u"lantern"_s << true << false;
    QTest::newRow("empty typed") << u"lanterns"_s << QString() << false << false;
    QTest::newRow("a dash, the empty text's mark") << u"-"_s << u"-"_s << false << true;
    QTest::newRow("dash against empty") << u"-"_s << QString() << true << false;
    QTest::newRow("blanks and newlines") << u"a b\nc\t"_s << u"a b\nc\t"_s << true << true;
    QTest::newRow("beyond Latin-1") << u"Ünïcödé ✓ 鍵"_s << u"Ünïcödé ✓ 鍵"_s << false << true;
}

void TestPasswordWork::check()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, initial);
    QFETCH(bool, matches);
    const QString stored = initial ? QString() : PasswordHash::Make(password, Rounds);
    const auto request =
        PasswordWork::CheckRequest(typed, stored, initial ? std::optional(password) : std::nullopt, Rounds);
    const PasswordWork::Answer answer = RunToEnd(request);
    QCOMPARE(answer.problem, QString());
    QCOMPARE(answer.matches, matches);
    // The initial password's hash comes back to be kept, and records that password.
    QCOMPARE(answer.hashed.isEmpty(), !initial);
    if (initial)
        QVERIFY(PasswordHash::Matches(password, answer.hashed));
}

void TestPasswordWork::checkThroughTheChild()
{
    // The program itself, started as the child it starts for this work.
    PasswordWork::SetProgram(QCoreApplication::applicationDirPath() + u"/orvane"_s);
    check();
}

void TestPasswordWork::makeGivesAHashThatChecks()
{
    for (const QString& program :
         QStringList{QString(), QCoreApplication::applicationDirPath() + u"/orvane"_s}) {
        PasswordWork::SetProgram(program);
        const PasswordWork::Answer made = RunToEnd(PasswordWork::MakeRequest(u"Harbour lights 42"_s, Rounds));
        QCOMPARE(made.problem, QString());
        QVERIFY(PasswordHash::Matches(u"Harbour lights 42"_s, made.hashed));
        QVERIFY(!PasswordHash::Matches(u"Harbour lights 43"_s, made.hashed));
        QCOMPARE(PasswordWork::RunAndWait(PasswordWork::ProbeRequest()).problem, QString());
    }
}

void TestPasswordWork::unknownRequestIsAFailure()
{
    for (const QByteArray& request : {QByteArray("unlock now\n"), QByteArray("check 61\n"), QByteArray()}) {
        const PasswordWork::Answer answer = PasswordWork::Read(PasswordWork::Work(request));
        QVERIFY2(!answer.problem.isEmpty(), request.constData());
        QVERIFY(!answer.matches);
    }
    QVERIFY(!PasswordWork::Read("matches").problem.isEmpty());
}

void TestPasswordWork::childThatCannotStartIsAFailure()
{
    PasswordWork::SetProgram(QCoreApplication::applicationDirPath() + u"/no-such-program"_s);
    const PasswordWork::Answer answer = RunToEnd(
        PasswordWork::CheckRequest(u"x"_s, PasswordHash::Make(u"x"_s, Rounds), std::nullopt, Rounds));
    QVERIFY(!answer.problem.isEmpty());
    QVERIFY(!answer.matches);
    QCOMPARE(PasswordWork::Pending(), 0);
}

// The child's reason reaches the user as it sends it, so the child speaks the user's language. The language
// is one the program has no translation of, made here and put where the program looks for its own.
void TestPasswordWork::childTellsItsProblemInTheUsersLanguage()
{
    const QString said = u"la laboro ne komprenis la peton"_s;
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QFile source(work.filePath(u"orvane_eo.ts"_s));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                 "<TS version=\"2.1\" language=\"eo\"><context><name>PasswordWork</name><message>"
                 "<source>the password work was asked something it does not know</source><translation>" +
                 said.toUtf8() + "</translation></message></context></TS>\n");
    source.close();
    const QString folder = QCoreApplication::applicationDirPath() + u"/translations"_s;
    const bool made = !QDir(folder).exists();
    QVERIFY(QDir().mkpath(folder));
    const QString compiled = folder + u"/orvane_eo.qm"_s;
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(compiled);
        if (made)
            QDir().rmdir(folder);
    });
    QCOMPARE(QProcess::execute(QString::fromUtf8(ORVANE_LRELEASE),
                               {u"-silent"_s, source.fileName(), u"-qm"_s, compiled}),
             0);
    const ScopedVariable language("LANGUAGE", "eo");
    PasswordWork::SetProgram(QCoreApplication::applicationDirPath() + u"/orvane"_s);
    QCOMPARE(RunToEnd(QByteArray("unlock now\n")).problem, said);
}

void TestPasswordWork::answerForAGoneDialogIsDropped_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("thread") << QString();
    QTest::newRow("child") << QCoreApplication::applicationDirPath() + u"/orvane"_s;
}

// The dialog that asked is closed (and destroyed) while the work runs: its answer goes nowhere.
void TestPasswordWork::answerForAGoneDialogIsDropped()
{
    QFETCH(QString, program);
    PasswordWork::SetProgram(program);
    bool delivered = false;
    auto* dialog = new QObject;
    PasswordWork::Run(PasswordWork::MakeRequest(u"Harbour lights 42"_s, Rounds), dialog,
                      [&](const PasswordWork::Answer&) { delivered = true; });
    QCOMPARE(PasswordWork::Pending(), 1);
    delete dialog;
    QTRY_COMPARE_WITH_TIMEOUT(PasswordWork::Pending(), 0, 20000);
    // Whatever was queued with the end has run by now.
    QTest::qWait(50);
    QVERIFY(!delivered);
}

// The child's CPU time, user and system, in clock ticks; -1 once it is gone.
static long CpuTicks(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which ends with the last ')': state is the first, utime the 12th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

// Waiting for its request, before it has read a byte, the child is undumpable (its /proc files turn root's)
// and may write no core. Every process's /proc files are root's when it runs as root, so a root test runs
// the child as nobody.
void TestPasswordWork::childSealsItselfBeforeItReads()
{
    QStringList command{QCoreApplication::applicationDirPath() + u"/orvane"_s,
                        QString::fromLatin1(PasswordWork::ChildOption)};
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        QVERIFY2(!setpriv.isEmpty(), "setpriv is missing");
        command = QStringList{setpriv, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s} +
                  command;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(command.takeFirst(), command);
    QVERIFY(child.waitForStarted());
    const QString proc = u"/proc/%1/"_s.arg(child.processId());
    const auto owner = [&] { return QFileInfo(proc + u"status"_s).ownerId(); };
    const auto coreLimit = [&] {
        QFile limits(proc + u"limits"_s);
        if (!limits.open(QIODevice::ReadOnly))
            return QByteArray();
        for (QByteArray line = limits.readLine(); !line.isEmpty(); line = limits.readLine())
            if (line.startsWith("Max core file size"))
                return line.mid(int(sizeof "Max core file size") - 1).simplified();
        return QByteArray();
    };
    const bool sealed =
        QTest::qWaitFor([&] { return owner() == 0 && coreLimit().startsWith("0 0 "); }, 10000);
    QVERIFY2(sealed,
             qPrintable(
                 u"the waiting child's /proc files belong to %1, its core limit is \"%2\""_s.arg(owner()).arg(
                     QString::fromLatin1(coreLimit()))));
    child.write(PasswordWork::ProbeRequest());
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(PasswordWork::Read(child.readAllStandardOutput()).problem.isEmpty());
}

// A child killed with SIGSEGV while it hashes, under an unlimited core size, leaves no core holding the
// password; a process killed alike in the same folder leaves one, so cores are written there at all.
void TestPasswordWork::killedChildLeavesNoCore()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &before), 0);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    QVERIFY2(setrlimit(RLIMIT_CORE, &unlimited) == 0, "the test may not raise its core size limit");
    const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_CORE, &before); });
    const auto killed = [&](const QString& program, const QStringList& arguments, const QByteArray& input) {
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(program, arguments);
        if (!process.waitForStarted())
            return false;
        process.write(input);
        process.closeWriteChannel();
        // Busy for a while: the child has read the request and hashes it.
        constexpr long BusyTicks = 30;
        if (!QTest::qWaitFor([&] { return CpuTicks(process.processId()) >= BusyTicks || input.isEmpty(); },
                             20000))
            return false;
        ::kill(pid_t(process.processId()), SIGSEGV);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::CrashExit;
    };
    const auto files = [&] { return QDir(folder.path()).entryList(QDir::Files); };

    const QString password = u"Harbour lights 42"_s;
    QVERIFY(killed(QCoreApplication::applicationDirPath() + u"/orvane"_s,
                   {QString::fromLatin1(PasswordWork::ChildOption)},
                   PasswordWork::MakeRequest(password, PasswordHash::MaxIterations)));
    QTest::qWait(500); // a core is written as the process ends
    QVERIFY2(files().isEmpty(), qPrintable(u"the killed child left "_s + files().join(u", "_s)));

    const QString sleep = QStandardPaths::findExecutable(u"sleep"_s);
    QVERIFY2(!sleep.isEmpty(), "sleep is missing");
    QVERIFY(killed(sleep, {u"30"_s}, {}));
    QVERIFY2(QTest::qWaitFor([&] { return !files().isEmpty(); }, 5000),
             "a process killed alike left no core either: cores are not written to the working folder here "
             "(see /proc/sys/kernel/core_pattern), so the test proves nothing");
}

QTEST_GUILESS_MAIN(TestPasswordWork)
#include "tst_password_work.moc"
