#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <map>

class QLabel;

namespace Lock {
// Behind the lock's picture, over the rest of the screens: each edge of the picture drawn on outwards, so
// that a screen larger than the picture shows its sky and its ground carried on rather than a flat grey.
class PictureSurround : public QWidget {
public:
    explicit PictureSurround(QWidget* parent);
    // The label whose picture is carried on; its place is read at each paint.
    void Follow(QLabel* picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QLabel> picture_;
    // The averaged colours along each edge, made again when the picture or its visible part changes.
    std::map<Qt::Edge, QImage> edges_;
    qint64 edgesOf_ = 0;
    QSize edgesFor_;
};
} // namespace Lock
