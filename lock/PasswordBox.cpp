#include "PasswordBox.h"

#include "MessageService.h"
#include "Module1.h"
#include "PasswordWork.h"
#include "RefusalDelay.h"
#include "TextFit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace Lock {
QLineEdit* NewPasswordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // A menu of its own would take the keyboard grab from the lock while it is open and give it back late.
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

void EmptyPasswordBox(QLineEdit* box)
{
    // setText, not clear(): clear() is an edit that can be undone, so the box's undo history would keep every
    // password typed for the program's life. Taken out first, the text is then this copy's alone, and is
    // overwritten before its memory goes back.
    QString typed = box->text();
    box->setText(QString());
    PasswordWork::Wipe(typed);
}

void TellPasswordRefused(QLineEdit* const& box)
{
    RefusalDelay::Instance().Refused();
    ShowMessage(MessageKind::Warning,
                QCoreApplication::translate("PasswordBox", "Invalid Password, try again!"),
                QCoreApplication::translate("PasswordBox", "Login"));
    if (!box)
        return;
    // The message box that came before may have left no window with the keyboard.
    box->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    box->home(false);
    box->end(true);
}
} // namespace Lock

namespace Lock {
void WhileHashing(QWidget* dialog, QLabel* notice, const QString& saying,
                  const std::function<void(QObject* context, Hashed done)>& start, Hashed done)
{
    // The controls, not the window: a disabled window would lose its place in front of the lock.
    const QPointer<QWidget> focused = dialog->focusWidget();
    QList<QPointer<QWidget>> paused;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        if ((qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control)) &&
            control->isEnabled()) {
            control->setEnabled(false);
            paused.append(control);
        }
    }
    const QString before = notice->text();
    notice->setText(saying);
    TextFit::FitText(notice);
    QPointer<QLabel> shown(notice);
    start(dialog, [paused, focused, shown, before, done = std::move(done)](bool ok, const QString& problem) {
        for (const QPointer<QWidget>& control : paused) {
            if (control)
                control->setEnabled(true);
        }
        if (focused)
            focused->setFocus();
        if (shown && !RefusalDelay::Instance().Waiting()) {
            shown->setText(before);
            TextFit::FitText(shown);
        }
        const MessageHold::Passing lockOwn;
        done(ok, problem);
    });
}

void CheckTyped(QWidget* dialog, QLabel* notice, QLineEdit* const& box, std::function<void()> matched)
{
    const QString typed = box->text();
    WhileHashing(
        dialog, notice, QCoreApplication::translate("PasswordBox", "Checking the password..."),
        [typed](QObject* context, Hashed done) {
            Module1::CheckPasswordAsync(typed, context, std::move(done));
        },
        [&box, matched = std::move(matched)](bool matches, const QString& problem) {
            if (!problem.isEmpty())
                ShowMessage(MessageKind::Critical, problem);
            else if (!matches)
                TellPasswordRefused(box);
            else
                matched();
        });
}
} // namespace Lock
