#include "PictureButton.h"

#include "SharpPictures.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    // Tab reaches it like any button, a click does not leave a focus frame behind.
    setFocusPolicy(Qt::TabFocus);
}

bool PictureButton::SetPicture(const QString& path, bool fitToPicture, QSize iconSize, double scale)
{
    QPixmap picture;
    if (path.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) {
        // An icon file holds several sizes; QIcon picks the one asked for instead of whichever comes first.
        const QIcon icon = SharpIcon(path);
        if (!icon.isNull())
            picture = icon.pixmap(iconSize, devicePixelRatioF());
    } else {
        picture = SharpPixmap(path, devicePixelRatioF());
    }
    if (picture.isNull())
        return false;
    if (scale < 1.0) {
        const qreal ratio = picture.devicePixelRatio();
        picture = picture.scaled((QSizeF(picture.size()) * scale).toSize(), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    picture_ = picture;
    if (fitToPicture)
        resize(picture.size() / picture.devicePixelRatio());
    update();
    return true;
}

void PictureButton::SetToolTip(const QString& tip)
{
    setToolTip(tip);
    setAccessibleName(tip);
}

QSize PictureButton::sizeHint() const
{
    return picture_.isNull() ? QSize() : picture_.size() / picture_.devicePixelRatio();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // Drawn from the top-left corner at its own size; a box smaller than the picture cuts it.
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Space is a button's own key; Enter presses it too, as the picture is the only thing it shows.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
