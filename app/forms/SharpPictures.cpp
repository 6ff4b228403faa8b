#include "SharpPictures.h"

#include "AppSingleton.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>

namespace {
constexpr qreal DoubleSize = 2;

// One icon a picture for the whole run. An icon keeps the images it drew in Qt's pixmap cache under its own
// key, so an icon made anew for every window would fill that cache with copies until its limit.
class IconCache : public QObject {
public:
    // No icon outlives the application.
    static QHash<QString, QIcon>& Icons() { return AppSingleton<IconCache>().icons_; }

private:
    friend IconCache& AppSingleton<IconCache>();
    IconCache() = default;
    QHash<QString, QIcon> icons_;
};

QIcon MadeSharpIcon(const QString& path)
{
    QIcon icon(path);
    const QString doubled = DoubleSizePath(path);
    // Sizes the icon holds twice are harmless: the first added, the 1x drawing, is the one picked.
    if (QFile::exists(doubled))
        icon.addFile(doubled);
    return icon;
}

// Read past Qt's pixmap cache: a large picture (the lock's) is freed with its window, not kept for the day.
QPixmap Uncached(const QString& path)
{
    return QPixmap::fromImage(QImage(path));
}
} // namespace

QString DoubleSizePath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= path.lastIndexOf(QLatin1Char('/')))
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QIcon SharpIcon(const QString& path)
{
    if (!QCoreApplication::instance())
        return MadeSharpIcon(path);
    QHash<QString, QIcon>& icons = IconCache::Icons();
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, MadeSharpIcon(path));
    return *found;
}

QPixmap SharpPixmap(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1) {
        QPixmap sharp = Uncached(DoubleSizePath(path));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(DoubleSize);
            return sharp;
        }
    }
    return Uncached(path);
}
