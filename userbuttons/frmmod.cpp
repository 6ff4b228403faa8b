#include "frmmod.h"

#include "ButtonTable.h"
#include "MessageService.h"
#include "Module1.h"

#include <QLineEdit>

frmmod::frmmod() : ButtonDialog(tr("Modify"), 3825, 4020) {}

void frmmod::form_load()
{
    ModifyIndex = Module1::EditIndex;
    opened_ = ButtonTable::At(ModifyIndex);
    // A button moved while the dialog is open: it goes on editing its button, wherever that is now.
    connect(&ButtonTable::TableEvents(), &ButtonTable::Events::Moved, Window(), [this](int from, int to) {
        if (IsLoaded())
            ModifyIndex = qint16(ButtonTable::PlaceAfterMove(ModifyIndex, from, to));
    });
    if (!ButtonTable::InUse(ModifyIndex))
        return;
    txtrun->setText(opened_.command);
    txtcaption->setText(opened_.caption);
}

bool frmmod::StillEditsItsButton() const
{
    return ButtonTable::InUse(ModifyIndex) && ButtonTable::At(ModifyIndex) == opened_;
}

void frmmod::btnok_Click()
{
    // A delete while this dialog was open moves another entry to its place, or leaves the place past the end
    // of the table; writing there would overwrite a button the user did not choose. The dialog stays open so
    // what was typed is not lost.
    if (!StillEditsItsButton()) {
        ShowMessage(
            MessageKind::Warning,
            tr("The button you are modifying was changed or moved while this window was open. Nothing "
               "was changed."));
        return;
    }
    ButtonTable::Replace(ModifyIndex, {CaptionToStore(), txtrun->text(), IconToStore(opened_)});
    Module1::SaveButtonTable();
    Unload();
}
