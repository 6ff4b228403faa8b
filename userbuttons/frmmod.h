#pragma once

#include "ButtonDialog.h"
#include "ButtonTable.h"

// The modify dialog, "Modify": edits the command and caption of the button it was opened for.
class frmmod : public ButtonDialog {
    Q_OBJECT
public:
    frmmod();
    void btnok_Click() override;

    // The button being edited, taken from Module1::EditIndex when the dialog loads; it follows the button
    // when the table moves it.
    qint16 ModifyIndex = 0;

protected:
    void form_load() override;

private:
    // Whether the entry at ModifyIndex is still the one the dialog was opened for.
    bool StillEditsItsButton() const;

    // The entry as the dialog found it: a delete while the dialog is open moves another entry to its place.
    ButtonTable::Entry opened_;
};
