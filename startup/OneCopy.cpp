#include "OneCopy.h"

#include "MessageService.h"
#include "SingleInstance.h"
#include "frmMain.h"

#include <QWidget>

namespace Startup {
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
} // namespace Startup
