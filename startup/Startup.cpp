#include "Startup.h"

#include "Module1.h"
#include "SessionBusWarmUp.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace Module1 {
void Main()
{
    // Qt's platform connects to the session bus when the splash is made; begun now, the connection comes
    // while the splash's controls are built. Done by the time the bar is up.
    const SessionBusWarmUp sessionBus;
    ButtonCount = 0;

    auto& splash = DefaultForms::Get<frmSplash>();
    splash.Show();
    splash.WaitUntilOnScreen();
    for (int step = 1; step <= 1000; ++step) {
        splash.ShowProgress(step);
        // The pause between steps; volatile, so the compiler keeps the empty count.
        for (volatile int round = 0; round < 1000;)
            round = round + 1;
    }
    splash.Refresh();

    MainWindow = new frmMain(QCoreApplication::instance());
    MainWindow->Load();
    splash.Unload();
    MainWindow->Show();
}
} // namespace Module1
