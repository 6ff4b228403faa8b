#pragma once

#include "GtkIconCache.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Where a lookup of icons looks: the theme folders, the themes in the order asked (the theme, its fallback,
// hicolor; the themes each inherits are followed), and the folders of unthemed icons.
struct IconFolders {
    QStringList searchPaths;
    QStringList themes;
    QStringList unthemedFolders;
};

// The names of the icon files in the themes and the unthemed folders, read once. Asked for a name it does not
// have, a theme lookup tests for a file in each of a theme's folders (hundreds in hicolor), and again for
// each shorter name ("a-b-c", "a-b", "a"), wherever a theme folder's icon cache is missing or older than its
// folders, as in a user's own folder or after a package added icons: such names need not be asked for.
class InstalledIconNames {
public:
    void Build(const IconFolders& folders);

    // Whether a theme holds an icon of this very name.
    bool Themed(const QString& name) const;
    // The file taken for an icon found in no theme: the first folder's, PNG before SVG before XPM.
    QString Unthemed(const QString& name) const;
    // Whether an icon of this very name can be found, in a theme or among the unthemed files.
    bool Has(const QString& name) const;

private:
    bool ThemedFile(const QByteArray& name) const;
    void ReadUnthemed(const QString& folder);

    // Kept as the file system spells them: thousands of files, many names repeated for each size.
    QSet<QByteArray> themed_;
    // Folders with a current icon cache, instead of their names in themed_.
    std::vector<std::unique_ptr<GtkIconCache>> caches_;
    QHash<QByteArray, QString> unthemed_;
};
