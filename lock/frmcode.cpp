/*
 * Builds the password dialog and turns a matching password into leave to unlock. OK passes the try
 * through the wait notice, which runs the check at once or when the refusal delay ends. A match
 * sets Module1::Unlocked and emits Accepted(); Cancel clears the flag. Both ways out empty the box
 * and hide the dialog.
 */
#include "frmcode.h"

#include "DialogWindow.h"
#include "Module1.h"
#include "PasswordBox.h"
#include "RefusalDelay.h"
#include "SharpPictures.h"
#include "TextFit.h"
#include "Twips.h"
#include "WaitNotice.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QWidget* frmcode::CreateWindow()
{
    auto* form = new Lock::DialogWindow(tr("Password"), Twips::Size(3750, 1545));
    form->setWindowIcon(SharpIcon(QStringLiteral(":/pictures/padlock_open.ico")));
    form->move(Twips::Point(2835, 3480));

    lblLabels = new QLabel(tr("&Password:"), form);
    lblLabels->setObjectName(QStringLiteral("lblLabels"));
    lblLabels->setGeometry(Twips::Rect(105, 540, 1080, 270));
    TextFit::FitText(lblLabels);
    txtPassword = Lock::NewPasswordBox(form);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(Twips::Rect(1290, 525, 2325, 345));
    // The buddy makes the label's Alt+P move to the box, so the box has to exist first.
    lblLabels->setBuddy(txtPassword);
    cmdOK = new QPushButton(tr("OK"), form);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::Rect(480, 1020, 1140, 390));
    cmdCancel = new QPushButton(tr("Cancel"), form);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Twips::Rect(2100, 1020, 1140, 390));
    lblWait = new Lock::WaitNotice(form, Twips::Rect(105, 180, 3540, 255));
    form->SetDefaultButton(cmdOK);
    form->SetCancelButton(cmdCancel);

    QWidget::setTabOrder(txtPassword, cmdOK);
    QWidget::setTabOrder(cmdOK, cmdCancel);
    txtPassword->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    return form;
}

void frmcode::ForgetControls()
{
    // These are children of the window and are deleted with it.
    lblLabels = nullptr;
    txtPassword = nullptr;
    lblWait = nullptr;
    cmdOK = nullptr;
    cmdCancel = nullptr;
}

void frmcode::cmdOK_Click()
{
    // Disabled while a check is under way; a try during the wait after a refusal waits with it.
    if (!txtPassword->isEnabled())
        return;
    lblWait->TryAfterWait([this] {
        Lock::CheckTyped(Window(), lblWait, txtPassword, [this] {
            // Ends the run of refusals, so the next wrong password waits one step again.
            Lock::RefusalDelay::Instance().Accepted();
            // Set before the signal, so that whoever receives Accepted() already finds the flag
            // true.
            Module1::Unlocked = true;
            EmptyAndHide();
            emit Accepted();
        });
    });
}

void frmcode::cmdCancel_Click()
{
    Module1::Unlocked = false;
    EmptyAndHide();
}

void frmcode::EmptyAndHide()
{
    Lock::EmptyPasswordBox(txtPassword);
    // A held try would otherwise stay until the wait ends and could then check the emptied box.
    lblWait->Forget();
    // The next opening starts in the password box again.
    txtPassword->setFocus();
    Hide();
}
