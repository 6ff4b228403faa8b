// The baseline of the browser benchmark: a bare Qt WebEngine program showing one page in a view the size of a
// browser window.
//
// Usage: bench_bare_browser ADDRESS
// Prints "ready <ns> loaded <ns> pss <KiB>": the moments, on the monotonic clock, its QApplication was ready
// and the page had loaded; and the memory of the process tree once the page has settled.

#include "BenchSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdio>

namespace {
constexpr int SettleMs = 1000;
constexpr int TimeoutMs = 90'000;
// The client size of a browser window.
constexpr QSize WindowSize(349, 343);
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::int64_t ready = Bench::NowNs();
    if (argc != 2) {
        std::fputs("usage: bench_bare_browser ADDRESS\n", stderr);
        return 2;
    }
    QTimer::singleShot(TimeoutMs, &app, [] {
        std::fputs("bench_bare_browser: no page loaded in time\n", stderr);
        QCoreApplication::exit(1);
    });

    QWebEngineView view;
    view.resize(WindowSize);
    view.show();
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [ready](bool ok) {
        const std::int64_t loaded = Bench::NowNs();
        if (!ok) {
            std::fputs("bench_bare_browser: the page did not load\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        QTimer::singleShot(SettleMs, qApp, [ready, loaded] {
            const long pss = Bench::TreePssKiB(getpid());
            std::printf("ready %lld loaded %lld pss %ld\n", static_cast<long long>(ready),
                        static_cast<long long>(loaded), pss);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
