#pragma once

#include <QAbstractButton>

// A push button that shows its picture above its caption, the caption wrapped over as many lines as it needs.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QIcon& picture, const QString& caption, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CaptionRect() const;
};
