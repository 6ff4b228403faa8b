#include "PictureSurround.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace Lock {
namespace {
// How far into the picture each edge's colour is taken from: wide enough that a star or a tree at the very
// edge is averaged away instead of being drawn on as a streak.
constexpr int EdgeDepth = 96;

// One line of colours along an edge of `image`: for each row (a left or right edge) or column (a top or
// bottom edge), the average over the EdgeDepth pixels next to that edge.
QImage EdgeLine(const QImage& image, Qt::Edge edge)
{
    const bool vertical = edge == Qt::LeftEdge || edge == Qt::RightEdge;
    const int length = vertical ? image.height() : image.width();
    const int depth = std::min(EdgeDepth, vertical ? image.width() : image.height());
    QImage line(vertical ? QSize(1, length) : QSize(length, 1), QImage::Format_RGB32);
    for (int along = 0; along < length; ++along) {
        int red = 0, green = 0, blue = 0;
        for (int in = 0; in < depth; ++in) {
            const int x = vertical ? (edge == Qt::LeftEdge ? in : image.width() - 1 - in) : along;
            const int y = vertical ? along : (edge == Qt::TopEdge ? in : image.height() - 1 - in);
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
        line.setPixel(vertical ? 0 : along, vertical ? along : 0,
                      qRgb(red / depth, green / depth, blue / depth));
    }
    return line;
}
} // namespace

PictureSurround::PictureSurround(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PictureSurround::Follow(QLabel* picture)
{
    picture_ = picture;
    update();
}

void PictureSurround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap pixmap = picture_ ? picture_->pixmap() : QPixmap();
    if (pixmap.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // What of the picture shows: the label clips it, and it lies at the label's top-left corner.
    const qreal ratio = pixmap.devicePixelRatio();
    const QSize visible = pixmap.deviceIndependentSize().toSize().boundedTo(picture_->size());
    if (pixmap.cacheKey() != edgesOf_ || visible != edgesFor_) {
        const QImage image = pixmap.toImage().copy(QRect(QPoint(0, 0), (QSizeF(visible) * ratio).toSize()));
        for (const Qt::Edge edge : {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge})
            edges_[edge] = EdgeLine(image, edge);
        edgesOf_ = pixmap.cacheKey();
        edgesFor_ = visible;
    }
    const QRect shown(picture_->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0)), visible);
    const QRect all = rect();
    const int left = shown.left(), right = shown.left() + shown.width(), top = shown.top(),
              bottom = shown.top() + shown.height();
    const QImage& west = edges_[Qt::LeftEdge];
    const QImage& east = edges_[Qt::RightEdge];
    const QImage& north = edges_[Qt::TopEdge];
    const QImage& south = edges_[Qt::BottomEdge];
    // Each edge drawn on outwards; the corners take the colour where two edges meet.
    painter.drawImage(QRect(QPoint(all.left(), top), QPoint(left - 1, bottom - 1)), west);
    painter.drawImage(QRect(QPoint(right, top), QPoint(all.right(), bottom - 1)), east);
    painter.drawImage(QRect(QPoint(left, all.top()), QPoint(right - 1, top - 1)), north);
    painter.drawImage(QRect(QPoint(left, bottom), QPoint(right - 1, all.bottom())), south);
    const auto corner = [&](const QImage& line, bool first) {
        return QColor(line.pixel(first ? 0 : line.width() - 1, first ? 0 : line.height() - 1));
    };
    painter.fillRect(QRect(QPoint(all.left(), all.top()), QPoint(left - 1, top - 1)), corner(west, true));
    painter.fillRect(QRect(QPoint(right, all.top()), QPoint(all.right(), top - 1)), corner(east, true));
    painter.fillRect(QRect(QPoint(all.left(), bottom), QPoint(left - 1, all.bottom())), corner(west, false));
    painter.fillRect(QRect(QPoint(right, bottom), QPoint(all.right(), all.bottom())), corner(east, false));
}
} // namespace Lock
