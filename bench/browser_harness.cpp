// The candidate of the browser benchmark: browser windows opened as the bar's Web menu opens them
// (BrowserWindows::Open), in a browser process that this program starts from itself as the bar does.
//
// Usage: bench_browser_harness ADDRESS TITLE
// Prints "first <ns> second <ns> pss <KiB>": for each of two windows, the time from the request until a
// window captioned with the page's title is on the X server (the caption is set when the page has loaded);
// and the memory of the process tree once the first window has settled, before the second opens.

#include "BenchSupport.h"

#include "BrowserHost.h"
#include "BrowserWindows.h"
#include "Form.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "Services.h"

#include <QApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {
constexpr int SettleMs = 1000;
constexpr int TimeoutMs = 90'000;
constexpr int PollMs = 2;

class StderrMessages : public MessageService {
public:
    void ShowMessage(const QString& text, const QString& title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// Counts the top-level windows on the X server captioned with a title.
class TitleWatch {
public:
    TitleWatch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        const char name[] = "_NET_WM_NAME";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        netWmName_ = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~TitleWatch() { xcb_disconnect(connection_); }

    int Count(const QByteArray& title)
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return 0;
        int count = 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, children[i], netWmName_, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            if (name && QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                                   xcb_get_property_value_length(name)) == title)
                ++count;
            std::free(name);
        }
        std::free(tree);
        return count;
    }

private:
    xcb_connection_t* connection_;
    xcb_atom_t netWmName_;
    xcb_window_t root_;
};

// Opens a window on address and calls loaded once, with the nanoseconds until windows number `count`
// captioned title are shown.
void Open(const QString& address, TitleWatch& watch, const QByteArray& title, int count,
          std::function<void(std::int64_t)> loaded)
{
    const std::int64_t started = Bench::NowNs();
    BrowserWindows::Instance().Open(address);
    auto* poll = new QTimer(qApp);
    poll->setInterval(PollMs);
    QObject::connect(poll, &QTimer::timeout, qApp, [=, &watch] {
        if (watch.Count(title) < count)
            return;
        poll->stop();
        poll->deleteLater();
        loaded(Bench::NowNs() - started);
    });
    poll->start();
}
} // namespace

int main(int argc, char* argv[])
{
    // As the program does: the same executable is the browser process, drawing as the benchmark asks.
    if (argc == 2 && std::strcmp(argv[1], BrowserProcessOption) == 0)
        return RunBrowserProcess(argc, argv,
                                 qEnvironmentVariableIsSet("BENCH_BROWSER_OPENGL")
                                     ? BrowserRendering::OpenGL
                                     : BrowserRendering::Software);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: bench_browser_harness ADDRESS TITLE\n", stderr);
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    const QByteArray title = QByteArray(argv[2]);

    const InstallationSettings installation(InstallationSettings::Locate());
    StderrMessages messages;
    Services::Install({nullptr, nullptr, &messages, nullptr, &installation});
    DefaultForms forms;
    TitleWatch watch;

    QTimer::singleShot(TimeoutMs, &app, [] {
        std::fputs("bench_browser_harness: no page loaded in time\n", stderr);
        QCoreApplication::exit(1);
    });
    Open(address, watch, title, 1, [&](std::int64_t first) {
        QTimer::singleShot(SettleMs, &app, [&, first] {
            const long pss = Bench::TreePssKiB(getpid());
            Open(address, watch, title, 2, [=](std::int64_t second) {
                std::printf("first %lld second %lld pss %ld\n", static_cast<long long>(first),
                            static_cast<long long>(second), pss);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        });
    });
    const int status = app.exec();
    while (Forms::Count() > 0)
        Forms::At(Forms::Count() - 1)->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
