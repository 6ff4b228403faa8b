/*
 * Runs the program's modal boxes and its file picker with Qt widgets. Both box methods take the
 * active window as parent, block in the box's own event loop until it closes, and then reactivate
 * that window if it is still visible.
 */
#include "WidgetServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

void QtMessageService::ShowMessage(const QString& text, const QString& title)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, active);
    box.exec();
    // Without a window manager nothing gives the keyboard back to the window the box came from.
    if (active && active->isVisible())
        active->activateWindow();
}

int QtMessageService::Ask(const QString& text, const QString& title, const QStringList& choices)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, active);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        // Escape or closing the box counts as pressing the first choice.
        box.setEscapeButton(buttons.first());
    }
    box.exec();
    if (active && active->isVisible())
        active->activateWindow();
    // indexOf gives -1 for a button outside the list, such as the OK Qt adds when there are no
    // choices; the result is then 0.
    return std::max(0, int(buttons.indexOf(box.clickedButton())));
}

std::optional<QString> QtFileDialogService::OpenFile(QWidget* parent, const QString& title,
                                                     const QStringList& filters)
{
    // Qt separates filters with two semicolons: "A (*.a)" and "B (*)" become "A (*.a);;B (*)".
    const QString picked =
        QFileDialog::getOpenFileName(parent, title, QString(), filters.join(QStringLiteral(";;")));
    if (picked.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(picked);
}
