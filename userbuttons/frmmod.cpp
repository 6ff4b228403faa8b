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
    if (!ButtonTable::InUse(ModifyIndex))
        return;
    txtrun->setText(opened_.command);
    txtcaption->setText(opened_.caption);
}

bool frmmod::StillEditsItsButton() const
{
    return ButtonTable::InUse(ModifyIndex) && ButtonTable::At(ModifyIndex) == opened_;
}

void frmmod::FollowMove(int from, int to)
{
    if (IsLoaded())
        ModifyIndex = qint16(ButtonTable::PlaceAfterMove(ModifyIndex, from, to));
}

void frmmod::btnok_Click()
{
    // A delete while this dialog was open moves another entry to its place, or leaves the place past the end
    // of the table; writing there would overwrite a button the user did not choose. The dialog stays open so
    // what was typed is not lost.
    if (!StillEditsItsButton()) {
        ShowMessage(
            tr("The button you are modifying was changed or moved while this window was open. Nothing "
               "was changed."));
        return;
    }
    Module1::ButtonIcons[ModifyIndex] = IconToStore(opened_);
    Module1::ButtonCommands[ModifyIndex] = txtrun->text();
    Module1::ButtonCaptions[ModifyIndex] = CaptionToStore();
    Module1::SaveButtonTable();
    ShowTableInUserWindow();
    Unload();
}
