#include "LockScreen.h"

#include "CompositorLock.h"
#include "DesktopLock.h"
#include "InputGrab.h"
#include "MessageService.h"
#include "Module1.h"
#include "frmchngpass.h"
#include "frmcode.h"
#include "screenlock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QThread>
#include <QWindow>

namespace Lock {
namespace {
constexpr int ShowPollMs = 10;

// Until the window system has put the window on the screen, the screen is not covered yet.
void WaitUntilShown(QWidget* window)
{
    const QDeadlineTimer deadline(ShowPatienceMs);
    while (window && window->windowHandle() && !window->windowHandle()->isExposed() &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, ShowPollMs);
        QThread::msleep(1);
    }
}
} // namespace

namespace {
bool CoverIsUp()
{
    const screenlock* lock = DefaultForms::Find<screenlock>();
    return lock && lock->IsLoaded();
}

QString EngageCover();

QString EngageWayland()
{
    if (CompositorLock::Instance().IsEngaged() || DesktopLock::Instance().IsEngaged())
        return {};
    if (const QString problem = Module1::PasswordProblem(); !problem.isEmpty())
        return problem;
    QString problem;
    switch (CompositorLock::Instance().Engage(&problem)) {
    case CompositorLock::Outcome::Locked:
        return {};
    case CompositorLock::Outcome::Failed:
        return problem;
    case CompositorLock::Outcome::Unsupported:
        break;
    }
    return DesktopLock::Instance().Engage();
}
} // namespace

Route CurrentRoute()
{
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? Route::X11Cover : Route::Wayland;
}

bool IsEngaged()
{
    if (CurrentRoute() == Route::Wayland)
        return CompositorLock::Instance().IsEngaged() || DesktopLock::Instance().IsEngaged();
    return CoverIsUp();
}

bool AnswersSessionLock()
{
    return CurrentRoute() == Route::X11Cover || !DesktopLock::Instance().WasAsked();
}

namespace {
bool engaging = false;
} // namespace

bool IsEngaging()
{
    return engaging;
}

QString Engage()
{
    const QScopedValueRollback during(engaging, true);
    return CurrentRoute() == Route::Wayland ? EngageWayland() : EngageCover();
}

namespace {
// The password dialog the user is typing in, the one with the keyboard first; none when none is open.
Form* OpenPasswordDialog()
{
    Form* open = nullptr;
    for (Form* dialog : {static_cast<Form*>(DefaultForms::Find<frmcode>()),
                         static_cast<Form*>(DefaultForms::Find<frmchngpass>())}) {
        if (!dialog || !dialog->IsVisible())
            continue;
        if (dialog->Window()->isActiveWindow())
            return dialog;
        open = dialog;
    }
    return open;
}

// A top-level window of the program's on the screen, with its native window made.
QWidget* ShownWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->testAttribute(Qt::WA_WState_Created) && window->windowHandle())
            return window;
    }
    return nullptr;
}

QString EngageCover()
{
    if (CoverIsUp()) {
        // An open password dialog keeps the keyboard and what was typed in it; the lock window would take
        // both.
        if (Form* dialog = OpenPasswordDialog())
            dialog->Show();
        else
            DefaultForms::Get<screenlock>().Show();
        return {};
    }
    if (const QString problem = Module1::PasswordProblem(); !problem.isEmpty())
        return problem;
    auto& lock = DefaultForms::Get<screenlock>();
    // The input is taken before the lock window is built, on a window of the program's that is up already:
    // a lock guard standing by covers the screens at once, and a lock that cannot keep the keyboard is not
    // built at all. With no such window, on the lock window, built but not yet shown.
    QWidget* up = ShownWindow();
    if (!up) {
        lock.Load();
        up = lock.Window();
    }
    const auto result = TakeInputPatiently(CurrentInputGrab(), up, GrabPatienceMs);
    if (result == InputGrab::Result::KeyboardTaken || result == InputGrab::Result::PointerTaken) {
        if (lock.IsLoaded())
            lock.Unload();
        return result == InputGrab::Result::KeyboardTaken
                   ? QCoreApplication::translate(
                         "LockScreen", "The screen could not be locked: another program holds the keyboard.")
                   : QCoreApplication::translate(
                         "LockScreen", "The screen could not be locked: another program holds the mouse.");
    }
    if (!lock.IsLoaded())
        lock.Load();
    CurrentInputGrab().Follow(lock.Window());
    lock.Show();
    WaitUntilShown(lock.Window());
    if (!IsEngaged())
        return QCoreApplication::translate("LockScreen",
                                           "The screen could not be locked: the lock window was closed.");
    emit LockEvents::Instance().Engaged();
    return {};
}
} // namespace

void EndBySession()
{
    screenlock* lock = DefaultForms::Find<screenlock>();
    if (!lock || !lock->IsLoaded())
        return;
    // A password half typed into a dialog is of no use any more, and must not stay on the screen.
    if (frmcode* code = DefaultForms::Find<frmcode>(); code && code->IsVisible())
        code->cmdCancel_Click();
    if (frmchngpass* change = DefaultForms::Find<frmchngpass>(); change && change->IsVisible())
        change->cmdCancel_Click();
    Module1::Unlocked = true;
    lock->Unload();
}
} // namespace Lock

void LockScreen()
{
    if (const QString problem = Lock::Engage(); !problem.isEmpty())
        ShowMessage(MessageKind::Warning, problem);
}
