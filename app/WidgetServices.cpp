#include "WidgetServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

void QtMessageService::ShowMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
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
