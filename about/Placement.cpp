/*
 * Centres a frame over its owner or the available area, working on each axis separately, then
 * clamps both starts into that area.
 */
#include "Placement.h"

#include <algorithm>

namespace {
int Clamp(int start, int length, int areaStart, int areaLength)
{
    // The outer max wins for an oversized frame: length 1200 in an area from 0 to 1000 gives at
    // most -200, then 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}
} // namespace

QPoint CentredOnScreen(const QRect& ownerFrame, const QSize& frameSize, const QRect& available)
{
    const QRect over = ownerFrame.isValid() ? ownerFrame : available;
    const int left = over.x() + (over.width() - frameSize.width()) / 2;
    const int top = over.y() + (over.height() - frameSize.height()) / 2;
    return {Clamp(left, frameSize.width(), available.x(), available.width()),
            Clamp(top, frameSize.height(), available.y(), available.height())};
}
