#include "WidgetServices.h"

#include "MessageLines.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStyle>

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

// About as many characters to a line as are read easily.
constexpr int LineCharacters = 60;
// QMessageBox wraps a text itself once the box would grow wider than half the screen or 500 pixels; the lines
// are made to fit inside that, beside the icon.
constexpr int BoxSoftWidth = 500;

QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Critical:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The window a box belongs to: the active one, else the program's first shown window (the bar), so that no
// box is left for the window manager to put where it likes.
QWidget* OwnerWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->isMinimized() &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog ||
             window->windowType() == Qt::Tool))
            return window;
    }
    return nullptr;
}

// A box over the centre of its owner, kept inside the work area of the owner's screen, its text broken into
// lines between words.
class OwnedBox : public QMessageBox {
public:
    OwnedBox(MessageKind kind, const QString& title, const QString& text, QWidget* owner)
        : QMessageBox(IconOf(kind), title, QString(), QMessageBox::NoButton, owner)
    {
        const QScreen* onScreen = owner ? owner->screen() : screen();
        const int screenHalf = onScreen ? onScreen->availableGeometry().width() / 2 : BoxSoftWidth;
        const int iconRoom = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) +
                             4 * style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
        const QFontMetrics metrics(font());
        const int width = std::min(LineCharacters * metrics.averageCharWidth(),
                                   std::min(BoxSoftWidth, screenHalf) - iconRoom);
        setText(MessageLines::Broken(text, metrics, width));
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner || event->spontaneous())
            return;
        const QScreen* onScreen = owner->screen();
        if (!onScreen)
            return;
        // Before its first showing the box's frame is unknown, and a move places its client area; the owner's
        // frame is the best guess.
        const bool framed = frameGeometry().size() != size();
        const QWidget* measured = framed ? static_cast<const QWidget*>(this) : owner;
        const QSize frame = measured->frameGeometry().size() - measured->size();
        const QPoint client =
            framed ? QPoint() : owner->geometry().topLeft() - owner->frameGeometry().topLeft();
        const QRect room = onScreen->availableGeometry();
        QRect place(QPoint(), size() + frame);
        place.moveCenter(owner->frameGeometry().center());
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height())));
        move(place.topLeft() + client);
    }
};
} // namespace

QtMessageService::QtMessageService() : menus_(CloseMenus) {}

void QtMessageService::ShowMessage(const QString& text, const QString& title)
{
    ShowMessageOfKind(MessageKind::Information, text, title);
}

void QtMessageService::ShowMessageOfKind(MessageKind kind, const QString& text, const QString& title)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    OwnedBox box(kind, title, text, OwnerWindow());
    box.setStandardButtons(QMessageBox::Ok);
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
        ::ShowMessage(kind, text, title);
        return;
    }
    // Without a window manager nothing gives the keyboard back to the window the box came from.
    if (active && active->isVisible())
        active->activateWindow();
}

int QtMessageService::Ask(const QString& text, const QString& title, const QStringList& choices)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    OwnedBox box(MessageKind::Question, title, text, OwnerWindow());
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
