#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame goes: centred over its owner's frame (over the screen when there is no owner), then
// moved to lie wholly on the screen's available area, its top-left corner first when it is larger than that.
QPoint CentredOnScreen(const QRect& ownerFrame, const QSize& frameSize, const QRect& available);
