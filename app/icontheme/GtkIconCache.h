#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// The icon names a theme folder holds, read from GTK's icon-theme.cache instead of its subfolders, which in a
// full theme hold thousands of files. Taken only when no subfolder changed after it was written. The file is
// outside input: a damaged one ends a search, it never reads beyond the file.
class GtkIconCache {
public:
    // False when the folder has no such cache, or an outdated or unreadable one.
    bool Open(const QString& folder, const QStringList& subfolders);
    // Whether the cache lists an icon of this very name.
    bool Has(const QByteArray& name) const;

private:
    static constexpr quint32 None = 0xffffffff;

    // When a file or folder last changed, in nanoseconds; -1 when it is not there.
    static qint64 Changed(const QString& path);
    // Big-endian; None past the end, so a damaged cache ends a search instead of reading beyond it.
    quint16 Read16(quint64 at) const;
    quint32 Read32(quint64 at) const;

    QFile file_;
    qint64 size_ = 0;
    const uchar* data_ = nullptr;
};
