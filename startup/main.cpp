#include "CommandRunner.h"
#include "Form.h"
#include "InstallationSettings.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "WidgetServices.h"
#include "frmMain.h"

#include <QApplication>

#include <cstdio>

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
// XWayland where it is there.
void PreferX11UnderWayland()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
}
// A second start hands over to the running copy, which brings its bar back: the exit code to end with at
// once, or -1 when this is the one copy.
int ClaimTheOneCopy(SingleInstance& instance)
{
    switch (instance.Claim()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::NotAnswering:
        ShowMessage(QStringLiteral("Orvane is already running but does not answer. Close it, or end it if it "
                                   "stays stuck, then start Orvane again."));
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::ActivationRequested, &instance, [] {
        QWidget* bar = Module1::MainWindow ? Module1::MainWindow->Window() : nullptr;
        if (!bar)
            return;
        bar->setWindowState(bar->windowState() & ~Qt::WindowMinimized);
        bar->show();
        bar->raise();
        bar->activateWindow();
    });
    return -1;
}
} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("orvane: no display to open its windows on (DISPLAY is not set); "
                   "to run it without one, use: xvfb-run -a orvane\n",
                   stderr);
        return 1;
    }
    PreferX11UnderWayland();
    // Qt WebEngine needs the shared OpenGL context, asked for before the application exists: without it the
    // first browser window ends the program. It costs the idle bar the OpenGL libraries' memory.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
    if (const int handedOver = ClaimTheOneCopy(instance); handedOver >= 0)
        return handedOver;

    QObject::connect(&Forms::Instance(), &Forms::LastUnloaded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    DefaultForms defaultForms;
    Module1::Main();
    if (Forms::Count() == 0)
        return 0;
    return app.exec();
}
