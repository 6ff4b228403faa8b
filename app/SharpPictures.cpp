#include "SharpPictures.h"

#include <QFile>

namespace {
constexpr qreal DoubleSize = 2;
}

QString DoubleSizePath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= path.lastIndexOf(QLatin1Char('/')))
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QIcon SharpIcon(const QString& path)
{
    QIcon icon(path);
    const QString doubled = DoubleSizePath(path);
    // Sizes the icon holds twice are harmless: the first added, the 1x drawing, is the one picked.
    if (QFile::exists(doubled))
        icon.addFile(doubled);
    return icon;
}

QPixmap SharpPixmap(const QString& path, qreal devicePixelRatio)
{
    QPixmap sharp;
    if (devicePixelRatio > 1 && sharp.load(DoubleSizePath(path))) {
        sharp.setDevicePixelRatio(DoubleSize);
        return sharp;
    }
    return QPixmap(path);
}
