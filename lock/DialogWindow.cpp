#include "DialogWindow.h"

#include <QPushButton>

namespace Lock {
DialogWindow::DialogWindow(const QString& caption, const QSize& clientSize)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(caption);
    // The layouts in twips were made for an 8-point font; a larger one cuts the labels off.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setFixedSize(clientSize);
    setSizeGripEnabled(false);
}

void DialogWindow::SetDefaultButton(QPushButton* button)
{
    button->setDefault(true);
}

void DialogWindow::SetCancelButton(QPushButton* button)
{
    cancel_ = button;
}

void DialogWindow::reject()
{
    // Esc; the close box never gets here, the form runtime takes it first.
    if (cancel_ && cancel_->isEnabled())
        cancel_->click();
}
} // namespace Lock
