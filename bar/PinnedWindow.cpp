#include "PinnedWindow.h"

#include <QEvent>
#include <QWidget>

PinnedWindow::PinnedWindow(QWidget* window, const QRect& outer)
    : QObject(window), window_(window), outer_(outer)
{
    window_->installEventFilter(this);
}

void PinnedWindow::Apply()
{
    if (window_->isMinimized())
        return;
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize size = outer_.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    if (window_->size() != size || window_->minimumSize() != size || window_->maximumSize() != size)
        window_->setFixedSize(size);

    const QPoint at = window_->pos();
    if (at == outer_.topLeft()) {
        correctedFrom_.reset();
        managerPlace_.reset();
        return;
    }
    if (at == managerPlace_)
        return;
    if (at == correctedFrom_) {
        // Asked once from here and put back here: this is where the window manager wants it.
        managerPlace_ = at;
        return;
    }
    correctedFrom_ = at;
    window_->move(outer_.topLeft());
}

bool PinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Apply();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
