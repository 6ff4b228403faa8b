// "User ToolBar" with 100 buttons showing their programs' icons against the same window without icons
// (frmuser::ShowsIcons off), each opened in a fresh process (`user_toolbar_harness.cpp`), in turns, on an X
// server of the benchmark's own: from before the window is made until its buttons have painted. Icons not
// looked up yet come after that first paint; when the last of them has been painted is shown beside it. Icon
// lookups are cached for a process's life, so this is the first open of the day. Goal: ratio at most 1.3.
// Beside it, where the difference goes: the 100 lookups alone and the drawing of their 16 pixel pictures, in
// a process of their own. Usage: bench_user_toolbar [--rounds N] [--display N]

#include "BenchSupport.h"
#include "XClientEnvironment.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
constexpr int RunTimeoutMs = 60'000;

// The "key value" pairs a run printed; nothing when it failed or left out one of the keys.
std::optional<QMap<QString, QString>> Execute(const QString& program, const QString& mode,
                                              const QStringList& keys, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {mode});
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    const QStringList words =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QMap<QString, QString> values;
    for (int i = 0; i + 1 < words.size(); i += 2)
        values[words[i].trimmed()] = words[i + 1].trimmed();
    const bool complete =
        std::all_of(keys.begin(), keys.end(), [&values](const QString& key) { return values.contains(key); });
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !complete) {
        std::fprintf(stderr, "bench_user_toolbar: %s %s failed:\n%s\n", qPrintable(program), qPrintable(mode),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    return values;
}

double Ms(const QString& nanoseconds)
{
    return nanoseconds.toDouble() / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Bench::Options options{15};
    if (!Bench::ParseOptions(argc, argv, &options))
        return 2;
    Bench::XServer server(options.display);
    if (server.Display().empty()) {
        std::fprintf(stderr, "bench_user_toolbar: %s\n", server.Error().c_str());
        return 1;
    }
    // Settings and caches of a folder of their own; the icon themes are the system's, as the user's are.
    QTemporaryDir home;
    const QProcessEnvironment environment = Bench::XClientEnvironment(server.Display(), home.path());

    const QString harness =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_user_toolbar_harness");
    const QStringList windowKeys{QStringLiteral("loaded"), QStringLiteral("painted"),
                                 QStringLiteral("iconsShown"), QStringLiteral("withIcon")};
    const QStringList lookupKeys{
        QStringLiteral("lookup"), QStringLiteral("drawn"),    QStringLiteral("theme"),
        QStringLiteral("file"),   QStringLiteral("generic"),  QStringLiteral("themed"),
        QStringLiteral("files"),  QStringLiteral("generics"), QStringLiteral("iconTheme")};
    std::vector<double> iconsShownMs, iconsMs, plainMs, iconsLoadedMs, plainLoadedMs, iconsPaintMs,
        plainPaintMs, lookupMs, drawnMs, themeMs, fileMs, genericMs;
    QMap<QString, QString> lastLookups;
    // A first round of each, not counted, fills the file caches; then the two take turns leading.
    for (int round = -1; round < options.rounds; ++round) {
        std::optional<QMap<QString, QString>> icons, plain;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 != 0))
                icons = Execute(harness, QStringLiteral("icons"), windowKeys, environment);
            else
                plain = Execute(harness, QStringLiteral("plain"), windowKeys, environment);
        }
        const auto lookups = Execute(harness, QStringLiteral("lookups"), lookupKeys, environment);
        if (!icons || !plain || !lookups)
            return 1;
        // The two sides must differ in the icons alone.
        if (icons->value(QStringLiteral("withIcon")) != QLatin1String("100") ||
            plain->value(QStringLiteral("withIcon")) != QLatin1String("0")) {
            std::fprintf(stderr,
                         "bench_user_toolbar: %s buttons with icons in the window with icons, %s without\n",
                         qPrintable(icons->value(QStringLiteral("withIcon"))),
                         qPrintable(plain->value(QStringLiteral("withIcon"))));
            return 1;
        }
        if (round < 0)
            continue;
        iconsMs.push_back(Ms(icons->value(QStringLiteral("painted"))));
        iconsShownMs.push_back(Ms(icons->value(QStringLiteral("iconsShown"))));
        plainMs.push_back(Ms(plain->value(QStringLiteral("painted"))));
        iconsLoadedMs.push_back(Ms(icons->value(QStringLiteral("loaded"))));
        plainLoadedMs.push_back(Ms(plain->value(QStringLiteral("loaded"))));
        iconsPaintMs.push_back(iconsMs.back() - iconsLoadedMs.back());
        plainPaintMs.push_back(plainMs.back() - plainLoadedMs.back());
        lookupMs.push_back(Ms(lookups->value(QStringLiteral("lookup"))));
        drawnMs.push_back(Ms(lookups->value(QStringLiteral("drawn"))));
        themeMs.push_back(Ms(lookups->value(QStringLiteral("theme"))));
        fileMs.push_back(Ms(lookups->value(QStringLiteral("file"))));
        genericMs.push_back(Ms(lookups->value(QStringLiteral("generic"))));
        lastLookups = *lookups;
    }

    std::printf("%d rounds on X server %s, medians; each window in a fresh process\n", options.rounds,
                server.Display().c_str());
    Bench::Report("User ToolBar, 100 buttons, icons vs none", Bench::Median(iconsMs), Bench::Median(plainMs),
                  "ms", "<= 1.3");
    std::printf("  made and filled: %.1f ms against %.1f ms; shown to painted: %.1f ms against %.1f ms\n",
                Bench::Median(iconsLoadedMs), Bench::Median(plainLoadedMs), Bench::Median(iconsPaintMs),
                Bench::Median(plainPaintMs));
    std::printf("  every icon looked up and painted after the window: %.1f ms from the start (target none)\n",
                Bench::Median(iconsShownMs));
    std::printf(
        "  on their own: 100 lookups (ShownIcons::For) %.1f ms, their 16 px pictures drawn %.1f ms\n",
        Bench::Median(lookupMs), Bench::Median(drawnMs));
    std::printf(
        "  lookups by what they found (icon theme %s): a theme icon %s buttons %.1f ms, a picture file %s "
        "buttons %.1f ms, the generic picture %s buttons %.1f ms\n",
        qPrintable(lastLookups.value(QStringLiteral("iconTheme"))),
        qPrintable(lastLookups.value(QStringLiteral("themed"))), Bench::Median(themeMs),
        qPrintable(lastLookups.value(QStringLiteral("files"))), Bench::Median(fileMs),
        qPrintable(lastLookups.value(QStringLiteral("generics"))), Bench::Median(genericMs));
    return 0;
}
