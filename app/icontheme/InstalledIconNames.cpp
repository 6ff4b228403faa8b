/*
 * Gathers the names of installed icons in one pass, so that later lookups need not test for files.
 * Build walks the themes and those they inherit, taking for each theme folder either its current
 * icon cache or a listing of its subfolders, and then lists the unthemed folders. The lookups read
 * what Build left, so icons installed afterwards are not seen until it runs again. Names are held
 * in the file system's encoding, and each query is encoded the same way before it is compared.
 */
#include "InstalledIconNames.h"

#include "ProgramIconNames.h"
#include "ThemeIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cstring>
#include <dirent.h>
#endif

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Calls `take` with the name of every entry of a folder, as the file system spells it. Plain readdir():
// a theme holds thousands of files, and QDirIterator costs several times as much a file.
template <typename Take> void ForEachEntry(const QString& folder, Take take)
{
#ifdef Q_OS_UNIX
    if (folder.startsWith(u':')) { // a resource folder
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            take(QFile::encodeName(name));
        return;
    }
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    // The name is borrowed from the directory entry and holds good only until the next readdir()
    // or closedir(). Subfolders, "." and ".." come through here too, so the callers pick by
    // suffix.
    while (const dirent* entry = ::readdir(dir))
        take(QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name))));
    ::closedir(dir);
#else
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        take(QFile::encodeName(name));
#endif
}
} // namespace

void InstalledIconNames::Build(const IconFolders& folders)
{
    themed_.clear();
    caches_.clear();
    unthemed_.clear();
    QStringList themes = folders.themes;
    QSet<QString> seen;
    // Inherited themes are appended to this list while it is walked, hence the index and the size
    // read anew each round. Skipping a seen theme ends loops, such as two themes that inherit each
    // other.
    for (qsizetype i = 0; i < themes.size(); ++i) {
        const QString theme = themes[i].trimmed();
        if (!ProgramIconNames::IsThemeName(theme) || seen.contains(theme))
            continue;
        seen.insert(theme);
        QStringList themeFolders;
        QString index;
        for (const QString& path : folders.searchPaths) {
            const QString folder = path + u'/' + theme;
            if (!QFileInfo(folder).isDir())
                continue;
            themeFolders << folder;
            // The first folder in search path order with an index.theme describes the theme; its
            // other folders still add icons, by the same list of subfolders.
            if (index.isEmpty() && QFileInfo::exists(folder + "/index.theme"_L1))
                index = folder + "/index.theme"_L1;
        }
        if (index.isEmpty())
            continue;
        const QHash<QByteArray, QStringList> keys = ReadThemeIndex(index);
        themes << keys.value("Inherits");
        const QStringList subfolders = keys.value("Directories") + keys.value("ScaledDirectories");
        for (const QString& folder : std::as_const(themeFolders)) {
            auto cache = std::make_unique<GtkIconCache>();
            if (cache->Open(folder, subfolders)) {
                caches_.push_back(std::move(cache));
                continue;
            }
            for (const QString& subfolder : subfolders)
                ForEachEntry(folder + u'/' + subfolder, [this](const QByteArray& file) {
                    // GTK's recoloured "name.symbolic.png" is never what a theme lookup takes.
                    if ((!file.endsWith(".png") || file.endsWith(".symbolic.png")) && !file.endsWith(".svg"))
                        return;
                    // Most names come once a size: copied the first time only.
                    const QByteArray name = QByteArray::fromRawData(file.constData(), file.size() - 4);
                    // The lookup can use the borrowed bytes, but the set needs a deep copy, which
                    // this constructor makes; inserting the name itself would leave the set
                    // pointing into the directory entry.
                    if (!themed_.contains(name))
                        themed_.insert(QByteArray(name.constData(), name.size()));
                });
        }
    }
    for (const QString& folder : folders.unthemedFolders)
        ReadUnthemed(folder);
}

void InstalledIconNames::ReadUnthemed(const QString& folder)
{
    QHash<QByteArray, QByteArray> found;
    ForEachEntry(folder, [&found](const QByteArray& file) {
        const QByteArray suffix = file.right(4);
        if (suffix != ".png" && suffix != ".svg" && suffix != ".xpm")
            return;
        const QByteArray name = file.chopped(4);
        // ".png" < ".svg" < ".xpm", the order of preference.
        const auto known = found.constFind(name);
        if (known == found.constEnd() || suffix < known->right(4))
            found.insert(name, QByteArray(file));
    });
    // A name known from an earlier folder stays, whatever its suffix: "a.xpm" in the first folder
    // wins over "a.png" in the second.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!unthemed_.contains(it.key()))
            unthemed_.insert(it.key(), folder + u'/' + QFile::decodeName(it.value()));
}

bool InstalledIconNames::Themed(const QString& name) const
{
    return ThemedFile(QFile::encodeName(name));
}

QString InstalledIconNames::Unthemed(const QString& name) const
{
    return unthemed_.value(QFile::encodeName(name));
}

bool InstalledIconNames::Has(const QString& name) const
{
    const QByteArray file = QFile::encodeName(name);
    return ThemedFile(file) || unthemed_.contains(file);
}

bool InstalledIconNames::ThemedFile(const QByteArray& name) const
{
    // Both places must be asked: the names of a folder with a current cache were never put in the
    // set.
    return themed_.contains(name) ||
           std::any_of(caches_.begin(), caches_.end(), [&](const auto& cache) { return cache->Has(name); });
}
