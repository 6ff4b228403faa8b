/*
 * Serves later starts of the program: a request to come forward shows the bar, a lock request is
 * answered by Lock::Engage().
 */
#include "OneCopy.h"

#include "LockScreen.h"
#include "SingleInstance.h"
#include "frmMain.h"

#include <QWidget>

namespace Startup {
void BringBarBack()
{
    if (Lock::IsEngaged())
        return;
    QWidget* bar = Module1::MainWindow ? Module1::MainWindow->Window() : nullptr;
    if (!bar)
        return;
    // Clears only the minimized bit, so a maximized bar comes back maximized.
    bar->setWindowState(bar->windowState() & ~Qt::WindowMinimized);
    bar->show();
    bar->raise();
    bar->activateWindow();
}

void ServeLaterStarts(SingleInstance& instance)
{
    QObject::connect(&instance, &SingleInstance::ActivationRequested, &instance, [] { BringBarBack(); });
    instance.SetLockHandler([] { return Lock::Engage(); });
    instance.Listen();
}
} // namespace Startup
