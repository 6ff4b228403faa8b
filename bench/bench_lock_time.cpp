// Time to lock: from the start of "orvane --lock", with a bar running, until every pixel is covered and the
// keyboard held, against "i3lock -n" from its start to the same, in turns on an X server of the benchmark's
// own. Covered and held: a mapped, viewable top-level window covering the whole root, and a grab of the
// keyboard refused because someone holds it; the benchmark polls for both every millisecond, the same way for
// both lockers. The bar is unlocked the ordinary way (Unlock, the password, Unlock), i3lock ended with
// SIGTERM. Then the time from PrepareForSleep(true), emitted by python3-dbusmock's logind on a private bus
// standing in for the system bus, to covered and held; and a second start's hand-over to the running bar, from
// its start to its end, against "true". Goal: orvane --lock at most 0.7 times i3lock: the command hands the
// request over without loading Qt. Usage: bench_lock_time [--rounds N] [--display N]

#include "BenchSupport.h"
#include "LockSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {
constexpr int LockTimeoutMs = 30'000;
constexpr auto PollInterval = std::chrono::milliseconds(1);
constexpr int SleepRounds = 5;
const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString Manager = QStringLiteral("/org/freedesktop/login1");
const QString Mock = QStringLiteral("org.freedesktop.DBus.Mock");

// Polls until the screen is covered and the keyboard held; the moment it was first seen, or 0.
std::int64_t PollLocked(Bench::ScreenWatch& watch)
{
    const std::int64_t end = Bench::NowNs() + std::int64_t(LockTimeoutMs) * 1'000'000;
    while (Bench::NowNs() < end) {
        if (watch.Locked())
            return Bench::NowNs();
        std::this_thread::sleep_for(PollInterval);
    }
    return 0;
}

// From the start of a program to its end, in ms; negative where it failed.
double TimeToEnd(const std::string& program, const std::vector<std::string>& environment)
{
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Bench::Spawn(program, environment);
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(Bench::NowNs() - started) / 1e6;
}

bool Free(Bench::ScreenWatch& watch)
{
    return Bench::WaitUntil(
        [&] { return watch.CoveringWindow() == XCB_WINDOW_NONE && !watch.KeyboardTaken(); }, 10'000);
}

// orvane --lock with the bar up; its time in ms, or a negative number after telling what failed. *endedMs:
// when the command ended (it waits for the lock to be up), seen after the lock was.
double LockBar(const std::string& program, Bench::ScreenWatch& watch,
               const std::vector<std::string>& environment, double* endedMs)
{
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Bench::Spawn(program, environment, {"--lock"});
    const std::int64_t locked = pid > 0 ? PollLocked(watch) : 0;
    int status = -1;
    while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(PollInterval);
    *endedMs = double(Bench::NowNs() - started) / 1e6;
    std::string error;
    if (!locked || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_lock_time: orvane --lock did not lock (status %d)\n", status);
        return -1;
    }
    if (!Bench::Unlock(watch, environment, &error)) {
        std::fprintf(stderr, "bench_lock_time: %s\n", error.c_str());
        return -1;
    }
    return double(locked - started) / 1e6;
}

double LockI3(Bench::ScreenWatch& watch, const std::vector<std::string>& environment)
{
    const std::int64_t started = Bench::NowNs();
    const pid_t pid = Bench::Spawn("i3lock", environment, {"-n"});
    const std::int64_t locked = pid > 0 ? PollLocked(watch) : 0;
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (!locked || !Free(watch)) {
        std::fputs("bench_lock_time: i3lock -n did not lock, or its lock stayed after it ended\n", stderr);
        return -1;
    }
    return double(locked - started) / 1e6;
}

QDBusMessage CallMock(QDBusConnection& bus, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Login1, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, 10'000);
}

bool SleepSignal(QDBusConnection& bus, bool sleeping)
{
    const QDBusMessage reply =
        CallMock(bus, Manager, Mock, QStringLiteral("EmitSignal"),
                 {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                  QStringLiteral("b"),
                  QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(sleeping))})});
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Whether the bar holds its delay of sleep: the mock lists one inhibitor.
bool DelayHeld(QDBusConnection& bus)
{
    const QDBusMessage reply = CallMock(bus, Manager, QStringLiteral("org.freedesktop.login1.Manager"),
                                        QStringLiteral("ListInhibitors"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType)
        return false;
    list.beginArray();
    const bool any = !list.atEnd();
    list.endArray();
    return any;
}

// A python3 that has python3-dbusmock (Debian's may stand behind another python3 on PATH), or empty.
std::string MockPython(const std::vector<std::string>& environment)
{
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        if (Bench::RunToEnd(environment, {candidate, "-c", "import dbusmock"}))
            return candidate;
    }
    return {};
}
} // namespace

int main(int argc, char* argv[])
{
    Bench::Options options{15};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;
    QCoreApplication app(argc, argv);
    for (const char* tool : {"Xvfb", "xdotool", "i3lock", "dbus-daemon"}) {
        if (!Bench::HaveTool(tool)) {
            std::fprintf(stderr, "bench_lock_time: %s is not installed (tools/setup.sh test installs it)\n",
                         tool);
            return 1;
        }
    }
    const std::string python = MockPython(Bench::XEnvironment(""));
    if (python.empty()) {
        std::fputs("bench_lock_time: python3-dbusmock is not installed (tools/setup.sh test installs it)\n",
                   stderr);
        return 1;
    }
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string buildDir = std::string(self).substr(0, std::string(self).rfind('/'));
    char folderTemplate[] = "/tmp/bench_lock_time.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    std::string error;
    if (!folder || !Bench::CopyProgram(buildDir, folder, &error)) {
        std::fprintf(stderr, "bench_lock_time: %s\n", error.c_str());
        if (folder)
            std::filesystem::remove_all(folder);
        return 1;
    }
    const std::string program = std::string(folder) + "/orvane";
    const std::string config = std::string(folder) + "/config";
    std::filesystem::create_directories(config);

    int status = 1;
    pid_t bus = -1;
    pid_t mock = -1;
    pid_t bar = -1;
    {
        Bench::XServer server(options.display);
        if (server.Display().empty()) {
            std::fprintf(stderr, "bench_lock_time: %s\n", server.Error().c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
        Bench::ScreenWatch watch(server.Display());
        std::vector<std::string> environment = Bench::XEnvironment(server.Display());

        // The stand-in login manager on a private bus, with the session the bar belongs to.
        const std::string address = "unix:path=" + std::string(folder) + "/bus";
        environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + address);
        bus = Bench::Spawn("dbus-daemon", environment, {"--session", "--nofork", "--address=" + address});
        const bool busUp =
            bus > 0 &&
            Bench::WaitUntil([&] { return std::filesystem::exists(std::string(folder) + "/bus"); }, 10'000);
        mock = busUp ? Bench::Spawn(python, environment, {"-m", "dbusmock", "--template", "logind"}) : -1;
        QDBusConnection system =
            QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("bench"));
        const bool mockUp =
            mock > 0 && Bench::WaitUntil(
                            [&] {
                                return CallMock(system, Manager, QStringLiteral("org.freedesktop.DBus.Peer"),
                                                QStringLiteral("Ping"), {})
                                           .type() == QDBusMessage::ReplyMessage;
                            },
                            20'000);
        const bool session = mockUp && CallMock(system, Manager, Mock, QStringLiteral("AddSession"),
                                                {QStringLiteral("c1"), QStringLiteral("seat0"),
                                                 uint(getuid()), QStringLiteral("user"), true})
                                               .type() == QDBusMessage::ReplyMessage;
        environment.push_back("XDG_SESSION_ID=c1");
        environment.push_back("XDG_CONFIG_HOME=" + config);
        environment.push_back("HOME=" + config);

        if (!session) {
            std::fputs(
                "bench_lock_time: the stand-in login manager (dbus-daemon, python3-dbusmock) did not start\n",
                stderr);
        } else if (!watch.Ok()) {
            std::fprintf(stderr, "bench_lock_time: cannot connect to %s\n", server.Display().c_str());
        } else {
            bar = Bench::Spawn(program, environment);
            bool ok =
                bar > 0 && Bench::WaitUntil([&] { return watch.Viewable("Orvane", true) != 0; }, 30'000);
            if (!ok)
                std::fputs("bench_lock_time: the bar was not shown\n", stderr);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            std::vector<double> orvaneMs;
            std::vector<double> i3Ms;
            std::vector<double> commandEndedMs;
            // A first round of each, not counted, fills the caches and makes the lock's windows once; then
            // the two take turns leading.
            for (int round = -1; ok && round < options.rounds; ++round) {
                for (int turn = 0; ok && turn < 2; ++turn) {
                    const bool barTurn = (turn == 0) == (round % 2 == 0);
                    double endedMs = 0;
                    const double ms =
                        barTurn ? LockBar(program, watch, environment, &endedMs) : LockI3(watch, environment);
                    ok = ms >= 0;
                    if (ok && round >= 0) {
                        (barTurn ? orvaneMs : i3Ms).push_back(ms);
                        if (barTurn)
                            commandEndedMs.push_back(endedMs);
                    }
                }
            }
            std::vector<double> sleepMs;
            for (int round = 0; ok && round < SleepRounds; ++round) {
                if (!Bench::WaitUntil([&] { return DelayHeld(system); }, 10'000)) {
                    std::fputs("bench_lock_time: the bar holds no delay of sleep\n", stderr);
                    ok = false;
                    break;
                }
                const std::int64_t started = Bench::NowNs();
                const std::int64_t locked = SleepSignal(system, true) ? PollLocked(watch) : 0;
                ok = locked && SleepSignal(system, false);
                if (!ok) {
                    std::fputs("bench_lock_time: PrepareForSleep did not lock the screen\n", stderr);
                    break;
                }
                sleepMs.push_back(double(locked - started) / 1e6);
                ok = Bench::Unlock(watch, environment, &error);
                if (!ok)
                    std::fprintf(stderr, "bench_lock_time: %s\n", error.c_str());
            }
            std::vector<double> handOverMs;
            std::vector<double> trueMs;
            for (int round = 0; ok && round < options.rounds; ++round) {
                const double handOver = TimeToEnd(program, environment);
                const double plain = TimeToEnd("/bin/true", environment);
                ok = handOver >= 0 && plain >= 0;
                if (!ok)
                    std::fputs("bench_lock_time: a second start did not hand over\n", stderr);
                handOverMs.push_back(handOver);
                trueMs.push_back(plain);
            }
            if (ok) {
                std::printf("%d rounds on X server %s, medians; %d before sleep\n", options.rounds,
                            server.Display().c_str(), SleepRounds);
                Bench::Report("time to lock, orvane --lock vs i3lock -n", Bench::Median(orvaneMs),
                              Bench::Median(i3Ms), "ms", "<= 0.7");
                std::printf("  orvane --lock ended %.1f ms after its start\n", Bench::Median(commandEndedMs));
                std::printf("  PrepareForSleep(true) to covered and held: %.1f ms\n", Bench::Median(sleepMs));
                Bench::Report("second start handed over vs true", Bench::Median(handOverMs), Bench::Median(trueMs),
                              "ms", "(none)");
                status = 0;
            }
        }
        for (const pid_t pid : {bar, mock, bus}) {
            if (pid > 0)
                Bench::EndChild(pid);
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
