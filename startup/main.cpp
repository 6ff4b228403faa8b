#include "BrowserHost.h"
#include "BrowserWindows.h"
#include "FontWarmUp.h"
#include "Form.h"
#include "LockScreen.h"
#include "LockTriggers.h"
#include "MessageService.h"
#include "OneCopy.h"
#include "Options.h"
#include "PasswordWork.h"
#include "ProgramServices.h"
#include "SessionLockMessages.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef ORVANE_HAS_SESSION_LOCK
#include "SessionLockProcess.h"
#endif

namespace {
// Without a display Qt aborts with a long message; say in one line what to do instead.
bool HasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Qt's Wayland platform plugin, for a Wayland session without XWayland.
bool HasWaylandPlatform()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*qwayland*")}, QDir::Files).isEmpty();
}

// Qt's Wayland plugin aborts where the display named is not there.
bool WaylandDisplayExists()
{
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString path =
        QDir::isAbsolutePath(name) ? name : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + name;
    return QFileInfo(path).exists();
}

// The bar places itself at the screen's top-left corner, which Wayland does not let a window do; run through
// XWayland where it is there, else natively, saying once where the bar will be. False, with the reason said,
// where no platform can show the windows.
bool PreferX11UnderWayland()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    if (!WaylandDisplayExists()) {
        std::fprintf(
            stderr,
            "orvane: cannot show its windows: the Wayland display %s does not answer and there is no "
            "XWayland (DISPLAY is not set)\n",
            qgetenv("WAYLAND_DISPLAY").constData());
        return false;
    }
    if (!HasWaylandPlatform()) {
        std::fputs(
            "orvane: cannot show its windows: this Wayland session has no XWayland (DISPLAY is not set) "
            "and Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)\n",
            stderr);
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "wayland");
    std::fputs("orvane: no XWayland (DISPLAY is not set): under Wayland the bar cannot place itself at the "
               "top-left corner; the compositor chooses where it appears\n",
               stderr);
#endif
    return true;
}

// glibc raises the size from which it maps a block of its own each time such a block is freed; after the
// lock's full-screen pictures have come and gone once, later ones then come from the heap, which keeps their
// pages for good. Held at glibc's first value, every large picture goes back to the system with its window.
void KeepLargeBlocksMapped()
{
#ifdef __GLIBC__
    constexpr int LargeBlock = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, LargeBlock);
#endif
}
} // namespace

int main(int argc, char* argv[])
{
    KeepLargeBlocksMapped();
    if (argc == 2 && std::strcmp(argv[1], BrowserProcessOption) == 0)
        return RunBrowserProcess(argc, argv, BrowserRendering::Software);
    if (argc == 2 && std::strcmp(argv[1], PasswordWork::ChildOption) == 0)
        return PasswordWork::ServeChild(argc, argv);
#ifdef ORVANE_HAS_SESSION_LOCK
    if (argc == 2 && std::strcmp(argv[1], SessionLockMessages::Option) == 0)
        return RunSessionLock(argc, argv);
#endif
    const Startup::Action action = Startup::ParseOptions(argc, argv);
    switch (action) {
    case Startup::Action::Help:
        std::fputs(Startup::HelpText().c_str(), stdout);
        return 0;
    case Startup::Action::Version:
        std::fputs(Startup::VersionText().c_str(), stdout);
        return 0;
    case Startup::Action::Misused:
        std::fputs(Startup::UsageLine().c_str(), stderr);
        return 2;
    case Startup::Action::Run:
    case Startup::Action::Lock:
        break;
    }
    if (!HasDisplay()) {
        std::fputs("orvane: no display to open its windows on (DISPLAY is not set); "
                   "to run it without one, use: xvfb-run -a orvane\n",
                   stderr);
        return 1;
    }
    if (!PreferX11UnderWayland())
        return 1;

    // Started before the claim, the font configuration loads while the claim waits for its lock file to reach
    // the disk, instead of beside Qt's own start, which it slowed. (A start that hands over waits for it at
    // its end; the `orvane` command hands over before the bar is started at all.)
    const FontWarmUp fonts;
    // A later start hands over before anything else is built, so it ends quickly.
    const bool locking = action == Startup::Action::Lock;
    QString folderProblem;
    SingleInstance instance(SingleInstance::UserFolder(&folderProblem), SingleInstance::DisplayKey());
    const auto claimed =
        instance.Claim(locking ? SingleInstance::Request::Lock : SingleInstance::Request::Activate);
    if (claimed == SingleInstance::Outcome::HandedOver) {
        if (locking && !instance.LockRefusal().isEmpty()) {
            std::fprintf(stderr, "orvane: %s\n", qPrintable(instance.LockRefusal()));
            return 1;
        }
        return 0;
    }
    if (claimed == SingleInstance::Outcome::NotAnswering && locking) {
        std::fputs("orvane: the screen is not locked: Orvane is already running but does not answer\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Title);
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::Install(app);
    PasswordWork::SetProgram(QCoreApplication::applicationFilePath());

    const ProgramServices services;

    if (claimed == SingleInstance::Outcome::NotAnswering) {
        ShowMessage(QCoreApplication::translate("Startup",
                                                "Orvane is already running but does not answer. Close "
                                                "it, or end it if it stays stuck, then start Orvane "
                                                "again."));
        return 1;
    }
    // The folder was looked at before the translations were loaded; looked at again, it says why in the
    // user's language.
    if (!folderProblem.isEmpty())
        SingleInstance::UserFolder(&folderProblem);
    if (!folderProblem.isEmpty())
        ShowMessage(QCoreApplication::translate(
                        "Startup",
                        "Orvane cannot tell whether it is already running, because it has no private "
                        "folder for that (%1). Starting it again would open a second bar, and "
                        "whichever bar closes last would overwrite what was saved in the other.")
                        .arg(folderProblem));

    QObject::connect(&Forms::Instance(), &Forms::LastUnloaded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    DefaultForms defaultForms;
    Module1::Main();
    const LockTriggers lockTriggers;
    if (Forms::Count() == 0)
        return 0;
    // Only now are the windows and the password there to serve a later start's request; until then it waits
    // in the socket's backlog, and the next start at the start gate.
    Startup::ServeLaterStarts(instance);
    // Asked to lock with no copy running: as soon as the bar is up.
    if (locking)
        QTimer::singleShot(0, &app, [] { LockScreen(); });
    return app.exec();
}
