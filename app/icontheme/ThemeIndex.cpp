/*
 * Reads the [Icon Theme] group of a theme index line by line, stopping at the next group header so
 * that the rest of a long file stays unread.
 */
#include "ThemeIndex.h"

#include <QFile>

QHash<QByteArray, QStringList> ReadThemeIndex(const QString& path)
{
    QHash<QByteArray, QStringList> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            if (inGroup)
                break;
            inGroup = line == "[Icon Theme]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals <= 0)
            continue;
        QStringList values;
        // Empty values are dropped: "Inherits=a, b,," gives "a" and "b".
        for (const QByteArray& value : line.mid(equals + 1).split(','))
            if (!value.trimmed().isEmpty())
                values << QString::fromUtf8(value.trimmed());
        keys.insert(line.left(equals).trimmed(), values);
    }
    return keys;
}
