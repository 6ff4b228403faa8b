#include "PinnedWindow.h"

#include "X11WindowHints.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// How long a window manager is given to frame a newly shown window.
constexpr int FrameSettleMs = 300;
} // namespace

PinnedWindow::PinnedWindow(QWidget* window, const QRect& outer)
    : QObject(window), window_(window), outer_(outer)
{
    window_->installEventFilter(this);
    // Asked for explicitly, the place goes into the window's size hints, which window managers that place
    // new windows themselves (weston's) honour.
    window_->move(outer_.topLeft());
}

void PinnedWindow::Apply()
{
    if (window_->isMinimized()) {
        GiveStripBack();
        return;
    }
    const QMargins margins = Frame();
    const QSize size =
        outer_.size().shrunkBy(margins).expandedTo(window_->minimumSizeHint()).expandedTo(QSize(1, 1));
    if (window_->size() != size || window_->minimumSize() != size || window_->maximumSize() != size)
        window_->setFixedSize(size);

    if (window_->isVisible())
        ReserveStrip();
    const QPoint at = window_->pos();
    if (at == outer_.topLeft()) {
        correctedFrom_.reset();
        managerPlace_.reset();
        return;
    }
    if (at == managerPlace_)
        return;
    if (at == correctedFrom_) {
        if (!shownAgain_) {
            correctedFrom_.reset();
            QMetaObject::invokeMethod(
                this, [this] { ShowAgainInPlace(); }, Qt::QueuedConnection);
            return;
        }
        // Asked again from here and put back here: this is where the window manager wants it.
        managerPlace_ = at;
        return;
    }
    correctedFrom_ = at;
    window_->move(outer_.topLeft());
}

QMargins PinnedWindow::Frame() const
{
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    const QMargins reported(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!reported.isNull() || !window_->isVisible())
        return reported;
    const auto tree = FrameFromWindowTree(window_);
    return tree ? tree->margins : reported;
}

void PinnedWindow::CheckPlaceInTree()
{
    const auto tree = FrameFromWindowTree(window_);
    if (!tree || !window_->isVisible() || window_->isMinimized())
        return;
    Apply();
    if (tree->outer.topLeft() != outer_.topLeft())
        ShowAgainInPlace();
}

void PinnedWindow::ShowAgainInPlace()
{
    // Some window managers (weston's) place a new window themselves unless it asks, when first shown, for a
    // place other than the screen's corner, and never move it afterwards. Shown once more, the window asks
    // for its client's place inside the frame, which is off the corner by the frame.
    if (shownAgain_ || !window_->isVisible())
        return;
    shownAgain_ = true;
    const QMargins frame = Frame();
    const QPoint reportedOffset = window_->geometry().topLeft() - window_->frameGeometry().topLeft();
    window_->hide();
    window_->move(outer_.topLeft() + QPoint(frame.left(), frame.top()) - reportedOffset);
    window_->show();
}

bool PinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            // A window manager that reparents without telling the window where it put it is seen only in the
            // window tree, once it has framed the window.
            QTimer::singleShot(FrameSettleMs, this, [this] { CheckPlaceInTree(); });
            Apply();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Apply();
            break;
        case QEvent::Hide:
            GiveStripBack();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PinnedWindow::ReserveStrip()
{
    // Up to the window's right edge, so the strip covers it wherever the window manager has put it.
    const QRect frame = window_->frameGeometry();
    const QRect strip(0, frame.top(), frame.right() + 1, frame.height());
    if (reserved_ == strip)
        return;
    ReserveLeftStrip(window_, strip.width(), strip.top(), strip.bottom());
    reserved_ = strip;
}

void PinnedWindow::GiveStripBack()
{
    if (!reserved_)
        return;
    ReleaseStrip(window_);
    reserved_.reset();
}
