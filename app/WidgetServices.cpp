#include "WidgetServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

void QtMessageService::ShowMessage(const QString& text, const QString& title)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, active);
    box.exec();
    // Without a window manager nothing gives the keyboard back to the window the box came from.
    if (active && active->isVisible())
        active->activateWindow();
}

std::optional<QString> QtFileDialogService::OpenFile(QWidget* parent, const QString& title,
                                                     const QStringList& filters)
{
    const QString picked =
        QFileDialog::getOpenFileName(parent, title, QString(), filters.join(QStringLiteral(";;")));
    if (picked.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(picked);
}
