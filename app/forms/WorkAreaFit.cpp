#include "WorkAreaFit.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
// How long after a show the window manager's moves and frame count as part of placing the window, and how
// often the frame is looked at meanwhile: a window manager can frame a window without moving its client,
// which Qt tells no one.
constexpr int SettlingMs = 1500;
constexpr int SettlingCheckMs = 100;
} // namespace

void WorkAreaFit::Keep(QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    new WorkAreaFit(window);
}

WorkAreaFit::WorkAreaFit(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
    settleChecks_.setInterval(SettlingCheckMs);
    connect(&settleChecks_, &QTimer::timeout, this, [this] {
        Fit();
        if (settlingFor_.hasExpired(SettlingMs)) {
            settleChecks_.stop();
            settling_ = false;
        }
    });
}

QRect WorkAreaFit::Fitted(const QRect& client, const QMargins& frame, const QRect& area)
{
    QRect outer = client.marginsAdded(frame);
    outer.setWidth(std::min(outer.width(), area.width()));
    outer.setHeight(std::min(outer.height(), area.height()));
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer.marginsRemoved(frame);
}

bool WorkAreaFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Show) {
            settling_ = true;
            settlingFor_.start();
            settleChecks_.start();
            Fit();
        } else if (settling_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            Fit();
        }
    }
    return QObject::eventFilter(watched, event);
}

void WorkAreaFit::Fit()
{
    if (window_->isMaximized() || window_->isFullScreen() || !window_->screen())
        return;
    const QRect client = window_->geometry();
    // Before the window manager has framed the window, its frame is taken as none; the check runs again
    // once the frame is known.
    const QMargins frame(client.left() - window_->frameGeometry().left(),
                         client.top() - window_->frameGeometry().top(),
                         window_->frameGeometry().right() - client.right(),
                         window_->frameGeometry().bottom() - client.bottom());
    const QRect fitted = Fitted(client, frame, window_->screen()->availableGeometry());
    if (fitted != client)
        window_->setGeometry(fitted);
}
