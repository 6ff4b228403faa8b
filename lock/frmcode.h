#pragma once

#include "Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace Lock {
class WaitNotice;
} // namespace Lock

// The password dialog: "Unlock" on the lock window opens it; a matching password lets the next "Unlock" close
// the lock window.
class frmcode : public Form {
    Q_OBJECT
public:
    void cmdOK_Click();
    void cmdCancel_Click();

signals:
    // The password typed matched: the next Unlock opens the lock.
    void Accepted();

public:
    QLabel* lblLabels = nullptr;
    QLineEdit* txtPassword = nullptr;
    Lock::WaitNotice* lblWait = nullptr; // how long to wait after a refused password
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;

private:
    void EmptyAndHide();
};
