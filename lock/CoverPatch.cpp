/*
 * Shows part of the lock's cover in a separate unmanaged window: Cover places and raises it, and
 * paintEvent renders the matching piece of the cover.
 */
#include "CoverPatch.h"

#include <QPainter>

namespace Lock {
CoverPatch::CoverPatch(QWidget* cover)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      cover_(cover)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(cover->palette());
}

void CoverPatch::Cover(const QRect& place)
{
    if (geometry() != place) {
        setGeometry(place);
        update();
    }
    if (!isVisible())
        show();
    raise();
}

void CoverPatch::paintEvent(QPaintEvent*)
{
    if (!cover_)
        return;
    QPainter painter(this);
    // For a patch at (0, 1040) over a cover at (100, 0), the region starts at (-100, 1040).
    cover_->render(&painter, QPoint(),
                   QRegion(QRect(geometry().topLeft() - cover_->geometry().topLeft(), size())));
}
} // namespace Lock
