#pragma once

#include <QLabel>

// A borderless picture that acts on a click, as the bar's program buttons do. Transparent parts of the
// picture show the bar behind it.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Shows the picture at `path`; an icon file gives its image of `iconSize`. With `fitToPicture` the box
    // takes the picture's size, otherwise it keeps its own and cuts the picture at its edges. False when the
    // picture cannot be read: the box then keeps its size and stays empty.
    bool SetPicture(const QString& path, bool fitToPicture, QSize iconSize = QSize(32, 32));

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
