#pragma once

#include "ButtonDialog.h"

// The add dialog, "Customize desktop": appends a button to the table.
class frmcust : public ButtonDialog {
    Q_OBJECT
public:
    frmcust();
    void btnok_Click() override;
};
