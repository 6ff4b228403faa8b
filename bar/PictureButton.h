#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A borderless picture that acts on a click, as the bar's program buttons do. Transparent parts of the
// picture show the bar behind it. It is a button to the keyboard and to assistive technology: Tab reaches it,
// Space or Enter presses it, and a screen reader hears its name (its tooltip) and can press it.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Shows the picture at `path`; an icon file gives its image of `iconSize`. With `fitToPicture` the box
    // takes the picture's size, otherwise it keeps its own and cuts the picture at its edges. False when the
    // picture cannot be read: the box then keeps its size and stays empty. A `scale` below 1 shows the
    // picture that much smaller, for a bar shrunk to fit its screen.
    bool SetPicture(const QString& path, bool fitToPicture, QSize iconSize = QSize(32, 32),
                    double scale = 1.0);
    QPixmap pixmap() const { return picture_; }

    // The tooltip also names the button for assistive technology.
    void SetToolTip(const QString& tip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap picture_;
};
