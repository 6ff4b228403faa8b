#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QtMath>

// Window layouts are given in twips; the screen works in pixels, 15 twips to a pixel at 96 dots per inch.
namespace Twips {
inline constexpr int PerPixel = 15;
constexpr int ToPixels(int twips)
{
    return twips >= 0 ? (twips + PerPixel / 2) / PerPixel : -((-twips + PerPixel / 2) / PerPixel);
}
constexpr int FromPixels(int pixels)
{
    return pixels * PerPixel;
}
constexpr QPoint Point(int left, int top)
{
    return {ToPixels(left), ToPixels(top)};
}
constexpr QSize Size(int width, int height)
{
    return {ToPixels(width), ToPixels(height)};
}
constexpr QRect Rect(int left, int top, int width, int height)
{
    return {Point(left, top), Size(width, height)};
}
// A place of a layout at `scale` times its size, for a window shrunk to fit a small screen: the whole pixels
// that cover it.
inline QRect Scaled(const QRect& place, qreal scale)
{
    return QRectF(place.x() * scale, place.y() * scale, place.width() * scale, place.height() * scale)
        .toAlignedRect();
}
// The layouts were made for an 8-point font; a larger one cuts their labels off. The font at `scale` times
// that size goes with a layout Scaled alike.
inline constexpr int LayoutPointSize = 8;
inline QFont LayoutFont(QFont font, qreal scale = 1)
{
    font.setPointSizeF(LayoutPointSize * scale);
    return font;
}
} // namespace Twips
