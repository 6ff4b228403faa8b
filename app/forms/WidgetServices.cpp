#include "WidgetServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace {
// A menu's own loop would keep the lock's buttons from answering.
void CloseMenus()
{
    // Bounded: a popup that refuses to close is not asked for ever.
    constexpr int MostNested = 16;
    for (int i = 0; i < MostNested; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}
} // namespace

QtMessageService::QtMessageService() : menus_(CloseMenus) {}

void QtMessageService::ShowMessage(const QString& text, const QString& title)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, active);
    // The user can copy what a message names, such as the programs to install.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    bool closedByLock = false;
    {
        const MessageHold::Closable closable([&] {
            closedByLock = true;
            box.done(QMessageBox::Ok);
        });
        box.exec();
    }
    // Not read yet: held again, it comes back after the unlock.
    if (closedByLock) {
        ::ShowMessage(text, title);
        return;
    }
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
        box.setEscapeButton(buttons.first());
    }
    {
        // Closed by the lock, as by the user: the first choice, the one that loses nothing.
        const MessageHold::Closable closable([&box] { box.done(0); });
        box.exec();
    }
    if (active && active->isVisible())
        active->activateWindow();
    return std::max(0, int(buttons.indexOf(box.clickedButton())));
}

namespace {
// Under the programs filter, shows folders, executable files and desktop entries only.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetActive(bool active)
    {
        active_ = active;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!active_ || !files)
            return true;
        const QFileInfo file = files->fileInfo(files->index(row, 0, parent));
        return file.isDir() || file.isExecutable() || file.suffix() == QLatin1String("desktop");
    }

private:
    bool active_ = false;
};
} // namespace

std::optional<QString> QtFileDialogService::OpenFile(QWidget* parent, const QString& title,
                                                     const QStringList& filters, const QString& startFolder)
{
    QFileDialog dialog(parent, title, startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Callers pass the programs filter in English, as they name it; the user reads it in their language.
    const QString programsShown =
        QCoreApplication::translate("FileDialogService", ProgramsFilter.toUtf8().constData());
    QStringList shown;
    for (const QString& filter : filters)
        shown << (filter == ProgramsFilter ? programsShown : filter);
    dialog.setNameFilters(shown);
    if (filters.contains(ProgramsFilter)) {
        // A filter of our own needs Qt's own dialog: the platform's would not ask it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* programs = new ProgramsOnly(&dialog);
        dialog.setProxyModel(programs);
        const auto follow = [programs, programsShown](const QString& filter) {
            programs->SetActive(filter == programsShown);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, programs, follow);
        follow(dialog.selectedNameFilter());
    }
    // Closed by the lock as if cancelled.
    const MessageHold::Closable closable([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}
