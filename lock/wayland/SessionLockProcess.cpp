#include "SessionLockProcess.h"

#include "LockEvents.h"
#include "LockMirror.h"
#include "MessageService.h"
#include "Module1.h"
#include "PasswordWork.h"
#include "ProgramServices.h"
#include "SessionLockMessages.h"
#include "Translations.h"
#include "WaylandSessionLock.h"
#include "screenlock.h"

#include <QApplication>
#include <QCoreApplication>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {
// How long the compositor may take to answer the lock before the bar is told it failed.
constexpr int LockPatienceMs = 5000;

// The bar's end of the channel; standard output is pointed at standard error, so nothing Qt or a library
// prints reaches the bar as a message.
class BarChannel {
public:
    BarChannel()
    {
        fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~BarChannel()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    BarChannel(const BarChannel&) = delete;
    BarChannel& operator=(const BarChannel&) = delete;

    // A bar that is gone hears nothing; the lock goes on without it.
    void Send(std::string_view message, const std::string& detail = {}) const
    {
        std::string line(message);
        if (!detail.empty())
            line += ' ' + detail;
        line += '\n';
        std::string_view left = line;
        while (fd_ >= 0 && !left.empty()) {
            const ssize_t written = write(fd_, left.data(), left.size());
            if (written <= 0)
                return;
            left.remove_prefix(std::size_t(written));
        }
    }

private:
    int fd_ = -1;
};

// What is typed here is the password: it must never land in a core file, nor may another program of the
// user's read this process's memory. A bar that dies, or a terminal's Ctrl+C, must not end it.
void Harden()
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
}

// Started ahead of need: waits for the bar's word to lock, and ends quietly if the bar goes first.
bool AskedToLock()
{
    std::string line;
    while (line.size() <= std::size_t(SessionLockMessages::LongestLine)) {
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (c == '\n')
            return line == SessionLockMessages::Lock;
        line += c;
    }
    return false;
}

// Before the windows exist, outputs show black: the first frame must come before `locked`, and loading Qt
// takes longer than locking. A new buffer is all zeros, which is black already.
void ShowBlack(Lock::WaylandSessionLock& lock, int output)
{
    int width = 0;
    int height = 0;
    int stride = 0;
    int scale = 1;
    if (lock.BeginDrawing(output, &width, &height, &stride, &scale))
        lock.Present(output);
}

// Qt's offscreen platform says of each raise and size hint that it has no window manager to pass it to; here
// that is by design, and said every 200 ms it would bury what matters.
void DropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

// The windows draw at the size the outputs give; the process's own scale settings would shrink them.
void ShowWindowsOffscreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                "QT_ENABLE_HIGHDPI_SCALING"})
        qunsetenv(scaling);
}
} // namespace

int RunSessionLock(int argc, char* argv[])
{
    Harden();
    const BarChannel bar;
    if (!AskedToLock())
        return 0;
    Lock::WaylandSessionLock lock;
    switch (lock.Open()) {
    case Lock::WaylandSessionLock::Opened::Ready:
        break;
    case Lock::WaylandSessionLock::Opened::NoLockProtocol:
        bar.Send(SessionLockMessages::Unsupported);
        return SessionLockMessages::UnsupportedExit;
    case Lock::WaylandSessionLock::Opened::NoDisplay:
        bar.Send(SessionLockMessages::Failed, std::string(SessionLockMessages::NoCompositor));
        return 1;
    case Lock::WaylandSessionLock::Opened::Incomplete:
        bar.Send(SessionLockMessages::Failed, std::string(SessionLockMessages::NoOutput));
        return 1;
    }

    // Locked first, the windows after: the compositor blanks the outputs at once, and Qt loads meanwhile.
    Lock::WaylandSessionLock::Listeners early;
    early.needsDrawing = [&lock](int output) { ShowBlack(lock, output); };
    lock.SetListeners(early);
    lock.Lock();
    using State = Lock::WaylandSessionLock::State;
    const bool answered = lock.DispatchUntil(
        [&lock] { return lock.CurrentState() == State::Locked || lock.CurrentState() == State::Finished; },
        LockPatienceMs);
    if (lock.CurrentState() != State::Locked) {
        const bool refused = answered || lock.CurrentState() == State::Finished;
        bar.Send(SessionLockMessages::Failed,
                 std::string(refused ? SessionLockMessages::Refused : SessionLockMessages::NoAnswer));
        return 1;
    }
    bar.Send(SessionLockMessages::Locked);
    lock.UseKeyboard();

    ShowWindowsOffscreen();
    qInstallMessageHandler(DropOffscreenNotes);
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Title);
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::Install(app);
    PasswordWork::SetProgram(QCoreApplication::applicationFilePath());
    const ProgramServices services;

    DefaultForms defaultForms;
    Module1::LoadSettings();
    // The compositor may end the lock its own way; the session is then open, as after Unlock.
    early.needsDrawing = nullptr;
    early.finished = [&bar] {
        QMetaObject::invokeMethod(
            qApp,
            [&bar] {
                bar.Send(SessionLockMessages::Unlocked);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    };
    lock.SetListeners(early);
    Lock::LockMirror mirror(lock, [] {
        const screenlock* window = DefaultForms::Find<screenlock>();
        return window ? window->Window() : nullptr;
    });
    QObject::connect(&Lock::LockEvents::Instance(), &Lock::LockEvents::PasswordChanged, &app,
                     [&bar] { bar.Send(SessionLockMessages::PasswordChanged); });
    QObject::connect(&Lock::LockEvents::Instance(), &Lock::LockEvents::Ended, &app, [&] {
        // The lock window goes only by Unlock once the password was accepted.
        if (!Module1::Unlocked)
            return;
        lock.UnlockAndDestroy();
        bar.Send(SessionLockMessages::Unlocked);
        QCoreApplication::exit(0);
    });
    screenlock::HoldsInput = false;
    DefaultForms::Get<screenlock>().Show();
    mirror.DrawAll();
    return app.exec();
}
