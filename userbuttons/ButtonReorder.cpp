/*
 * Event filters on the window and on the watched buttons drive one state machine. A left press
 * leads from Idle to Pressed, enough movement to Dragging, and the release back to Idle, where a
 * drop on another button's place calls moved_. Cancelled bridges the time between giving up a drag
 * and the release that still has to be swallowed. source_ names the button whose events count from
 * the press on, and it outlives the drag itself while the state is Cancelled.
 */
#include "ButtonReorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int TargetFrameWidth = 2;
} // namespace

ButtonReorder::ButtonReorder(QWidget* window, std::function<int(QPoint)> placeAt,
                             std::function<void(int, int)> moved)
    : QObject(window), window_(window), placeAt_(std::move(placeAt)), moved_(std::move(moved))
{
    picture_ = new QLabel(window);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->hide();
    target_ = new QFrame(window);
    target_->setFrameStyle(QFrame::Box | QFrame::Plain);
    target_->setLineWidth(TargetFrameWidth);
    QPalette palette = target_->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    target_->setPalette(palette);
    target_->setAttribute(Qt::WA_TransparentForMouseEvents);
    target_->hide();
    window->installEventFilter(this);
}

void ButtonReorder::Watch(QAbstractButton* button, int place)
{
    // Watching a button again just replaces its place: the hash overwrites the value, and Qt does
    // not install the same filter twice.
    places_.insert(button, place);
    button->installEventFilter(this);
}

bool ButtonReorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        // Another window or a popup took the pointer or the keyboard: the drag is given up.
        if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)
            Cancel();
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !places_.contains(watched))
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && state_ == State::Idle) {
            state_ = State::Pressed;
            source_ = button;
            grabOffset_ = mouse->position().toPoint();
            // Kept in window coordinates, like every later position, so that the distance moved
            // and placeAt_ work in one system.
            pressedAt_ = button->mapTo(window_, grabOffset_);
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (button != source_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint at = button->mapTo(window_, mouse->position().toPoint());
        if (state_ == State::Pressed &&
            (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
            Begin(button);
        if (state_ == State::Dragging)
            Track(at);
        // Small movements before the drag starts still reach the button. Once dragging or
        // cancelled they are swallowed, or the button would draw itself pressed again whenever the
        // pointer is over it.
        return state_ != State::Pressed;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (button != source_ || mouse->button() != Qt::LeftButton)
            return false;
        const State was = state_;
        const QPoint at = button->mapTo(window_, mouse->position().toPoint());
        // Clear() resets state_ and needs source_ to restore the cursor, so the state is read
        // before it and source_ is dropped after it.
        Clear();
        source_ = nullptr;
        if (was == State::Pressed)
            return false; // a click
        // The release is the drag's, not the button's: Qt would click when it ends on the button.
        if (was == State::Dragging) {
            const int from = places_.value(button, -1);
            const int to = placeAt_(at);
            if (from >= 0 && to >= 0 && to != from)
                moved_(from, to);
        }
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (button != source_ || (state_ != State::Dragging && state_ != State::Cancelled))
            return false;
        // While it is dragged, the button takes no keys: Space would click it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            Cancel();
        return true;
    case QEvent::FocusOut:
        if (button == source_)
            Cancel();
        return false;
    default:
        return false;
    }
}

void ButtonReorder::Begin(QAbstractButton* button)
{
    state_ = State::Dragging;
    // The button will not see its release, so it is raised here, and before the grab so that the
    // picture shows it unpressed.
    button->setDown(false);
    picture_->setPixmap(button->grab());
    picture_->resize(button->size());
    picture_->raise();
    picture_->show();
    button->setCursor(Qt::ClosedHandCursor);
}

void ButtonReorder::Track(QPoint windowPoint)
{
    // Keeps the grabbed spot under the pointer: at (100, 60) with an offset of (10, 5), the
    // picture's corner goes to (90, 55).
    picture_->move(windowPoint - grabOffset_);
    const int place = placeAt_(windowPoint);
    QWidget* over = nullptr;
    for (auto it = places_.cbegin(); it != places_.cend(); ++it) {
        // Over its own place the dragged button gets no frame, matching the release, which moves
        // nothing there.
        if (it.value() == place && it.key() != source_)
            over = static_cast<QWidget*>(it.key());
    }
    if (!over) {
        target_->hide();
        return;
    }
    // One pixel more than the line width leaves a gap around the button: 80 by 24 at (10, 10) is
    // framed by 86 by 30 at (7, 7).
    const int grow = TargetFrameWidth + 1;
    target_->setGeometry(over->geometry().adjusted(-grow, -grow, grow, grow));
    target_->raise();
    target_->show();
    // Raising the frame put it above the picture, which has to stay on top.
    picture_->raise();
}

void ButtonReorder::Cancel()
{
    if (state_ == State::Dragging || state_ == State::Pressed) {
        const bool dragging = state_ == State::Dragging;
        Clear();
        // The button stays pressed until its release, which then must not click.
        if (dragging)
            state_ = State::Cancelled;
        else
            source_ = nullptr;
    }
}

void ButtonReorder::Clear()
{
    state_ = State::Idle;
    picture_->hide();
    picture_->clear();
    target_->hide();
    if (source_)
        source_->unsetCursor();
}
