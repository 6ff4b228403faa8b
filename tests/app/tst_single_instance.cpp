#include "ScopedValue.h"
#include "ScopedVariable.h"
#include "SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QEventLoop>
#include <QLockFile>
#include <QTimer>

#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;
using Request = SingleInstance::Request;

namespace {
// A local program that connects to the running copy's socket and does as it likes.
int ConnectTo(const QString& path)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    return socket;
}

// The CPU time this process has used, user and system.
std::chrono::milliseconds CpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::milliseconds((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000);
}

// Runs the event loop for a while and gives the CPU time it took: an idle loop sleeps in poll(), one woken
// again and again by a socket does not.
std::chrono::milliseconds CpuWhileServing(std::chrono::milliseconds wall)
{
    const auto before = CpuTime();
    QEventLoop loop;
    QTimer::singleShot(wall, &loop, &QEventLoop::quit);
    loop.exec();
    return CpuTime() - before;
}

// Whether the running copy closed the connection (the peer reads the end).
bool ClosedByServer(int socket)
{
    char byte;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
}
} // namespace

// The hand-over between a running copy and a later start, each with its own lock and socket objects as two
// processes would have. A later start waits on its socket without an event loop, so it runs on a thread of
// its own while the running copy answers on the test's.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();

    void laterStartHandsOverToTheRunningCopy();
    void lockRequestIsAnsweredWithTheOutcome_data();
    void lockRequestIsAnsweredWithTheOutcome();
    void requestSplitOverPacketsIsRead();
    void halfRequestThenCloseIsDroppedWithoutSpinning();
    void silentPeerIsDroppedAfterItsDeadline();
    void heldConnectionsDoNotKeepALaterStartOut();
    void outOfDescriptorsPausesInsteadOfSpinning();
    void heldLockWithoutListenerIsNotWaitedOnForEver_data();
    void heldLockWithoutListenerIsNotWaitedOnForEver();
    void userFolderIsTheUsersAlone_data();
    void userFolderIsTheUsersAlone();
    void copiesOfOtherDisplaysRunSideBySide();
    void runningCopyThatDoesNotAnswerIsToldAfterTheTimeout();
    void lockOfACrashedCopyIsTakenOver();
    void lockIsFreedWhenTheRunningCopyEnds();
    void displayKey_data();
    void displayKey();

private:
    // Claims on a thread of its own while this thread keeps answering.
    Outcome ClaimElsewhere(const QString& key, std::chrono::milliseconds timeout = 2s,
                           Request request = Request::Activate, QString* refusal = nullptr);
    // The running copy, listening.
    std::unique_ptr<SingleInstance> Running(const QString& key = u":7"_s);
    QString SocketPath() const { return dir_->filePath(u"orvane-_7.socket"_s); }
    std::unique_ptr<QTemporaryDir> dir_;
    std::optional<ScopedValue<std::chrono::milliseconds>> deadline_;
};

void TestSingleInstance::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    deadline_.emplace(SingleInstance::PeerDeadline, 2s);
}

std::unique_ptr<SingleInstance> TestSingleInstance::Running(const QString& key)
{
    auto running = std::make_unique<SingleInstance>(dir_->path(), key);
    if (running->Claim() != Outcome::First)
        return nullptr;
    running->Listen();
    return running;
}

Outcome TestSingleInstance::ClaimElsewhere(const QString& key, std::chrono::milliseconds timeout,
                                           Request request, QString* refusal)
{
    std::atomic<bool> done = false;
    Outcome outcome = Outcome::First;
    std::thread later([&] {
        SingleInstance instance(dir_->path(), key);
        outcome = instance.Claim(request, timeout);
        if (refusal)
            *refusal = instance.LockRefusal();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    later.join();
    return outcome;
}

void TestSingleInstance::laterStartHandsOverToTheRunningCopy()
{
    SingleInstance running(dir_->path(), u":7"_s);
    QCOMPARE(running.Claim(), Outcome::First);
    running.Listen();
    QSignalSpy activations(&running, &SingleInstance::ActivationRequested);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 1);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 2);
}

void TestSingleInstance::copiesOfOtherDisplaysRunSideBySide()
{
    SingleInstance running(dir_->path(), u":7"_s);
    QCOMPARE(running.Claim(), Outcome::First);
    SingleInstance other(dir_->path(), u":8"_s);
    QCOMPARE(other.Claim(), Outcome::First);
}

void TestSingleInstance::runningCopyThatDoesNotAnswerIsToldAfterTheTimeout()
{
    SingleInstance hung(dir_->path(), u":7"_s);
    QCOMPARE(hung.Claim(), Outcome::First);
    hung.Listen();
    QSignalSpy activations(&hung, &SingleInstance::ActivationRequested);
    // This thread runs no events while the later start waits: the running copy is as good as hung.
    Outcome outcome = Outcome::First;
    QElapsedTimer clock;
    clock.start();
    std::thread later([&] {
        SingleInstance instance(dir_->path(), u":7"_s);
        outcome = instance.Claim(Request::Activate, 300ms);
    });
    later.join();
    QCOMPARE(outcome, Outcome::NotAnswering);
    QVERIFY2(clock.elapsed() >= 300 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(activations.count(), 0);
}

void TestSingleInstance::lockOfACrashedCopyIsTakenOver()
{
    // A copy that ends without a chance to clean up (as under kill -9) leaves its lock and socket behind.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto* crashed = new SingleInstance(dir_->path(), u":7"_s);
        _exit(crashed->Claim() == Outcome::First ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(dir_->filePath(u"orvane-_7.lock"_s)));

    SingleInstance next(dir_->path(), u":7"_s);
    QCOMPARE(next.Claim(), Outcome::First);
    next.Listen();
    QSignalSpy activations(&next, &SingleInstance::ActivationRequested);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::lockIsFreedWhenTheRunningCopyEnds()
{
    {
        SingleInstance running(dir_->path(), u":7"_s);
        QCOMPARE(running.Claim(), Outcome::First);
    }
    SingleInstance next(dir_->path(), u":7"_s);
    QCOMPARE(next.Claim(), Outcome::First);
}

void TestSingleInstance::lockRequestIsAnsweredWithTheOutcome_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("locked") << QString();
    QTest::newRow("refused, reason on one line")
        << u"The screen could not be locked: another program holds the keyboard."_s;
}

void TestSingleInstance::lockRequestIsAnsweredWithTheOutcome()
{
    QFETCH(QString, refusal);
    const auto running = Running();
    QVERIFY(running);
    int asked = 0;
    running->SetLockHandler([&] {
        ++asked;
        return refusal;
    });
    QSignalSpy activations(running.get(), &SingleInstance::ActivationRequested);
    QString told = u"untouched"_s;
    QCOMPARE(ClaimElsewhere(u":7"_s, 5s, Request::Lock, &told), Outcome::HandedOver);
    QCOMPARE(asked, 1);
    QCOMPARE(told, refusal);
    QCOMPARE(activations.count(), 0);
}

void TestSingleInstance::requestSplitOverPacketsIsRead()
{
    const auto running = Running();
    QVERIFY(running);
    QSignalSpy activations(running.get(), &SingleInstance::ActivationRequested);
    const int peer = ConnectTo(SocketPath());
    QVERIFY(peer >= 0);
    QCOMPARE(::send(peer, "acti", 4, MSG_NOSIGNAL), ssize_t(4));
    CpuWhileServing(100ms);
    QCOMPARE(::send(peer, "vate\n", 5, MSG_NOSIGNAL), ssize_t(5));
    QTRY_COMPARE(activations.count(), 1);
    QByteArray reply;
    QTRY_VERIFY([&] {
        char buffer[8];
        const ssize_t got = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            reply.append(buffer, got);
        return reply.contains('\n');
    }());
    QCOMPARE(reply, QByteArray("ok\n"));
    ::close(peer);
}

void TestSingleInstance::halfRequestThenCloseIsDroppedWithoutSpinning()
{
    const auto running = Running();
    QVERIFY(running);
    QSignalSpy activations(running.get(), &SingleInstance::ActivationRequested);
    const int peer = ConnectTo(SocketPath());
    QVERIFY(peer >= 0);
    QCOMPARE(::send(peer, "act", 3, MSG_NOSIGNAL), ssize_t(3));
    ::close(peer);
    // A copy that never consumed the end would be woken again and again, with the CPU busy for good.
    const auto cpu = CpuWhileServing(1s);
    QVERIFY2(cpu < 300ms, qPrintable(u"%1 ms of CPU in one second"_s.arg(cpu.count())));
    QCOMPARE(activations.count(), 0);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
}

void TestSingleInstance::silentPeerIsDroppedAfterItsDeadline()
{
    const ScopedValue shortDeadline(SingleInstance::PeerDeadline, 200ms);
    const auto running = Running();
    QVERIFY(running);
    const int silent = ConnectTo(SocketPath());
    QVERIFY(silent >= 0);
    CpuWhileServing(100ms);
    QVERIFY(!ClosedByServer(silent));
    CpuWhileServing(400ms);
    QVERIFY(ClosedByServer(silent));
    ::close(silent);
}

void TestSingleInstance::heldConnectionsDoNotKeepALaterStartOut()
{
    const auto running = Running();
    QVERIFY(running);
    std::vector<int> held;
    // More than the copy takes at once and more than its backlog: the rest wait or are refused.
    for (int i = 0; i < 40; ++i) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(SocketPath());
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        held.push_back(socket);
        QCoreApplication::processEvents();
    }
    QSignalSpy activations(running.get(), &SingleInstance::ActivationRequested);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 1);
    for (int socket : held)
        ::close(socket);
}

void TestSingleInstance::outOfDescriptorsPausesInsteadOfSpinning()
{
    const auto running = Running();
    QVERIFY(running);
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Descriptors a later start needs (its lock file, its socket) once the flood is gone.
    std::vector<int> flood;
    rlimit low = saved;
    low.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Connections until the process has no descriptor left: the copy accepts some and drops them again, the
    // rest wait in its backlog, which it can no longer accept from.
    for (int tries = 0; tries < 1000; ++tries) {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            break;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(SocketPath());
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(socket);
            QCoreApplication::processEvents();
            continue;
        }
        flood.push_back(socket);
        QCoreApplication::processEvents();
    }
    QVERIFY(!flood.empty());
    const auto cpu = CpuWhileServing(1s);
    for (int socket : flood)
        ::close(socket);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    QVERIFY2(cpu < 300ms, qPrintable(u"%1 ms of CPU in one second without descriptors"_s.arg(cpu.count())));
    QSignalSpy activations(running.get(), &SingleInstance::ActivationRequested);
    QCOMPARE(ClaimElsewhere(u":7"_s), Outcome::HandedOver);
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::heldLockWithoutListenerIsNotWaitedOnForEver_data()
{
    // A copy that has run for hours holds a lock file as old: its age makes it no less held. Only a dead
    // owner on this machine makes a lock stale; one written on another machine that shares the folder (a home
    // on a network) cannot be checked, and its lock is not the kernel's to guard here.
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<int>("ageSeconds");
    QTest::newRow("a process here, just taken") << false << 0;
    QTest::newRow("a process here, an hour ago") << false << 3600;
    QTest::newRow("another machine, just taken") << true << 0;
    QTest::newRow("another machine, an hour ago") << true << 3600;
}

void TestSingleInstance::heldLockWithoutListenerIsNotWaitedOnForEver()
{
    QFETCH(bool, elsewhere);
    QFETCH(int, ageSeconds);
    // Another process holds the lock but never listens (it ended its listening, or hangs before it).
    const QString lockPath = dir_->filePath(u"orvane-_7.lock"_s);
    pid_t child = -1;
    if (elsewhere) {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("4242\n" + QFile::encodeName(QCoreApplication::applicationFilePath()) +
                   "\nelsewhere.invalid\n");
    } else {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QLockFile lock(lockPath);
            const bool locked = lock.tryLock(0);
            (void)!::write(ready[1], locked ? "y" : "n", 1);
            ::pause();
            _exit(0);
        }
        char locked = 0;
        QCOMPARE(::read(ready[0], &locked, 1), ssize_t(1));
        ::close(ready[0]);
        ::close(ready[1]);
        QCOMPARE(locked, 'y');
    }
    const timespec then[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(lockPath).constData(), then, 0), 0);
    QElapsedTimer clock;
    clock.start();
    SingleInstance later(dir_->path(), u":7"_s);
    const Outcome outcome = later.Claim(Request::Activate, 300ms);
    const qint64 took = clock.elapsed();
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    QCOMPARE(outcome, Outcome::NotAnswering);
    QVERIFY2(took >= 300 && took < 5000, qPrintable(QString::number(took)));
    QVERIFY(QFileInfo::exists(lockPath));
}

void TestSingleInstance::userFolderIsTheUsersAlone_data()
{
    // The session's runtime folder and the program's own under the cache folder are checked alike. A runtime
    // folder that fails is passed over for the cache one: another user's planted socket there could answer
    // for a copy that does not run.
    QTest::addColumn<bool>("runtime");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("usable");
    QTest::newRow("made anew") << false << u"none"_s << true;
    for (const bool runtime : {false, true}) {
        const char* where = runtime ? "runtime" : "cache";
        QTest::addRow("%s: already there and private", where) << runtime << u"private"_s << true;
        QTest::addRow("%s: open to others", where) << runtime << u"open"_s << false;
        QTest::addRow("%s: open to its group", where) << runtime << u"group"_s << false;
        QTest::addRow("%s: readable by others", where) << runtime << u"readable"_s << false;
        QTest::addRow("%s: a symlink to a private folder", where) << runtime << u"symlink"_s << false;
        QTest::addRow("%s: a file", where) << runtime << u"file"_s << false;
        if (::geteuid() == 0)
            QTest::addRow("%s: another user's", where) << runtime << u"foreign"_s << false;
    }
    QTest::newRow("runtime: missing") << true << u"none"_s << false;
}

void TestSingleInstance::userFolderIsTheUsersAlone()
{
    QFETCH(bool, runtime);
    QFETCH(QString, setUp);
    QFETCH(bool, usable);
    const QString cacheFolder = dir_->filePath(runtime ? u"cache/orvane"_s : u"orvane"_s);
    const QString folder = runtime ? dir_->filePath(u"runtime"_s) : cacheFolder;
    const QByteArray path = QFile::encodeName(folder);
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                         runtime ? std::optional<QByteArray>(path) : std::nullopt);
    const ScopedVariable cache("XDG_CACHE_HOME", QFile::encodeName(QFileInfo(cacheFolder).path()));
    const std::map<QString, mode_t> modes{{u"private"_s, 0700},
                                          {u"open"_s, 0777},
                                          {u"group"_s, 0770},
                                          {u"readable"_s, 0705},
                                          {u"foreign"_s, 0700}};
    if (const auto mode = modes.find(setUp); mode != modes.end()) {
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        QCOMPARE(::chmod(path.constData(), mode->second), 0);
    }
    if (setUp == u"foreign")
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    if (setUp == u"symlink") {
        QVERIFY(QDir().mkpath(dir_->filePath(u"elsewhere"_s)));
        QCOMPARE(::chmod(QFile::encodeName(dir_->filePath(u"elsewhere"_s)).constData(), 0700), 0);
        QVERIFY(QFile::link(dir_->filePath(u"elsewhere"_s), folder));
    }
    if (setUp == u"file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString problem;
    const QString found = SingleInstance::UserFolder(&problem);
    if (!usable && !runtime) {
        QCOMPARE(found, QString());
        QVERIFY(problem.startsWith(folder));
        return;
    }
    // A runtime folder passed over leaves the program's own, made private.
    const QString expected = usable ? folder : cacheFolder;
    QCOMPARE(found, expected);
    QVERIFY(problem.isEmpty());
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
}

void TestSingleInstance::displayKey_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("expected");
    QTest::newRow("X display") << QByteArray(":0") << QByteArray() << u":0"_s;
    QTest::newRow("X display with its screen") << QByteArray(":0.0") << QByteArray() << u":0"_s;
    QTest::newRow("remote X display") << QByteArray("host:10.1") << QByteArray() << u"host:10"_s;
    QTest::newRow("X under Wayland") << QByteArray(":1") << QByteArray("wayland-0") << u":1"_s;
    QTest::newRow("Wayland alone") << QByteArray() << QByteArray("wayland-0") << u"wayland-0"_s;
    QTest::newRow("neither") << QByteArray() << QByteArray() << u"default"_s;
}

void TestSingleInstance::displayKey()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, expected);
    const ScopedVariable displayVariable("DISPLAY", display);
    const ScopedVariable waylandVariable("WAYLAND_DISPLAY", wayland);
    QCOMPARE(SingleInstance::DisplayKey(), expected);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
