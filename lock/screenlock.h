#pragma once

#include "Form.h"

class QLabel;
namespace Lock {
class GraphicalButton;
}

// The lock window: a picture over the whole screen until the password has been given and "Unlock" pressed.
class screenlock : public Form {
    Q_OBJECT
public:
    void nopas_Click();
    void pas_Click();
    void chnpas_Click();

    QLabel* Picture1 = nullptr;
    Lock::GraphicalButton* nopas = nullptr;
    Lock::GraphicalButton* pas = nullptr;
    Lock::GraphicalButton* chnpas = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;
    void form_load() override;
    void CloseBox() override;
};
