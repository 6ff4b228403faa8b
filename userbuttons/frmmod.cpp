#include "frmmod.h"

#include "ButtonTable.h"
#include "MessageService.h"
#include "Module1.h"

#include <QLineEdit>

frmmod::frmmod() : ButtonDialog(QStringLiteral("Modify"), 3825, 4020) {}

void frmmod::form_load()
{
    ModifyIndex = Module1::EditIndex;
    if (!ButtonTable::InUse(ModifyIndex))
        return;
    txtrun->setText(Module1::ButtonCommands[ModifyIndex]);
    txtcaption->setText(Module1::ButtonCaptions[ModifyIndex]);
}

void frmmod::btnok_Click()
{
    // Buttons deleted while this dialog was open can leave its place past the end of the table; writing there
    // would bring back an entry nobody sees. The dialog stays open so what was typed is not lost.
    if (!ButtonTable::InUse(ModifyIndex)) {
        ShowMessage(QStringLiteral("The button you are modifying no longer exists: it was deleted while this "
                                   "window was open. Nothing was changed."));
        return;
    }
    Module1::ButtonCommands[ModifyIndex] = txtrun->text();
    Module1::ButtonCaptions[ModifyIndex] = CaptionToStore();
    Module1::SaveButtonTable();
    Unload();
}
