#include "BrowserHost.h"

#include "AppInfo.h"
#include "BrowserMessages.h"
#include "FontWarmUp.h"
#include "Form.h"
#include "InstallationSettings.h"
#include "Services.h"
#include "Translations.h"
#include "WidgetServices.h"
#include "frmBrowser.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

BrowserHost::BrowserHost(std::function<void(const QByteArray&)> reply) : reply_(std::move(reply)) {}

void BrowserHost::Receive(const QByteArray& line)
{
    const auto message = BrowserMessages::Parse(line);
    if (!message)
        return;
    if (message->verb == BrowserMessages::Verb::Open) {
        Open(message->id, message->address);
    } else if (message->verb == BrowserMessages::Verb::Close) {
        const auto found = windows_.find(message->id);
        if (found != windows_.end() && found->second)
            found->second->Unload();
    }
}

void BrowserHost::Open(int id, const QString& address)
{
    if (windows_.count(id))
        return;
    frmBrowser* window = frmBrowser::OpenNew(address);
    if (!window) {
        // The user has been told why; the bar lets the window's place go.
        reply_(BrowserMessages::Closed(id));
        return;
    }
    windows_[id] = window;
    connect(window, &QObject::destroyed, this, [this, id] {
        if (windows_.erase(id))
            reply_(BrowserMessages::Closed(id));
    });
    reply_(BrowserMessages::Opened(id));
}

void BrowserHost::EndOfRequests()
{
    std::vector<QPointer<frmBrowser>> windows;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        windows.push_back(it->second);
    for (const auto& window : windows) {
        if (window)
            window->Unload();
    }
    emit Finished();
}

namespace {
// Reads the bar's lines on a thread of its own, where blocking on the pipe holds up no window; works alike on
// every platform, where a notifier on a pipe does not.
class LineReader : public QThread {
    Q_OBJECT
public:
    explicit LineReader(QFile& input) : input_(input) {}

signals:
    void LineRead(const QByteArray& line);
    void InputEnded();

protected:
    void run() override
    {
        for (;;) {
            const QByteArray line = input_.readLine();
            if (line.isEmpty())
                break;
            emit LineRead(line);
        }
        emit InputEnded();
    }

private:
    QFile& input_;
};

// The channel's two ends, taken from standard input and output. On POSIX systems they move to descriptors of
// their own that started programs do not inherit, and standard output becomes standard error: nothing the web
// engine or its helpers print can reach the bar as a message, nor hold the pipes open.
struct Channel {
    int input;
    int output;
};

Channel TakeChannel()
{
#ifdef Q_OS_UNIX
    const Channel channel{fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1),
                          fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)};
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // A bar that has gone ends this process through its closed input, not through a signal on a write.
    signal(SIGPIPE, SIG_IGN);
    return channel;
#else
    return {fileno(stdin), fileno(stdout)};
#endif
}
} // namespace

namespace {
void ChooseRendering(BrowserRendering rendering)
{
    // Qt WebEngine 6.4 needs the shared OpenGL context whichever way it draws (without it the first view
    // crashes), asked for before the application exists. Only this process pays for it, never the bar.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (rendering == BrowserRendering::OpenGL)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray(flags + " --disable-gpu").trimmed());
}

void ExposePagesToAccessibility()
{
    // Qt WebEngine hands its pages to assistive technology on Linux only when asked by this variable, read
    // before the engine starts; it then does so exactly when Qt's accessibility is on in this process, which
    // Qt decides as it does in the bar (the desktop's accessibility bus, or
    // QT_LINUX_ACCESSIBILITY_ALWAYS_ON). Without it a screen reader finds an empty view.
    static constexpr char Variable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    if (!qEnvironmentVariableIsSet(Variable))
        qputenv(Variable, "1");
}
} // namespace

int RunBrowserProcess(int argc, char* argv[], BrowserRendering rendering)
{
    const Channel channel = TakeChannel();
    QFile input;
    QFile output;
    if (channel.input < 0 || channel.output < 0 || !input.open(channel.input, QIODevice::ReadOnly) ||
        !output.open(channel.output, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fputs("orvane: the browser process has no channel to the bar\n", stderr);
        return 1;
    }

    ChooseRendering(rendering);
    ExposePagesToAccessibility();
    const FontWarmUp fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Title);
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::Install(app);

    const InstallationSettings installation(InstallationSettings::Locate());
    QtMessageService messages;
    Services::Install({nullptr, nullptr, &messages, nullptr, &installation});
    DefaultForms defaultForms;

    BrowserHost host([&output](const QByteArray& line) { output.write(line); });
    LineReader reader(input);
    QObject::connect(&reader, &LineReader::LineRead, &host, &BrowserHost::Receive);
    QObject::connect(&reader, &LineReader::InputEnded, &host, &BrowserHost::EndOfRequests);
    QObject::connect(&host, &BrowserHost::Finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    reader.start();
    const int status = app.exec();
    reader.wait();
    // Windows unloaded on the way out go before the web engine does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

#include "BrowserHost.moc"
