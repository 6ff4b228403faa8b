#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The keys of an index.theme's [Icon Theme] group, which comes first, each with its comma-separated values
// ("Inherits", "Directories"). Empty when the file cannot be read. Read by hand: a settings parser would read
// every group of the file, hundreds in hicolor's.
QHash<QByteArray, QStringList> ReadThemeIndex(const QString& path);
