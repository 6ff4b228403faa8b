// The first browser window, from the Web menu's request (where the user's wait starts) to its page shown, and
// the memory of the process tree (the bar, its browser process and Qt WebEngine's helper processes) against a
// bare Qt WebEngine program loading the same page, counted from its start (where its user's wait starts),
// both run in turns on an X server of the benchmark's own, from a server on 127.0.0.1 run here; and the
// second window against the first. The browser process draws in software, as the program has it, and through
// OpenGL for comparison. Goals: time ratio at most 1.1, the second window at least 3 times faster than the
// first. Usage: bench_browser [--rounds N] [--display N]

#include "BenchSupport.h"
#include "XClientEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {
constexpr int RunTimeoutMs = 120'000;
const QString PageTitle = QStringLiteral("Orvane benchmark page");

// A page of some text, as a small site's front page might be, with nothing loaded from elsewhere.
QByteArray Page()
{
    QByteArray body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + PageTitle.toUtf8() +
        "</title><style>body{font-family:sans-serif;margin:1em}h2{color:#336}</style></head><body>"
        "<h1>" +
        PageTitle.toUtf8() + "</h1>";
    for (int section = 1; section <= 10; ++section) {
        body += "<h2>Section " + QByteArray::number(section) + "</h2><p>";
        for (int sentence = 0; sentence < 8; ++sentence)
            body += "The launcher bar starts programs, opens the web and locks the screen. ";
        body += "</p><ul><li><a href=\"/\">One</a></li><li><a href=\"/\">Two</a></li></ul>";
    }
    return body + "</body></html>";
}

// Answers every request for "/" with the page, anything else with "not found".
class PageServer : public QObject {
public:
    PageServer() : page_(Page())
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
        server_.listen(QHostAddress::LocalHost);
    }
    bool Listening() const { return server_.isListening(); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

private:
    void Accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
        }
    }
    void Read(QTcpSocket* socket)
    {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const bool front = request.split(' ').value(1) == "/";
        pending_.remove(socket);
        const QByteArray body = front ? page_ : QByteArray();
        socket->write(QByteArray(front ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray page_;
    QMap<QTcpSocket*, QByteArray> pending_;
};

// The "key value" pairs a run printed, with its start on the monotonic clock; nothing when it failed or left
// out one of keys.
struct Run {
    std::int64_t started = 0;
    QMap<QString, qint64> values;
};

std::optional<Run> Execute(const QString& program, const QStringList& arguments, const QStringList& keys,
                           const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(RunTimeoutMs, &loop, &QEventLoop::quit);
    Run run;
    run.started = Bench::NowNs();
    process.start(program, arguments);
    // The page server answers from this loop while the program runs.
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    const QStringList words = QString::fromUtf8(process.readAllStandardOutput())
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < words.size(); i += 2)
        run.values[words[i]] = words[i + 1].toLongLong();
    const bool complete = std::all_of(keys.begin(), keys.end(),
                                      [&run](const QString& key) { return run.values.contains(key); });
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !complete) {
        std::fprintf(stderr, "bench_browser: %s failed:\n%s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    return run;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Bench::Options options{7};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;

    PageServer pages;
    if (!pages.Listening()) {
        std::fputs("bench_browser: cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    Bench::XServer server(options.display);
    if (server.Display().empty()) {
        std::fprintf(stderr, "bench_browser: %s\n", server.Error().c_str());
        return 1;
    }
    // Both programs keep their settings and caches in one folder of their own. Qt WebEngine refuses its
    // sandbox to root, and no GPU is there to use.
    QTemporaryDir home;
    QProcessEnvironment environment = Bench::XClientEnvironment(server.Display(), home.path());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.webenginecontext.info=false"));
    QString flags = QStringLiteral("--disable-gpu");
    if (geteuid() == 0) {
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        flags += QStringLiteral(" --no-sandbox");
    }
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), flags);

    const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString harness = dir + QStringLiteral("bench_browser_harness");
    const QString bare = dir + QStringLiteral("bench_bare_browser");
    QProcessEnvironment openGl = environment;
    openGl.insert(QStringLiteral("BENCH_BROWSER_OPENGL"), QStringLiteral("1"));
    openGl.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                  geteuid() == 0 ? QStringLiteral("--no-sandbox") : QString());
    const QStringList candidateKeys{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("pss")};
    std::vector<double> firstMs, secondMs, bareMs, bareFromAppMs, pss, barePss, openGlFirstMs, openGlPss;
    // A first run of each, not counted, fills the file caches; then the two take turns leading.
    for (int round = -1; round < options.rounds; ++round) {
        std::optional<Run> candidate, baseline;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 != 0))
                candidate = Execute(harness, {pages.Url(), PageTitle}, candidateKeys, environment);
            else
                baseline = Execute(bare, {pages.Url()},
                                   {QStringLiteral("ready"), QStringLiteral("loaded"), QStringLiteral("pss")},
                                   environment);
        }
        const std::optional<Run> drawnWithOpenGl =
            Execute(harness, {pages.Url(), PageTitle}, candidateKeys, openGl);
        if (!candidate || !baseline || !drawnWithOpenGl)
            return 1;
        if (round < 0)
            continue;
        firstMs.push_back(double(candidate->values[QStringLiteral("first")]) / 1e6);
        secondMs.push_back(double(candidate->values[QStringLiteral("second")]) / 1e6);
        pss.push_back(double(candidate->values[QStringLiteral("pss")]));
        const double loaded = double(baseline->values[QStringLiteral("loaded")]);
        bareMs.push_back((loaded - double(baseline->started)) / 1e6);
        bareFromAppMs.push_back((loaded - double(baseline->values[QStringLiteral("ready")])) / 1e6);
        barePss.push_back(double(baseline->values[QStringLiteral("pss")]));
        openGlFirstMs.push_back(double(drawnWithOpenGl->values[QStringLiteral("first")]) / 1e6);
        openGlPss.push_back(double(drawnWithOpenGl->values[QStringLiteral("pss")]));
    }

    std::printf("%d rounds on X server %s, medians\n", options.rounds, server.Display().c_str());
    const double first = Bench::Median(firstMs);
    Bench::Report("first browser window, Web to page shown, vs bare", first, Bench::Median(bareMs), "ms",
                  "<= 1.1");
    std::printf(
        "  the bare program counted from its QApplication on (its start and libraries left out): %.1f ms, "
        "ratio %.2f\n",
        Bench::Median(bareFromAppMs), first / Bench::Median(bareFromAppMs));
    Bench::Report("browser memory, process tree PSS, vs bare", Bench::Median(pss) / 1024,
                  Bench::Median(barePss) / 1024, "MiB", "(none)");
    std::printf("  drawn through OpenGL instead: first window %.1f ms (software/OpenGL %.2f), process tree "
                "%.1f MiB\n",
                Bench::Median(openGlFirstMs), first / Bench::Median(openGlFirstMs),
                Bench::Median(openGlPss) / 1024);
    const double second = Bench::Median(secondMs);
    std::printf("%-52s %9.1f ms  second %9.1f ms  target >= 3     ratio %.2f\n",
                "second browser window, first vs second", first, second, first / second);
    return 0;
}
