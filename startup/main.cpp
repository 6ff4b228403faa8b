#include "BrowserHost.h"
#include "BrowserWindows.h"
#include "CommandRunner.h"
#include "FontWarmUp.h"
#include "Form.h"
#include "InstallationSettings.h"
#include "LockTriggers.h"
#include "OneCopy.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "WidgetServices.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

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

// The bar places itself at the screen's top-left corner, which Wayland does not let a window do; run through
// XWayland where it is there, else say once where the bar will be.
void PreferX11UnderWayland()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else
        std::fputs(
            "orvane: no XWayland (DISPLAY is not set): under Wayland the bar cannot place itself at the "
            "top-left corner; the compositor chooses where it appears\n",
            stderr);
#endif
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], BrowserProcessOption) == 0)
        return RunBrowserProcess(argc, argv, BrowserRendering::Software);
    if (!HasDisplay()) {
        std::fputs("orvane: no display to open its windows on (DISPLAY is not set); "
                   "to run it without one, use: xvfb-run -a orvane\n",
                   stderr);
        return 1;
    }
    PreferX11UnderWayland();
    const FontWarmUp fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Title);
    QApplication::setQuitOnLastWindowClosed(false);

    const InstallationSettings installation(InstallationSettings::Locate());
    QSettingsStore settings;
    ProcessCommandRunner runner(installation);
    QtMessageService messages;
    QtFileDialogService files;
    Services::Install({&settings, &runner, &messages, &files, &installation});

    SingleInstance instance(SingleInstance::UserFolder(), SingleInstance::DisplayKey());
    if (const int handedOver = Startup::ClaimTheOneCopy(instance); handedOver >= 0)
        return handedOver;

    QObject::connect(&Forms::Instance(), &Forms::LastUnloaded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    DefaultForms defaultForms;
    Module1::Main();
    const LockTriggers lockTriggers;
    if (Forms::Count() == 0)
        return 0;
    return app.exec();
}
