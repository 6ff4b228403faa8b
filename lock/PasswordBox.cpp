#include "PasswordBox.h"

#include "MessageService.h"
#include "RefusalDelay.h"

#include <QLineEdit>

namespace Lock {
QLineEdit* NewPasswordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return box;
}

void TellPasswordRefused(QLineEdit* const& box)
{
    RefusalDelay::Instance().Refused();
    ShowMessage(QStringLiteral("Invalid Password, try again!"), QStringLiteral("Login"));
    if (!box)
        return;
    // The message box that came before may have left no window with the keyboard.
    box->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    box->home(false);
    box->end(true);
}
} // namespace Lock
