#include "LockScreen.h"

#include "InputGrab.h"
#include "MessageService.h"
#include "Module1.h"
#include "screenlock.h"

void LockScreen()
{
    if (const QString problem = Module1::PasswordProblem(); !problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    auto& lock = DefaultForms::Get<screenlock>();
    if (!lock.IsLoaded()) {
        // Built but not yet shown: a lock that cannot keep the keyboard is not shown at all.
        lock.Load();
        const auto result =
            Lock::TakeInputPatiently(Lock::CurrentInputGrab(), lock.Window(), Lock::GrabPatienceMs);
        if (result == Lock::InputGrab::Result::KeyboardTaken ||
            result == Lock::InputGrab::Result::PointerTaken) {
            lock.Unload();
            ShowMessage(
                result == Lock::InputGrab::Result::KeyboardTaken
                    ? QStringLiteral("The screen could not be locked: another program holds the keyboard.")
                    : QStringLiteral("The screen could not be locked: another program holds the mouse."));
            return;
        }
    }
    lock.Show();
}
