#include "LockScreen.h"

#include "InstallationSettings.h"
#include "MessageService.h"
#include "Module1.h"
#include "Services.h"
#include "screenlock.h"

#include <QDir>

void LockScreen()
{
    if (!Module1::PasswordIsSetUp()) {
        ShowMessage(QStringLiteral("The screen is not locked: no lock password is set up. Give one as "
                                   "InitialPassword in the [Installation] section of ") +
                    QDir::toNativeSeparators(Services::Installation().Path()) + QStringLiteral("."));
        return;
    }
    DefaultForms::Get<screenlock>().Show();
}
