// The bar's side of the Wayland session lock, against scripted lock processes: what counts as locked, what
// the user is told when nothing locked, and a lock process that dies while the session is locked.
#include "CompositorLock.h"
#include "Fakes.h"
#include "Form.h"
#include "LockScreen.h"
#include "MessageService.h"
#include "Module1.h"
#include "ScopedValue.h"
#include "ScopedVariable.h"
#include "SessionLockLink.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {
// An upper bound for each wait on a lock process; the waits end as soon as what they wait for
// happens.
constexpr int AnswerMs = 5000;
}

class TestCompositorLock : public QObject {
    Q_OBJECT

private:
    // Holds the script, its two count files and the marker files that steer it, so each test
    // starts with none of them.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeServices> services_;
    std::unique_ptr<DefaultForms> forms_;
    std::unique_ptr<ScopedVariable> wayland_;
    ScopedValue<int> cheapHashing_{Module1::HashIterations, 1000};

    QString Path(const QString& name) const { return dir_->filePath(name); }

    // A lock process whose every start is counted, and which refuses to run without the lock's option.
    void UseLockProcess(const QString& body)
    {
        // The script exits with 9 without the option, adds a line to "spawned", and then blocks in
        // read until the bar writes "lock" to it. Only then does it add a line to "starts" and run
        // the body. A process loaded ahead but not yet asked therefore counts in "spawned" alone.
        const QString script = Path(QStringLiteral("lock-process"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n[ \"$1\" = --session-lock ] || exit 9\necho >>'%1'\n"
                                  "read -r asked\n[ \"$asked\" = lock ] || exit 8\necho start >>'%2'\n%3\n")
                       .arg(Path(QStringLiteral("spawned")), Path(QStringLiteral("starts")), body)
                       .toUtf8());
        // Closing writes the text out and ends the write access; Linux refuses to run a file that
        // is still open for writing.
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Lock::CompositorLock::SetProgram(script);
    }
    // Shell text that looks for the named marker file every 20 ms. A test lets the script go on by
    // calling Touch with the same name.
    QString WaitFor(const QString& name) const
    {
        // Also ends once the test's folder is gone, so no lock process outlives the test.
        return QStringLiteral("while [ ! -e '%1' ] && [ -d '%2' ]; do sleep 0.02; done")
            .arg(Path(name), dir_->path());
    }
    void Touch(const QString& name) const
    {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Lock processes asked to lock; Spawned() counts those started at all.
    int Starts() const { return Lines(QStringLiteral("starts")); }
    int Spawned() const { return Lines(QStringLiteral("spawned")); }
    // Each start appends one line, so the newlines are the count. A file that is not there yet
    // means that nothing has started, hence 0.
    int Lines(const QString& name) const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }
    // Resident memory of the test program, which stands for the bar here. A line such as "VmRSS:
    // 5120 kB" loses its first six characters and its blanks and gives 5120; -1 means that it
    // could not be read.
    static long ResidentKiB()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        }
        return -1;
    }
    // Ends a lock that is up the one way a user can: the process says the password was given.
    void UnlockAndWait()
    {
        // The spy has to exist before the marker file does, since the file is what lets the script
        // say "unlocked".
        QSignalSpy ended(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended);
        Touch(QStringLiteral("unlock"));
        QVERIFY(ended.wait(AnswerMs));
        QVERIFY(!Lock::IsEngaged());
    }

private slots:
    // The fake services are in place before LoadSettings runs, so the password state comes from
    // them and not from what the test before left in Module1.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        services_ = std::make_unique<FakeServices>();
        forms_ = std::make_unique<DefaultForms>();
        wayland_ = std::make_unique<ScopedVariable>("WAYLAND_DISPLAY", QByteArray("orvane-test"));
        Module1::Reset();
        Module1::LoadSettings();
    }
    // The lock has to end while the folder and the services still exist, so the marker files come
    // first, then the wait, and then the members go in the reverse order of their making.
    void cleanup()
    {
        // Whatever a failed test left waiting ends, so no lock process outlives the test.
        for (const char* name : {"unlock", "never", "changed"})
            Touch(QString::fromLatin1(name));
        QVERIFY2(QTest::qWaitFor([] { return !Lock::IsEngaged(); }, AnswerMs),
                 "a test left the session locked");
        Lock::CompositorLock::SetProgram(QString());
        wayland_.reset();
        forms_.reset();
        services_.reset();
        dir_.reset();
    }

    void lockedOnlyWhenTheProcessSaysSoAndUntilItUnlocks()
    {
        UseLockProcess(
            QStringLiteral("echo locked\n%1\necho unlocked").arg(WaitFor(QStringLiteral("unlock"))));
        QSignalSpy engaged(&Lock::LockEvents::Instance(), &Lock::LockEvents::Engaged);
        // An empty answer means locked, and Engaged has already been emitted when the call
        // returns.
        QCOMPARE(Lock::Engage(), QString());
        QCOMPARE(engaged.count(), 1);
        QVERIFY(Lock::IsEngaged());
        QVERIFY(MessageHold::Holding());
        // A second request while locked is answered without a second lock process.
        QCOMPARE(Lock::Engage(), QString());
        QCOMPARE(Starts(), 1);
        QCOMPARE(engaged.count(), 1);
        UnlockAndWait();
        QVERIFY(!MessageHold::Holding());
    }

    // The body is what the script does once asked to lock; "told" is a piece of the text that the
    // user must then get.
    void answersThatAreNoLock_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << "echo failed refused"
                                 << "refused to lock";
        QTest::newRow("no compositor") << "echo failed no-compositor"
                                       << "could not be reached";
        QTest::newRow("no screen") << "echo failed no-output"
                                   << "no screen";
        // A reason that is not known gets the same words as a plain refusal, and the reason's own
        // text is not required in the message.
        QTest::newRow("an unknown reason") << "echo failed 'rm -rf ~'"
                                           << "refused to lock";
        QTest::newRow("ends without a word") << "exit 0"
                                             << "did not answer";
        // $$ is the shell's own process id, so the lock process itself dies by a signal instead of
        // exiting.
        QTest::newRow("dies without a word") << "kill -SEGV $$"
                                             << "did not answer";
        // Neither a longer word nor other letter case may pass for "locked": the whole line has to
        // match.
        QTest::newRow("a word it does not know") << "echo lockedx; echo LOCKED; exit 1"
                                                 << "did not answer";
        QTest::newRow("no protocol, no desktop locker") << "echo unsupported; exit 3"
                                                        << "not locked";
    }
    void answersThatAreNoLock()
    {
        QFETCH(QString, body);
        QFETCH(QString, told);
        UseLockProcess(body);
        QSignalSpy engaged(&Lock::LockEvents::Instance(), &Lock::LockEvents::Engaged);
        const QString problem = Lock::Engage();
        QVERIFY2(problem.contains(told), qPrintable(problem));
        // Whatever the reason, the text opens by saying that the screen is open to others.
        QVERIFY(problem.startsWith(QStringLiteral("The screen is not locked")));
        QCOMPARE(engaged.count(), 0);
        QVERIFY(!Lock::IsEngaged());
    }

    // A lock process is ours, but whatever speaks on its pipe is kept bounded: 64 MiB without a line's end
    // neither hides the answer that follows nor stays in the bar's memory.
    void aFloodWithoutLineEndsIsNotKept()
    {
        // 67108864 bytes are 64 MiB. The zero bytes are turned into x, so no newline occurs until
        // the bare echo ends that one huge line; "locked" then stands on a line of its own.
        UseLockProcess(
            QStringLiteral("head -c 67108864 /dev/zero | tr '\\0' x\necho\necho locked\n%1\necho unlocked")
                .arg(WaitFor(QStringLiteral("unlock"))));
        const long before = ResidentKiB();
        QCOMPARE(Lock::Engage(), QString());
        // A quarter of the flood: room for ordinary growth, but far below what keeping the 64 MiB
        // would cost.
        constexpr long MostKeptKiB = 16 * 1024;
        QVERIFY2(ResidentKiB() - before < MostKeptKiB,
                 qPrintable(QStringLiteral("the bar grew by %1 KiB").arg(ResidentKiB() - before)));
        UnlockAndWait();
    }

    void aLockTooLateToTellIsNoLock()
    {
        // The process speaks after about 1000 ms, but patience ends after 300 ms. The wait of 1500
        // ms below then runs past the late "locked", which must change nothing.
        const ScopedValue<int> patience(Lock::CompositorLock::LockPatienceMs, 300);
        UseLockProcess(QStringLiteral("sleep 1\necho locked\n%1").arg(WaitFor(QStringLiteral("never"))));
        QSignalSpy engaged(&Lock::LockEvents::Instance(), &Lock::LockEvents::Engaged);
        QVERIFY(Lock::Engage().contains(QStringLiteral("did not answer")));
        QTest::qWait(1500);
        QCOMPARE(engaged.count(), 0);
        QVERIFY(!Lock::IsEngaged());
        Touch(QStringLiteral("never"));
    }

    // The script adds its line to "starts" before the body runs, so the first process counts 1 and
    // kills itself, and the second counts 2 and stays.
    void aLockProcessThatDiesWhileLockedIsStartedAgain()
    {
        // The first dies once locked, as a crash would; the second takes the session back and keeps it.
        UseLockProcess(QStringLiteral("if [ \"$(wc -l <'%1')\" -eq 1 ]; then echo locked; kill -KILL $$; fi\n"
                                      "echo locked\n%2\necho unlocked")
                           .arg(Path(QStringLiteral("starts")), WaitFor(QStringLiteral("unlock"))));
        QSignalSpy engaged(&Lock::LockEvents::Instance(), &Lock::LockEvents::Engaged);
        QSignalSpy ended(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended);
        QCOMPARE(Lock::Engage(), QString());
        QVERIFY(QTest::qWaitFor([this] { return Starts() == 2; }, AnswerMs));
        // Time for the second process's "locked" to arrive. Listeners must not notice the
        // exchange: still one Engaged and no Ended.
        QTest::qWait(200);
        QVERIFY(Lock::IsEngaged());
        QCOMPARE(engaged.count(), 1);
        QCOMPARE(ended.count(), 0);
        UnlockAndWait();
        QCOMPARE(services_->messages.shown.size(), std::size_t(0));
    }

    // Every process says "locked" and exits at once, so each restart fails in the same way until
    // the bar stops trying.
    void aLockProcessThatKeepsDyingIsGivenUpAndTheUserTold()
    {
        UseLockProcess(QStringLiteral("echo locked\nexit 1"));
        QSignalSpy ended(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended);
        QCOMPARE(Lock::Engage(), QString());
        QVERIFY(ended.wait(AnswerMs));
        QVERIFY(!Lock::IsEngaged());
        // The first start and three to take the session back.
        QCOMPARE(Starts(), 4);
        // The message may come after Ended, so it is waited for separately.
        QVERIFY(QTest::qWaitFor([this] { return !services_->messages.shown.empty(); }, AnswerMs));
        QVERIFY(services_->messages.shown.front().text.contains(QStringLiteral("ended unexpectedly")));
    }

    void aPasswordStoredByTheLockProcessIsTheBarsToo()
    {
        UseLockProcess(QStringLiteral("echo locked\n%1\necho password\n%2\necho unlocked")
                           .arg(WaitFor(QStringLiteral("changed")), WaitFor(QStringLiteral("unlock"))));
        QCOMPARE(Lock::Engage(), QString());
        const QString stored = QStringLiteral("pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$") +
                               QString(64, QLatin1Char('a'));
        // The value is put in the store directly, as another process would do it, and only then is
        // the script allowed to say "password". In the other order the bar could read the store
        // before the new value was there.
        services_->settings.committed[QStringLiteral("Orvane/Settings/pass")] = stored;
        Touch(QStringLiteral("changed"));
        QVERIFY(QTest::qWaitFor([&stored] { return Module1::LockPassword == stored; }, AnswerMs));
        UnlockAndWait();
    }

    void noPasswordNoLockProcess()
    {
        // The settings are loaded again from services whose text holds no password, replacing what
        // init loaded.
        FakeServices noPassword(QStringLiteral("[Installation]\n"));
        Module1::Reset();
        Module1::LoadSettings();
        UseLockProcess(QStringLiteral("echo locked\n%1").arg(WaitFor(QStringLiteral("never"))));
        QVERIFY(!Lock::Engage().isEmpty());
        QCOMPARE(Starts(), 0);
    }

    void aMissingLockProgramIsTold()
    {
        Lock::CompositorLock::SetProgram(Path(QStringLiteral("no-such-program")));
        const QString problem = Lock::Engage();
        QVERIFY2(problem.contains(QStringLiteral("could not be started")), qPrintable(problem));
    }

    // The link is used directly here, without CompositorLock, so that the test can destroy it
    // while the session is locked, as the end of the bar would.
    void theLockProcessOutlivesTheBarsEnd()
    {
        // exec lets sleep take over the script's process id, so the id read from the link stays
        // the right one.
        UseLockProcess(QStringLiteral("echo locked\nexec sleep 30"));
        auto link = std::make_unique<Lock::SessionLockLink>(Path(QStringLiteral("lock-process")));
        QSignalSpy locked(link.get(), &Lock::SessionLockLink::Locked);
        QString problem;
        QVERIFY2(link->Start(&problem), qPrintable(problem));
        QVERIFY(link->AskToLock());
        QVERIFY(locked.wait(AnswerMs));
        const pid_t pid = link->ProcessId();
        // A session of its own: a hang-up or Ctrl+C meant for the bar's terminal does not reach it.
        QCOMPARE(::getsid(pid), pid);
        link.reset();
        QTest::qWait(100);
        // Signal 0 sends nothing; it only asks whether the process exists.
        QCOMPARE(::kill(pid, 0), 0);
        ::kill(pid, SIGKILL);
    }

    // Kept last: the spare it leaves waits for the test program's end.
    void aSpareLoadedAheadTakesTheNextLock()
    {
        // Short delays make both spares, the first and the one after the lock, start within the
        // test's patience.
        const ScopedValue<int> soon(Lock::CompositorLock::SpareDelayMs, 50);
        const ScopedValue<int> next(Lock::CompositorLock::NextSpareDelayMs, 50);
        UseLockProcess(
            QStringLiteral("echo locked\n%1\necho unlocked").arg(WaitFor(QStringLiteral("unlock"))));
        Lock::CompositorLock::Instance().PrepareSpareSoon();
        // The spare has started but sits in read: one spawned, none asked. Engage then uses it, so
        // "starts" rises to 1 while "spawned" stays at 1.
        QVERIFY(QTest::qWaitFor([this] { return Spawned() == 1; }, AnswerMs));
        QCOMPARE(Starts(), 0);
        QCOMPARE(Lock::Engage(), QString());
        QCOMPARE(Spawned(), 1);
        QCOMPARE(Starts(), 1);
        UnlockAndWait();
        // The marker would still be there for the next process, which would then unlock as soon as
        // it had locked.
        QFile::remove(Path(QStringLiteral("unlock")));
        // After the lock, the next spare, which waits unasked.
        QVERIFY(QTest::qWaitFor([this] { return Spawned() == 2; }, AnswerMs));
        QTest::qWait(200);
        QCOMPARE(Starts(), 1);
        QVERIFY(!Lock::IsEngaged());
    }
};

QTEST_MAIN(TestCompositorLock)
#include "tst_compositor_lock.moc"
