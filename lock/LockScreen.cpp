#include "LockScreen.h"

#include "MessageService.h"
#include "Module1.h"
#include "screenlock.h"

void LockScreen()
{
    if (const QString problem = Module1::PasswordProblem(); !problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    DefaultForms::Get<screenlock>().Show();
}
