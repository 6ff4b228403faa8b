#include "PinnedWindow.h"

#include "X11WindowHints.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// How long a window manager is given to frame a newly shown window, and how often it is looked for.
constexpr int FrameSettleMs = 300;
constexpr int FrameChecks = 5;
} // namespace

PinnedWindow::PinnedWindow(QWidget* window, const QRect& outer)
    : QObject(window), window_(window), outer_(outer)
{
    window_->installEventFilter(this);
    // Asked for explicitly, the place goes into the window's size hints, which window managers that place
    // new windows themselves (weston's) honour. Weston's takes a request for (0, 0) for none at all, so until
    // the window is on screen the bar asks for a pixel below its place; Apply corrects that once it is shown.
    const QPoint asked = outer_.topLeft().isNull() ? QPoint(0, 1) : outer_.topLeft();
    window_->move(asked);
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
    // Until the window manager has put the window on screen, a move would reach it as a new request before
    // the map, and weston's then places the window itself.
    if (!window_->windowHandle() || !window_->windowHandle()->isExposed())
        return;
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

QMargins PinnedWindow::ReportedFrame() const
{
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QMargins PinnedWindow::Frame() const
{
    const QMargins reported = ReportedFrame();
    if (!reported.isNull() || !window_->isVisible())
        return reported;
    const auto tree = FrameFromWindowTree(window_);
    return tree ? tree->margins : reported;
}

void PinnedWindow::CheckFrameInTree(int triesLeft)
{
    if (!window_->isVisible() || window_->isMinimized())
        return;
    // Placed in any case: without a window manager nothing else tells the window it is on screen.
    Apply();
    if (!FrameFromWindowTree(window_) && triesLeft > 0) {
        // Not framed yet, or never: a window manager without frames, or none.
        QTimer::singleShot(FrameSettleMs, this, [this, triesLeft] { CheckFrameInTree(triesLeft - 1); });
    }
}

bool PinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            // A window manager that frames the window without telling it is seen only in the window tree.
            QTimer::singleShot(FrameSettleMs, this, [this] { CheckFrameInTree(FrameChecks); });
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
