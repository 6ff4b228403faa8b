#pragma once

#include "Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace Lock {
class WaitNotice;
} // namespace Lock

// The change-password dialog: the current password, then the new one twice.
class frmchngpass : public Form {
    Q_OBJECT
public:
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblLabels = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblnewpas = nullptr;
    QLineEdit* newpas = nullptr;
    QLabel* lblconf = nullptr;
    QLineEdit* conpas = nullptr;
    Lock::WaitNotice* lblWait = nullptr; // how long to wait after a refused password
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;

private:
    void CurrentPasswordAccepted();
    // Why the new password and its confirmation cannot be taken; empty when they can.
    QString NewPasswordProblem() const;
    void EmptyAndHide();
};
