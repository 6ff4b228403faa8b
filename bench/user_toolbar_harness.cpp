// One side of the user button window benchmark, in a fresh process each time: "User ToolBar" opened with 100
// buttons as the bar opens it, after a stand-in for the bar has been shown, so Qt, its fonts and the
// program's pictures are warm as they are when the user clicks "&User Icons", but no program icon has been
// looked up yet.
//
// Usage: bench_user_toolbar_harness icons|plain|lookups
//   icons, plain: the window with or without the programs' icons (frmuser::ShowsIcons). Prints
//     "loaded <ns> painted <ns> iconsShown <ns>": from before the window is made until it is made and filled,
//     until every button of it has painted and the first paint has gone to the X server, and until the icons
//     looked up after that have been painted too; and "withIcon <buttons>".
//   lookups: no window; the same 100 icons looked up (ShownIcons::For) and drawn at 16 pixels, as the
//     window's first paint draws them. Prints "lookup <ns> drawn <ns>", the lookups' time split by what they
//     found ("theme", "file", "generic" in ns, "themed", "files", "generics" in buttons), and "iconTheme".

#include "BenchSupport.h"

#include "CommandForFile.h"
#include "Fakes.h"
#include "Form.h"
#include "Module1.h"
#include "ProgramIcons.h"
#include "SharpPictures.h"
#include "ShownIcons.h"
#include "UserButton.h"
#include "frmuser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {
constexpr int TimeoutMs = 30'000;

// Calls back after every event has been handled, nested ones included.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void(QObject*, QEvent::Type)> handled;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        if (handled)
            handled(receiver, type);
        return result;
    }
};

// Remembers which of the watched widgets have painted.
class PaintLog : public QObject {
public:
    QSet<QObject*> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        return false;
    }
};

// Runs the event loop until `done` holds; false after the timeout.
bool ProcessUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The bar as far as the window benchmark needs it: a window of its size with its pictures and captioned push
// buttons, shown and painted before the user button window opens.
bool ShowStandInBar(TimedApplication& app, QWidget& bar)
{
    auto* layout = new QVBoxLayout(&bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* picture : {":/pictures/shuttle.ico", ":/pictures/wastebin.ico", ":/pictures/eye.ico"}) {
        auto* button = new QPushButton(&bar);
        button->setIcon(SharpIcon(QLatin1String(picture)));
        button->setIconSize(QSize(32, 32));
        layout->addWidget(button);
    }
    for (const QString& caption : {QStringLiteral("&User Icons"), QStringLiteral("&Custom Icons")})
        layout->addWidget(new QPushButton(caption, &bar));
    bar.setFixedSize(51, 577);
    bool painted = false;
    app.handled = [&](QObject* receiver, QEvent::Type type) {
        painted = painted || (receiver == &bar && type == QEvent::Paint);
    };
    bar.show();
    const bool shown = ProcessUntil([&] { return painted; });
    app.handled = nullptr;
    return shown;
}

struct Entry {
    QString command;
    QString caption;
    QString icon;
};

// 100 buttons as a user collects them: installed applications added from their desktop entries (with the
// entry's icon), programs typed in by name, some of which the icon themes know, programs not installed here,
// files and addresses opened with xdg-open, and icons the user picked. Built without looking up any icon.
QList<Entry> UsersButtons()
{
    QList<Entry> buttons;
    const QDir applications(QStringLiteral("/usr/share/applications"));
    for (const QString& name :
         applications.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
        const ButtonFill fill =
            CommandForFile(applications.filePath(name),
                           {QStringLiteral("x-terminal-emulator -e"), QStringLiteral("xterm -e")});
        if (fill.problem.isEmpty() && buttons.size() < 12)
            buttons.append({fill.command, fill.caption, fill.icon});
    }
    const QString home = QStringLiteral("/home/user");
    // %1 is a running number, so no two buttons are the same.
    const QList<Entry> kinds{
        {QStringLiteral("display-im6.q16 %2/Pictures/holiday-%1.jpg"),
         QStringLiteral("Holiday photo %1"),
         {}},
        {QStringLiteral("vim %2/notes/todo-%1.txt"), QStringLiteral("To do %1"), {}},
        {QStringLiteral("xdg-open \"%2/Documents/Quarterly report %1.pdf\""),
         QStringLiteral("Quarterly report %1 (final, reviewed)"),
         {}},
        {QStringLiteral("firefox-esr https://intranet.example/wiki/page-%1"), QStringLiteral("Wiki %1"), {}},
        {QStringLiteral("wine-stable \"%2/.wine/drive_c/Program Files/Tool %1/tool.exe\""),
         QStringLiteral("Old tool %1"),
         {}},
        {QStringLiteral("python3 %2/bin/sync-%1.py --quiet"), QStringLiteral("Sync %1"),
         QStringLiteral("/usr/share/pixmaps/python3.11.xpm")},
        {QStringLiteral("libreoffice --calc %2/Documents/budget-%1.ods"), QStringLiteral("Budget %1"), {}},
        {QStringLiteral("xdg-open https://mail.example.org/folder/%1"), QStringLiteral("Mail %1"), {}},
        {QStringLiteral("/opt/acme/bin/acme-client --profile %1"), QStringLiteral("ACME %1"), {}},
        {QStringLiteral("java -jar %2/tools/planner-%1.jar"), QStringLiteral("Planner %1"),
         QStringLiteral("openjdk-17")},
        {QStringLiteral("xdg-open %2/Music/playlist-%1.m3u"), QStringLiteral("Playlist %1"), {}},
        {QStringLiteral("gimp %2/Pictures/scan-%1.png"), QStringLiteral("Scan %1"), {}},
        {QStringLiteral("watch -n 5 df -h %2/disk%1"), QStringLiteral("Disk %1"), {}},
        {QStringLiteral("gvim %2/src/project%1/main.c"), QStringLiteral("Project %1"),
         QStringLiteral("gvim")},
        {QStringLiteral("bash -c 'make -C %2/src/project%1'"), QStringLiteral("Build %1"),
         QStringLiteral("applications-development")},
        {QStringLiteral("%2/bin/backup-%1.sh"), QStringLiteral("Backup %1"), {}},
        {QStringLiteral("keepassxc %2/secrets-%1.kdbx"), QStringLiteral("Passwords %1"), {}},
    };
    for (int i = 0; buttons.size() < Module1::MaxButtons; ++i) {
        const Entry& kind = kinds[i % kinds.size()];
        const QString number = QString::number(i / kinds.size() + 1);
        buttons.append(
            {QString(kind.command).replace(QLatin1String("%1"), number).replace(QLatin1String("%2"), home),
             QString(kind.caption).replace(QLatin1String("%1"), number), kind.icon});
    }
    return buttons;
}

void FillTable(const QList<Entry>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i) {
        Module1::ButtonCommands[size_t(i)] = buttons[i].command;
        Module1::ButtonCaptions[size_t(i)] = buttons[i].caption;
        Module1::ButtonIcons[size_t(i)] = buttons[i].icon;
    }
    Module1::ButtonCount = qint16(buttons.size());
}

int OpenWindow(TimedApplication& app, bool icons)
{
    frmuser::ShowsIcons = icons;
    PaintLog log;
    frmuser* form = nullptr;
    QWidget* window = nullptr;
    // The window opens with the icons it knows and looks up the rest once it is on the screen.
    const auto buttonsWithTheirIcon = [&] {
        int with = 0;
        for (int i = 0; i < Module1::ButtonCount; ++i) {
            const auto known =
                ShownIcons::Known(Module1::ButtonIcons[size_t(i)], Module1::ButtonCommands[size_t(i)]);
            with += known && form->usic[size_t(i)]->icon().cacheKey() == known->cacheKey() ? 1 : 0;
        }
        return with;
    };
    std::int64_t painted = 0;
    std::int64_t iconsShown = 0;
    app.handled = [&](QObject* receiver, QEvent::Type type) {
        // The window's expose or update request has returned: what it painted has gone to the X server.
        if (!window || (receiver != window && receiver != window->windowHandle()) ||
            (type != QEvent::Expose && type != QEvent::UpdateRequest))
            return;
        if (!painted) {
            if (!log.painted.contains(window) || log.painted.size() != Module1::ButtonCount + 1)
                return;
            painted = Bench::NowNs();
        }
        if (!iconsShown && (!icons || buttonsWithTheirIcon() == Module1::ButtonCount))
            iconsShown = Bench::NowNs();
    };

    const std::int64_t start = Bench::NowNs();
    form = &DefaultForms::Get<frmuser>();
    form->Load();
    const std::int64_t loaded = Bench::NowNs();
    window = form->Window();
    window->installEventFilter(&log);
    for (int i = 0; i < Module1::ButtonCount; ++i)
        form->usic[size_t(i)]->installEventFilter(&log);
    form->Show();
    if (!ProcessUntil([&] { return painted != 0 && iconsShown != 0; })) {
        std::fprintf(stderr,
                     "bench_user_toolbar_harness: %lld of %d buttons painted, %d icons shown in %d ms\n",
                     static_cast<long long>(log.painted.size()), int(Module1::ButtonCount),
                     buttonsWithTheirIcon(), TimeoutMs);
        return 1;
    }
    app.handled = nullptr;
    std::printf("loaded %lld painted %lld iconsShown %lld withIcon %d\n",
                static_cast<long long>(loaded - start), static_cast<long long>(painted - start),
                static_cast<long long>(iconsShown - start), icons ? buttonsWithTheirIcon() : 0);
    return 0;
}

int LookUp()
{
    const qint64 genericKey = ProgramIcons::Generic().cacheKey();
    // Where the lookups' time goes: those that found a theme icon, those given a picture file, and those that
    // fell back to the generic picture.
    std::int64_t spent[3] = {};
    int counts[3] = {};
    std::vector<QIcon> icons;
    icons.reserve(size_t(Module1::ButtonCount));
    for (int i = 0; i < Module1::ButtonCount; ++i) {
        const std::int64_t before = Bench::NowNs();
        icons.push_back(ShownIcons::For(Module1::ButtonIcons[size_t(i)], Module1::ButtonCommands[size_t(i)]));
        const int kind = icons.back().cacheKey() == genericKey                   ? 2
                         : QDir::isAbsolutePath(Module1::ButtonIcons[size_t(i)]) ? 1
                                                                                 : 0;
        spent[kind] += Bench::NowNs() - before;
        ++counts[kind];
    }
    const std::int64_t start = Bench::NowNs();
    // A button draws its icon at the button's icon size.
    for (const QIcon& icon : icons)
        icon.pixmap(QSize(UserButton::IconSide, UserButton::IconSide));
    const std::int64_t drawn = Bench::NowNs() - start;
    std::printf("lookup %lld drawn %lld theme %lld file %lld generic %lld themed %d files %d generics %d "
                "iconTheme %s\n",
                static_cast<long long>(spent[0] + spent[1] + spent[2]), static_cast<long long>(drawn),
                static_cast<long long>(spent[0]), static_cast<long long>(spent[1]),
                static_cast<long long>(spent[2]), counts[0], counts[1], counts[2],
                qPrintable(QIcon::themeName().isEmpty() ? QStringLiteral("(none)") : QIcon::themeName()));
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc == 2 ? argv[1] : "";
    if (std::strcmp(mode, "icons") != 0 && std::strcmp(mode, "plain") != 0 &&
        std::strcmp(mode, "lookups") != 0) {
        std::fprintf(stderr, "usage: %s icons|plain|lookups\n", argv[0]);
        return 2;
    }
    TimedApplication app(argc, argv);
    // No store, runner or message box of the user's is touched.
    FakeServices services;
    DefaultForms forms;
    QWidget bar;
    if (!ShowStandInBar(app, bar)) {
        std::fputs("bench_user_toolbar_harness: the stand-in bar never painted\n", stderr);
        return 1;
    }
    FillTable(UsersButtons());
    if (std::strcmp(mode, "lookups") == 0)
        return LookUp();
    return OpenWindow(app, std::strcmp(mode, "icons") == 0);
}
