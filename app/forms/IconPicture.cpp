#include "IconPicture.h"

#include "ProgramIconNames.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {
// A desktop entry's picture is an icon: anything larger is not one, and reading it would only cost time.
constexpr qint64 MaxPictureBytes = 1024 * 1024;
// Sides beyond this would take long to decode for a 16-pixel icon, from a file that may be small.
constexpr int MaxPictureSide = 1024;

QImage ReadImage(const QByteArray& data, const QByteArray& format, int index, int side)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    const QSize natural = reader.size();
    if (side > 0) {
        reader.setScaledSize(natural.isValid() ? natural.scaled(side, side, Qt::KeepAspectRatio)
                                               : QSize(side, side));
    } else if (natural.isValid() && (natural.width() > MaxPictureSide || natural.height() > MaxPictureSide)) {
        return {};
    }
    return reader.read();
}
} // namespace

QIcon IconPictureFile(const QString& path)
{
    if (!ProgramIconNames::HasPictureSuffix(path))
        return {};
    const QByteArray data = ReadSmallRegularFile(path, MaxPictureBytes);
    if (data.isEmpty())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QByteArray format = suffix == "jpg"_L1 ? QByteArray("jpeg") : suffix.toLatin1();
    QIcon icon;
    if (suffix == "svg"_L1 || suffix == "svgz"_L1) {
        // Drawn at the sizes a button asks for; the drawing's own size means little.
        for (const int side : {16, 32, 64}) {
            const QImage image = ReadImage(data, format, 0, side);
            if (image.isNull())
                return {};
            icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    }
    // An .ico holds one image a size.
    const int images = suffix == "ico"_L1 ? 16 : 1;
    for (int index = 0; index < images; ++index) {
        const QImage image = ReadImage(data, format, index, 0);
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
