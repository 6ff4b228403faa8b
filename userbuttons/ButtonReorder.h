#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QFrame;
class QLabel;
class QWidget;

// Lets the user drag a button of a window onto another button's place. While it is dragged, a picture of the
// button follows the pointer and the place it would go to is framed; a drop there hands both places on. A
// drop elsewhere, Escape, or the window losing the pointer changes nothing. A drag never counts as a click.
class ButtonReorder : public QObject {
    Q_OBJECT
public:
    // `placeAt` names the place a point of the window lies on, or -1 for none; `moved` takes the dragged
    // button's place and the place it was dropped on.
    ButtonReorder(QWidget* window, std::function<int(QPoint)> placeAt, std::function<void(int, int)> moved);

    // Lets `button`, which stands on place `place`, be dragged.
    void Watch(QAbstractButton* button, int place);
    bool IsDragging() const { return state_ == State::Dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Idle, Pressed, Dragging, Cancelled };

    void Begin(QAbstractButton* button);
    void Track(QPoint windowPoint);
    void Cancel();
    void Clear();

    QWidget* window_;
    std::function<int(QPoint)> placeAt_;
    std::function<void(int, int)> moved_;
    QHash<QObject*, int> places_;

    State state_ = State::Idle;
    QPointer<QAbstractButton> source_;
    QPoint pressedAt_;  // on the window
    QPoint grabOffset_; // from the button's corner to where it was taken
    QLabel* picture_ = nullptr;
    QFrame* target_ = nullptr;
};
