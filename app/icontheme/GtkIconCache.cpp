#include "GtkIconCache.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

bool GtkIconCache::Open(const QString& folder, const QStringList& subfolders)
{
    file_.setFileName(folder + QStringLiteral("/icon-theme.cache"));
    const qint64 written = Changed(file_.fileName());
    if (written < 0 || Changed(folder) > written)
        return false;
    for (const QString& subfolder : subfolders)
        if (Changed(folder + u'/' + subfolder) > written)
            return false;
    if (!file_.open(QIODevice::ReadOnly))
        return false;
    size_ = file_.size();
    data_ = file_.map(0, size_);
    // Version 1.0: major and minor number, the hash table's offset, the folder list's.
    return data_ && size_ >= 12 && Read16(0) == 1 && Read16(2) == 0;
}

bool GtkIconCache::Has(const QByteArray& name) const
{
    const quint32 hashTable = Read32(4);
    const quint32 buckets = Read32(hashTable);
    if (buckets == 0 || buckets == None || name.isEmpty())
        return false;
    // GTK's hash of the name, over signed chars.
    quint32 hash = quint32(qint32(static_cast<signed char>(name[0])));
    for (qsizetype i = 1; i < name.size(); ++i)
        hash = (hash << 5) - hash + quint32(qint32(static_cast<signed char>(name[i])));
    // Each icon: the next in the bucket, the name's offset, its image list's.
    quint32 icon = Read32(hashTable + 4 + 4 * (hash % buckets));
    for (int steps = 0; icon != None && steps < 100000; ++steps) {
        // The name's end, its nul, within the file.
        const quint64 end = quint64(Read32(icon + 4)) + quint64(name.size());
        if (end < quint64(size_) && data_[end] == 0 &&
            QByteArrayView(data_ + end - name.size(), name.size()) == name)
            return true;
        icon = Read32(icon);
    }
    return false;
}

// Plain stat(): hicolor alone lists hundreds of folders, and a QDateTime each costs several times as much.
qint64 GtkIconCache::Changed(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
#else
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() * 1000000 : -1;
#endif
}

quint16 GtkIconCache::Read16(quint64 at) const
{
    return at + 2 <= quint64(size_) ? qFromBigEndian<quint16>(data_ + at) : 0;
}

quint32 GtkIconCache::Read32(quint64 at) const
{
    return at + 4 <= quint64(size_) ? qFromBigEndian<quint32>(data_ + at) : None;
}
