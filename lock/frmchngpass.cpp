#include "frmchngpass.h"

#include "DialogWindow.h"
#include "LockEvents.h"
#include "MessageService.h"
#include "Module1.h"
#include "PasswordBox.h"
#include "RefusalDelay.h"
#include "TextFit.h"
#include "Twips.h"
#include "WaitNotice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
QLabel* NewLabel(const QString& caption, QWidget* parent, const QRect& place, QLineEdit* box)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setBuddy(box);
    TextFit::FitText(label);
    return label;
}
} // namespace

QWidget* frmchngpass::CreateWindow()
{
    // No icon of its own: the window manager shows the application's.
    auto* form = new Lock::DialogWindow(tr("Change Password"), Twips::Size(3750, 2520));
    form->move(Twips::Point(2835, 3480));

    txtPassword = Lock::NewPasswordBox(form);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(Twips::Rect(1320, 0, 2325, 345));
    lblLabels = NewLabel(tr("&Password:"), form, Twips::Rect(120, 0, 1080, 270), txtPassword);
    lblLabels->setObjectName(QStringLiteral("lblLabels"));
    newpas = Lock::NewPasswordBox(form);
    newpas->setObjectName(QStringLiteral("newpas"));
    newpas->setGeometry(Twips::Rect(1320, 360, 2295, 405));
    lblnewpas = NewLabel(tr("&New Password"), form, Twips::Rect(120, 480, 1215, 255), newpas);
    lblnewpas->setObjectName(QStringLiteral("lblnewpas"));
    conpas = Lock::NewPasswordBox(form);
    conpas->setObjectName(QStringLiteral("conpas"));
    conpas->setGeometry(Twips::Rect(1320, 840, 2295, 375));
    lblconf = NewLabel(tr("&Confirm Password"), form, Twips::Rect(120, 840, 1215, 375), conpas);
    lblconf->setObjectName(QStringLiteral("lblconf"));
    cmdOK = new QPushButton(tr("OK"), form);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::Rect(360, 2040, 1140, 390));
    cmdCancel = new QPushButton(tr("Cancel"), form);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Twips::Rect(2100, 2040, 1140, 390));
    lblWait = new Lock::WaitNotice(form, Twips::Rect(120, 1440, 3510, 255));
    form->SetDefaultButton(cmdOK);
    form->SetCancelButton(cmdCancel);

    // The boxes in the order they are filled in, then the buttons: with the buttons first, Enter after the
    // current password alone would set an empty password, and Tab from the last box would reach Cancel.
    QWidget::setTabOrder(txtPassword, newpas);
    QWidget::setTabOrder(newpas, conpas);
    QWidget::setTabOrder(conpas, cmdOK);
    QWidget::setTabOrder(cmdOK, cmdCancel);
    txtPassword->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    return form;
}

void frmchngpass::ForgetControls()
{
    lblLabels = nullptr;
    txtPassword = nullptr;
    lblnewpas = nullptr;
    newpas = nullptr;
    lblconf = nullptr;
    conpas = nullptr;
    lblWait = nullptr;
    cmdOK = nullptr;
    cmdCancel = nullptr;
}

void frmchngpass::cmdOK_Click()
{
    // As in frmcode: nothing during a check, a try during the wait after a refusal made as it ends.
    if (!txtPassword->isEnabled())
        return;
    // What can be told at once is told before the slow check of the current password.
    if (const QString problem = NewPasswordProblem(); !problem.isEmpty()) {
        // The dialog may be closed while the message is up, its boxes gone with it.
        const QPointer<QLineEdit> retype = newpas->text().isEmpty() ? newpas : conpas;
        {
            const MessageHold::Passing lockOwn;
            ShowMessage(MessageKind::Warning, problem);
        }
        if (retype) {
            retype->activateWindow();
            retype->setFocus();
            retype->selectAll();
        }
        return;
    }
    lblWait->TryAfterWait(
        [this] { Lock::CheckTyped(Window(), lblWait, txtPassword, [this] { CurrentPasswordAccepted(); }); });
}

QString frmchngpass::NewPasswordProblem() const
{
    if (newpas->text() != conpas->text())
        return tr("New Password Not Confirmed");
    // An empty password would open the lock with Enter alone.
    if (newpas->text().isEmpty())
        return tr("The new password is empty. Type the password the lock is to ask for, "
                  "then type it again to confirm it.");
    return {};
}

void frmchngpass::CurrentPasswordAccepted()
{
    Lock::RefusalDelay::Instance().Accepted();
    // The boxes may have been changed while the current password was checked.
    if (const QString problem = NewPasswordProblem(); !problem.isEmpty()) {
        ShowMessage(MessageKind::Warning, problem);
        return;
    }
    const QString password = newpas->text();
    Lock::WhileHashing(
        Window(), lblWait, tr("Setting the new password..."),
        [password](QObject* context, Lock::Hashed done) {
            Module1::SetPasswordAsync(password, context, [done = std::move(done)](const QString& problem) {
                done(problem.isEmpty(), problem);
            });
        },
        [this](bool set, const QString& problem) {
            if (!set) {
                ShowMessage(MessageKind::Critical, problem);
                return;
            }
            if (Module1::SavePassword())
                emit Lock::LockEvents::Instance().PasswordChanged();
            EmptyAndHide();
        });
}

void frmchngpass::cmdCancel_Click()
{
    EmptyAndHide();
}

void frmchngpass::EmptyAndHide()
{
    for (QLineEdit* box : {txtPassword, newpas, conpas})
        Lock::EmptyPasswordBox(box);
    lblWait->Forget();
    // The next opening starts in the current-password box again.
    txtPassword->setFocus();
    Hide();
}
