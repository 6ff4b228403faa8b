#pragma once

#include <QAbstractButton>

namespace Lock {
// A push button that shows its picture above its caption, the caption wrapped over as many lines as it needs.
// It shows where the keyboard is, and Space or Enter presses it as a click does.
class GraphicalButton : public QAbstractButton {
    Q_OBJECT
public:
    GraphicalButton(const QIcon& picture, const QString& caption, QWidget* parent);

    QSize sizeHint() const override;
    // The font the caption is drawn in: the button's own, made smaller where a caption (a translation longer
    // than the English one) would not fit the button's fixed size otherwise, with room left for the picture.
    QFont CaptionFont() const;
    // The room for the caption: the button less its margin.
    QRect CaptionRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect CaptionRect() const;
};
} // namespace Lock
