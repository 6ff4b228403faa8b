/*
 * Sets up a dialog of fixed size and turns Esc into a click on the cancel button, whose handler
 * has to close the dialog.
 */
#include "DialogWindow.h"

#include "Twips.h"

#include <QPushButton>

namespace Lock {
DialogWindow::DialogWindow(const QString& caption, const QSize& clientSize)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(caption);
    setFont(Twips::LayoutFont(font()));
    setFixedSize(clientSize);
    setSizeGripEnabled(false);
}

void DialogWindow::SetDefaultButton(QPushButton* button)
{
    button->setDefault(true);
}

void DialogWindow::SetCancelButton(QPushButton* button)
{
    // With no button set here, or while it is disabled, reject() does nothing and the dialog stays
    // open.
    cancel_ = button;
}

void DialogWindow::reject()
{
    // Esc; the close box never gets here, the form runtime takes it first.
    if (cancel_ && cancel_->isEnabled())
        cancel_->click();
}
} // namespace Lock
