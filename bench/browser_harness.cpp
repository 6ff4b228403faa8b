// The candidate of the browser benchmark: browser windows opened as the bar's Web menu opens them
// (frmBrowser::OpenNew), the first of them loading the web engine module.
//
// Usage: bench_browser_harness ADDRESS TITLE
// Prints "first <ns> second <ns> pss <KiB>": for each of two windows, the time from OpenNew until the window
// shows the page's title; and the memory of the process tree once the first window has settled, before the
// second opens.

#include "BenchSupport.h"

#include "Form.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "Services.h"
#include "frmBrowser.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
constexpr int SettleMs = 1000;
constexpr int TimeoutMs = 90'000;

class StderrMessages : public MessageService {
public:
    void ShowMessage(const QString& text, const QString& title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// Opens a window on address and calls loaded once with the nanoseconds until its caption is the page's title,
// which the window sets when the view reports the page loaded. False when no window opened.
bool Open(const QString& address, const QString& title, std::function<void(std::int64_t)> loaded)
{
    const std::int64_t started = Bench::NowNs();
    const frmBrowser* browser = frmBrowser::OpenNew(address);
    if (!browser)
        return false;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(browser->Window(), &QWidget::windowTitleChanged, browser->Window(),
                                   [=](const QString& caption) {
                                       if (caption != title)
                                           return;
                                       QObject::disconnect(*connection);
                                       loaded(Bench::NowNs() - started);
                                   });
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    // As the program does: Qt WebEngine, loaded later from the module, shares OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: bench_browser_harness ADDRESS TITLE\n", stderr);
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    const QString title = QString::fromLocal8Bit(argv[2]);

    const InstallationSettings installation(InstallationSettings::Locate());
    StderrMessages messages;
    Services::Install({nullptr, nullptr, &messages, nullptr, &installation});
    DefaultForms forms;

    QTimer::singleShot(TimeoutMs, &app, [] {
        std::fputs("bench_browser_harness: no page loaded in time\n", stderr);
        QCoreApplication::exit(1);
    });
    const auto failed = [] {
        std::fputs("bench_browser_harness: the browser window did not open\n", stderr);
        QCoreApplication::exit(1);
    };
    const bool opened = Open(address, title, [&](std::int64_t first) {
        QTimer::singleShot(SettleMs, &app, [&, first] {
            const long pss = Bench::TreePssKiB(getpid());
            if (!Open(address, title, [=](std::int64_t second) {
                    std::printf("first %lld second %lld pss %ld\n", static_cast<long long>(first),
                                static_cast<long long>(second), pss);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                }))
                failed();
        });
    });
    if (!opened) {
        failed();
        return 1;
    }
    const int status = app.exec();
    while (Forms::Count() > 0)
        Forms::At(Forms::Count() - 1)->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
