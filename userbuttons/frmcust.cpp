#include "frmcust.h"

#include "ButtonTable.h"
#include "MessageService.h"
#include "Module1.h"

#include <QLineEdit>

frmcust::frmcust() : ButtonDialog(tr("Customize desktop"), 4065, 4260) {}

void frmcust::btnok_Click()
{
    if (!ButtonTable::Append(txtrun->text(), CaptionToStore(), IconToStore({})))
        ShowMessage(MessageKind::Warning, tr("Too Many Icons on desktop"));
    // Written also when nothing was added, so the store always holds the table as the user sees it.
    Module1::SaveButtonTable();
    Unload();
}
