#include "PictureButton.h"

#include "SharpPictures.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

PictureButton::PictureButton(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
}

bool PictureButton::SetPicture(const QString& path, bool fitToPicture, QSize iconSize)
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
    setPixmap(picture);
    if (fitToPicture)
        resize(picture.size() / picture.devicePixelRatio());
    return true;
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a press and a release of the left button on the picture, as with any button.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
