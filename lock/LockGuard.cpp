#include "LockGuard.h"

#include "CoverPatch.h"
#include "CoverStacking.h"
#include "Form.h"
#include "InputGrab.h"
#include "MessageService.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace Lock {
namespace {
// Often enough that nothing another program raises stays in front for long; a handful of small X requests.
constexpr int EnforceIntervalMs = 200;
} // namespace

LockGuard::LockGuard(QWidget* cover, std::function<bool(const Form*)> keepsInput) : cover_(cover)
{
    for (int i = 0; i < Forms::Count(); ++i) {
        const Form* form = Forms::At(i);
        QWidget* window = form ? form->Window() : nullptr;
        if (!window || window == cover || keepsInput(form) || !window->isEnabled())
            continue;
        window->setEnabled(false);
        // Ahead of the form's own filter, so a close request (the window manager, another program) is
        // refused.
        window->installEventFilter(this);
        disabled_.append(window);
    }
    cover->installEventFilter(this);
    qApp->installEventFilter(this);
    MessageHold::Begin();
    keeper_.setInterval(EnforceIntervalMs);
    connect(&keeper_, &QTimer::timeout, this, [this] { Enforce(); });
    keeper_.start();
}

LockGuard::~LockGuard()
{
    keeper_.stop();
    qApp->removeEventFilter(this);
    CurrentInputGrab().Release();
    PrepareInputSoon(PrepareAfterUnlockMs);
    for (const QPointer<QWidget>& window : std::as_const(disabled_)) {
        if (window) {
            window->removeEventFilter(this);
            window->setEnabled(true);
        }
    }
    MessageHold::End();
}

void LockGuard::Enforce()
{
    enforceQueued_ = false;
    if (!cover_ || !cover_->isVisible())
        return;
    InputGrab& grab = CurrentInputGrab();
    grab.Take(cover_);
    // A window of the bar may have been given the keyboard when a dialog went; with no window active while a
    // dialog shows, that dialog is on its way to it.
    const QWidget* active = QApplication::activeWindow();
    const QList<QWidget*> inFront = WindowsInFront();
    QList<QWidget*> patches;
    for (const auto& patch : patches_)
        patches.append(patch.get());
    LayPatches(KeepCoverInFront(cover_, inFront, patches, grab.CoverBelow()));
    if (active ? !active->isEnabled() : inFront.isEmpty())
        cover_->activateWindow();
}

QList<QWidget*> LockGuard::WindowsInFront() const
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != cover_ && window->isVisible() && window->isEnabled() &&
            !qobject_cast<CoverPatch*>(window))
            windows.append(window);
    }
    return windows;
}

void LockGuard::LayPatches(const QList<QRect>& devicePlaces)
{
    // The window system counts device pixels; the patches are placed in Qt's logical ones.
    const qreal ratio = cover_->devicePixelRatioF();
    QList<QRect> places;
    for (const QRect& place : devicePlaces)
        places.append(
            QRectF(place.x() / ratio, place.y() / ratio, place.width() / ratio, place.height() / ratio)
                .toAlignedRect());
    while (patches_.size() < size_t(places.size()))
        patches_.push_back(std::make_unique<CoverPatch>(cover_));
    for (size_t i = 0; i < patches_.size(); ++i) {
        if (i < size_t(places.size()))
            patches_[i]->Cover(places[int(i)]);
        else
            patches_[i]->hide();
    }
}

void LockGuard::EnforceSoon()
{
    if (enforceQueued_)
        return;
    enforceQueued_ = true;
    QTimer::singleShot(0, this, [this] { Enforce(); });
}

bool LockGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        if (watched != cover_ && disabled_.contains(qobject_cast<QWidget*>(watched))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        // Nothing activates a window the window manager does not manage; a click on the lock gives it the
        // keys.
        if (watched == cover_ && !cover_->isActiveWindow())
            cover_->activateWindow();
        break;
    case QEvent::Hide:
        // A popup (a menu, a combo box's list) gives the grab back as it closes; take it again before
        // anything else runs, or a key pressed meanwhile reaches the window manager.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
            Enforce();
            break;
        }
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            EnforceSoon();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
} // namespace Lock
