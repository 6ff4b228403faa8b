#include "ProgramIcons.h"

#include "AppSingleton.h"
#include "CommandLine.h"
#include "SharpPictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace ProgramIcons {
namespace {
// A desktop entry's picture is an icon: anything larger is not one, and reading it would only cost time.
constexpr qint64 MaxPictureBytes = 1024 * 1024;
// Sides beyond this would take long to decode for a 16-pixel icon, from a file that may be small.
constexpr int MaxPictureSide = 1024;

// Full themes a bare window manager's user may have installed, the most common first.
const QLatin1StringView FullThemes[] = {"Adwaita"_L1,    "breeze"_L1, "Papirus"_L1,
                                        "elementary"_L1, "gnome"_L1,  "Tango"_L1};
const auto Hicolor = "hicolor"_L1;

bool HasPictureSuffix(const QString& path)
{
    static const QStringList suffixes = {u"png"_s, u"svg"_s, u"svgz"_s, u"xpm"_s, u"ico"_s,
                                         u"bmp"_s, u"gif"_s, u"jpg"_s,  u"jpeg"_s};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// A name the theme can be asked for: no path, nothing that climbs out of a theme folder, no resource.
bool IsThemeName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(".."_L1) && name != "."_L1 && !name.startsWith(u':') && !name.contains(QChar());
}

bool ThemeInstalled(const QString& name, const QStringList& searchPaths)
{
    return std::any_of(searchPaths.begin(), searchPaths.end(), [&](const QString& folder) {
        return QFileInfo::exists(folder + u'/' + name + "/index.theme"_L1);
    });
}

// Where freedesktop icon themes are kept (~/.icons, then the data folders' icons), for platforms that name
// no folders.
QStringList StandardThemeFolders()
{
    QStringList folders;
    const QString home = QDir::homePath() + "/.icons"_L1;
    if (QFileInfo(home).isDir())
        folders << home;
    folders << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s,
                                         QStandardPaths::LocateDirectory);
    return folders;
}

// The folders of unthemed icons, where many programs put their only icon.
QStringList PixmapFolders()
{
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"pixmaps"_s,
                                                    QStandardPaths::LocateDirectory);
    const QString usual = u"/usr/share/pixmaps"_s;
    if (!folders.contains(usual) && QFileInfo(usual).isDir())
        folders << usual;
    return folders;
}

// On a bare window manager Qt's theme is empty or hicolor alone, which holds few icons: take a full theme
// that is installed. A theme the desktop chose is left alone.
void SetUpTheme()
{
    QStringList searchPaths = QIcon::themeSearchPaths();
    const bool noFolders = std::all_of(searchPaths.begin(), searchPaths.end(),
                                       [](const QString& path) { return path.startsWith(u':'); });
    if (noFolders) {
        searchPaths = StandardThemeFolders() + searchPaths;
        QIcon::setThemeSearchPaths(searchPaths);
    }
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == Hicolor) {
        const auto* full =
            std::find_if(std::begin(FullThemes), std::end(FullThemes),
                         [&](QLatin1StringView name) { return ThemeInstalled(name, searchPaths); });
        if (full != std::end(FullThemes))
            QIcon::setThemeName(*full);
        else if (current.isEmpty())
            QIcon::setThemeName(Hicolor); // with no theme at all Qt would not even look in hicolor
    }
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(Hicolor);
    QStringList unthemed = QIcon::fallbackSearchPaths();
    const qsizetype before = unthemed.size();
    for (const QString& folder : PixmapFolders())
        if (!unthemed.contains(folder))
            unthemed << folder;
    if (unthemed.size() != before)
        QIcon::setFallbackSearchPaths(unthemed);
}

// The name a program goes by: its file name, without a Windows ".exe".
QString ProgramName(const QString& program)
{
    QString name = QFileInfo(program).fileName();
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    if (name.endsWith(".exe"_L1, Qt::CaseInsensitive))
        name.chop(4);
    if (name == "."_L1 || name == ".."_L1)
        return {};
    return name;
}

// Options of a wrapper that take the next word as their value.
QStringList WrapperValueOptions(const QString& wrapper)
{
    if (wrapper == "env"_L1)
        return {u"-u"_s, u"--unset"_s, u"-C"_s, u"--chdir"_s};
    if (wrapper == "nice"_L1)
        return {u"-n"_s, u"--adjustment"_s};
    if (wrapper == "sudo"_L1)
        return {u"-u"_s, u"-g"_s, u"-h"_s, u"-p"_s, u"-C"_s, u"-D"_s, u"-r"_s, u"-t"_s, u"-T"_s, u"-U"_s};
    if (wrapper == "pkexec"_L1)
        return {u"--user"_s};
    return {};
}

// Programs that only change how the program after them runs, so say nothing of it themselves.
bool IsWrapper(const QString& name)
{
    static const QStringList wrappers = {u"env"_s,    u"nice"_s, u"nohup"_s,
                                         u"setsid"_s, u"sudo"_s, u"pkexec"_s};
    return wrappers.contains(name);
}

// The file type icons for what "xdg-open" is given, judged by the name alone: opening the file to look
// inside could block or be slow.
QStringList DocumentNames(const QString& target)
{
    static const QRegularExpression scheme(u"^([A-Za-z][A-Za-z0-9+.-]*):"_s);
    QString path = target;
    const QRegularExpressionMatch match = scheme.match(target);
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == "http"_L1 || name == "https"_L1)
            return {u"web-browser"_s, u"text-html"_s};
        if (name != "file"_L1)
            return {};
        path = QUrl(target).toLocalFile();
        if (path.isEmpty())
            return {};
    }
    if (path.endsWith(u'/'))
        return {u"folder"_s};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Only a name that says nothing is worth a look at the file system.
    if (type.isDefault() && QFileInfo(path).isDir())
        return {u"folder"_s};
    QStringList names = {type.iconName()};
    const QString generic = type.genericIconName();
    if (!generic.isEmpty() && generic != names.first())
        names << generic;
    return names;
}

QStringList NamesFor(const ProgramCall& call)
{
    QString name = ProgramName(call.program);
    QStringList words = call.arguments;
    if (name == "flatpak"_L1 && words.value(0) == "run"_L1) {
        // The application's ID is the name of its icon.
        words.removeFirst();
        while (!words.isEmpty() && words.first().startsWith(u'-'))
            words.removeFirst();
        return words.isEmpty() ? QStringList{name} : QStringList{words.first()};
    }
    while (IsWrapper(name)) {
        const QStringList valueOptions = WrapperValueOptions(name);
        qsizetype at = 0;
        while (at < words.size()) {
            const QString& word = words[at];
            if (word == "--"_L1) {
                ++at;
                break;
            }
            if (!word.startsWith(u'-') && !word.contains(u'='))
                break;
            at += valueOptions.contains(word) ? 2 : 1;
        }
        if (at >= words.size())
            return {name};
        name = ProgramName(words[at]);
        words = words.mid(at + 1);
    }
    if (name.isEmpty())
        return {};
    QStringList names;
    if (name == "xdg-open"_L1 && words.size() == 1 && !words.first().startsWith(u'-'))
        names = DocumentNames(words.first());
    else if (name == "gio"_L1 && words.size() >= 2 && words.first() == "open"_L1)
        names = DocumentNames(words[1]);
    names << name;
    return names;
}

// Reads a regular file of at most MaxPictureBytes, never a FIFO or device (which could block or act on
// being opened). Null when the file is not such a file or cannot be read.
QByteArray ReadSmallRegularFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // stat() follows links: what they lead to must be a regular file.
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > MaxPictureBytes)
        return {};
    // Checked again once open, should the file have been swapped meanwhile; not waiting for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= MaxPictureBytes) {
        // One byte more than the file's size, to see it grow while read.
        QByteArray read(qsizetype(status.st_size) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        ssize_t got = 0;
        while (total < read.size()) {
            got = ::read(fd, read.data() + total, size_t(read.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += got;
        }
        if (got >= 0 && total <= status.st_size)
            data = read.left(total);
    }
    ::close(fd);
    return data;
#else
    const QFileInfo info(path);
    QFile file(info.canonicalFilePath());
    if (!info.isFile() || info.size() > MaxPictureBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.read(MaxPictureBytes + 1);
    return data.size() > MaxPictureBytes ? QByteArray() : data;
#endif
}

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

// A picture file a desktop entry names by its path, checked first: outside input.
QIcon PictureFile(const QString& path)
{
    if (!HasPictureSuffix(path))
        return {};
    const QByteArray data = ReadSmallRegularFile(path);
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
    while (const dirent* entry = ::readdir(dir))
        take(QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name))));
    ::closedir(dir);
#else
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        take(QFile::encodeName(name));
#endif
}

// The keys of an index.theme's [Icon Theme] group, which comes first. Read by hand: QSettings would parse
// every group of the file, hundreds in hicolor's.
QHash<QByteArray, QStringList> ThemeIndex(const QString& path)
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
        for (const QByteArray& value : line.mid(equals + 1).split(','))
            if (!value.trimmed().isEmpty())
                values << QString::fromUtf8(value.trimmed());
        keys.insert(line.left(equals).trimmed(), values);
    }
    return keys;
}

// The icon names a theme folder holds, read from GTK's icon-theme.cache instead of its subfolders, which in a
// full theme hold thousands of files. Taken only when no subfolder changed after it was written.
class GtkIconCache {
public:
    // False when the folder has no such cache, or an outdated or unreadable one.
    bool Open(const QString& folder, const QStringList& subfolders)
    {
        file_.setFileName(folder + "/icon-theme.cache"_L1);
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

    bool Has(const QByteArray& name) const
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

private:
    static constexpr quint32 None = 0xffffffff;

    // When a file or folder last changed, in nanoseconds; -1 when it is not there. Plain stat(): hicolor
    // alone lists hundreds of folders, and a QDateTime each costs several times as much.
    static qint64 Changed(const QString& path)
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

    // Big-endian; None past the end, so a damaged cache ends a search instead of reading beyond it.
    quint16 Read16(quint64 at) const
    {
        return at + 2 <= quint64(size_) ? qFromBigEndian<quint16>(data_ + at) : 0;
    }
    quint32 Read32(quint64 at) const
    {
        return at + 4 <= quint64(size_) ? qFromBigEndian<quint32>(data_ + at) : None;
    }

    QFile file_;
    qint64 size_ = 0;
    const uchar* data_ = nullptr;
};

// The names of the icon files in the theme, the themes behind it and the unthemed folders. Asked for a name
// it does not have, Qt tests for a file in each of a theme's folders (hundreds in hicolor), and again for
// each shorter name ("a-b-c", "a-b", "a"), wherever a theme folder's icon cache is missing or older than its
// folders, as in a user's own folder or after a package added icons: such names are not asked for.
class IconNames {
public:
    void Build()
    {
        themed_.clear();
        caches_.clear();
        unthemed_.clear();
        const QStringList searchPaths = QIcon::themeSearchPaths();
        QStringList themes = {QIcon::themeName(), QIcon::fallbackThemeName(), Hicolor};
        QSet<QString> seen;
        for (qsizetype i = 0; i < themes.size(); ++i) {
            const QString theme = themes[i].trimmed();
            if (!IsThemeName(theme) || seen.contains(theme))
                continue;
            seen.insert(theme);
            QStringList folders;
            QString index;
            for (const QString& path : searchPaths) {
                const QString folder = path + u'/' + theme;
                if (!QFileInfo(folder).isDir())
                    continue;
                folders << folder;
                if (index.isEmpty() && QFileInfo::exists(folder + "/index.theme"_L1))
                    index = folder + "/index.theme"_L1;
            }
            if (index.isEmpty())
                continue;
            const QHash<QByteArray, QStringList> keys = ThemeIndex(index);
            themes << keys.value("Inherits");
            const QStringList subfolders = keys.value("Directories") + keys.value("ScaledDirectories");
            for (const QString& folder : std::as_const(folders)) {
                auto cache = std::make_unique<GtkIconCache>();
                if (cache->Open(folder, subfolders)) {
                    caches_.push_back(std::move(cache));
                    continue;
                }
                for (const QString& subfolder : subfolders)
                    ForEachEntry(folder + u'/' + subfolder, [this](const QByteArray& file) {
                        // GTK's recoloured "name.symbolic.png" is never what Qt looks for.
                        if ((!file.endsWith(".png") || file.endsWith(".symbolic.png")) &&
                            !file.endsWith(".svg"))
                            return;
                        // Most names come once a size: copied the first time only.
                        const QByteArray name = QByteArray::fromRawData(file.constData(), file.size() - 4);
                        if (!themed_.contains(name))
                            themed_.insert(QByteArray(name.constData(), name.size()));
                    });
            }
        }
        for (const QString& folder : QIcon::fallbackSearchPaths()) {
            QHash<QByteArray, QByteArray> found;
            ForEachEntry(folder, [&found](const QByteArray& file) {
                const QByteArray suffix = file.right(4);
                if (suffix != ".png" && suffix != ".svg" && suffix != ".xpm")
                    return;
                const QByteArray name = file.chopped(4);
                // ".png" < ".svg" < ".xpm", Qt's order of preference.
                const auto known = found.constFind(name);
                if (known == found.constEnd() || suffix < known->right(4))
                    found.insert(name, QByteArray(file));
            });
            for (auto it = found.cbegin(); it != found.cend(); ++it)
                if (!unthemed_.contains(it.key()))
                    unthemed_.insert(it.key(), folder + u'/' + QFile::decodeName(it.value()));
        }
    }

    bool Themed(const QString& name) const { return Themed(QFile::encodeName(name)); }

    // The file Qt would take for an icon found in no theme: the first folder's, PNG before SVG before XPM.
    QString Unthemed(const QString& name) const { return unthemed_.value(QFile::encodeName(name)); }

    // Whether Qt could find an icon of this very name.
    bool Has(const QString& name) const
    {
        const QByteArray file = QFile::encodeName(name);
        return Themed(file) || unthemed_.contains(file);
    }

private:
    bool Themed(const QByteArray& name) const
    {
        return themed_.contains(name) || std::any_of(caches_.begin(), caches_.end(),
                                                     [&](const auto& cache) { return cache->Has(name); });
    }

    // Kept as the file system spells them: thousands of files, many names repeated for each size.
    QSet<QByteArray> themed_;
    // Folders with a current icon cache, instead of their names in themed_.
    std::vector<std::unique_ptr<GtkIconCache>> caches_;
    QHash<QByteArray, QString> unthemed_;
};

// The theme's icon of this name; with `exact`, not one of a shorter name ("a-b" may give "a").
QIcon ThemeIcon(const QString& name, bool exact)
{
    if (!IsThemeName(name))
        return {};
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() || (exact && icon.name() != name))
        return {};
    return icon;
}

// The icon of a name guessed from a command, which most often has none: asked of Qt only when `known` (if
// given) has it.
QIcon GuessedIcon(const QString& name, const IconNames* known)
{
    if (!known)
        return ThemeIcon(name, true);
    if (!IsThemeName(name) || !known->Has(name))
        return {};
    // Only among the unthemed files: Qt would search every theme folder first to come to the same file.
    if (!known->Themed(name))
        return QIcon(known->Unthemed(name));
    return ThemeIcon(name, true);
}

// A stored icon is always asked of Qt, as the theme has it now: it was found when it was chosen, perhaps
// after this run's look at the theme folders.
QIcon StoredIcon(const QString& stored)
{
    if (stored.startsWith(u'/'))
        return PictureFile(stored);
    QIcon icon = ThemeIcon(stored, false);
    // Some entries name a theme icon with a file suffix, which a theme name has not.
    if (icon.isNull() && HasPictureSuffix(stored))
        icon = ThemeIcon(QFileInfo(stored).completeBaseName(), false);
    return icon;
}

QIcon Resolve(const QString& stored, const QStringList& names, const IconNames* known)
{
    QIcon icon = stored.isEmpty() ? QIcon() : StoredIcon(stored);
    for (qsizetype i = 0; icon.isNull() && i < names.size(); ++i)
        icon = GuessedIcon(names[i], known);
    return icon.isNull() ? Generic() : icon;
}

// What the lookups learnt, for the run. Parented to the application, so no icon outlives it.
class Lookups : public QObject {
public:
    // Null without an application. Sets the theme up first when it has not been or has changed since.
    static Lookups* Get()
    {
        Lookups* lookups = Instance();
        if (lookups)
            lookups->EnsureSetUp();
        return lookups;
    }

    static Lookups* Instance() { return QCoreApplication::instance() ? &AppSingleton<Lookups>() : nullptr; }

    void Forget()
    {
        names_.clear();
        icons_.clear();
        setUp_ = false;
    }

    const QStringList& Names(const QString& command)
    {
        auto found = names_.constFind(command);
        if (found == names_.constEnd())
            found = names_.insert(command, NamesForCommand(command));
        return *found;
    }

    std::optional<QIcon> Kept(const QString& stored, const QString& command)
    {
        if (!setUp_ || QIcon::themeName() != theme_)
            return std::nullopt;
        const auto found = icons_.constFind(Key(stored, Names(command)));
        if (found == icons_.constEnd())
            return std::nullopt;
        return *found;
    }

    QIcon Icon(const QString& stored, const QString& command)
    {
        const QStringList& names = Names(command);
        const QString key = Key(stored, names);
        auto found = icons_.constFind(key);
        if (found == icons_.constEnd()) {
            if (!iconNamesBuilt_) {
                iconNames_.Build();
                iconNamesBuilt_ = true;
            }
            found = icons_.insert(key, Resolve(stored, names, &iconNames_));
        }
        return *found;
    }

private:
    friend Lookups& AppSingleton<Lookups>();
    Lookups() = default;

    static QString Key(const QString& stored, const QStringList& names)
    {
        return stored + QChar() + names.join(QChar());
    }

    void EnsureSetUp()
    {
        if (setUp_ && QIcon::themeName() == theme_)
            return;
        SetUpTheme();
        theme_ = QIcon::themeName();
        icons_.clear();
        iconNamesBuilt_ = false;
        setUp_ = true;
    }

    bool setUp_ = false;
    QString theme_;
    QHash<QString, QStringList> names_;
    QHash<QString, QIcon> icons_;
    IconNames iconNames_;
    bool iconNamesBuilt_ = false;
};
} // namespace

QString NameForCommand(const QString& command)
{
    return NamesForCommand(command).value(0);
}

QStringList NamesForCommand(const QString& command)
{
    const std::optional<ProgramCall> call = SplitCommandLine(command);
    return call ? NamesFor(*call) : QStringList();
}

QString ChoiceFor(const QString& entryIcon, const QString& command)
{
    if (!entryIcon.isEmpty())
        return entryIcon;
    Lookups* lookups = Lookups::Get();
    // Asked of Qt directly: the program may have been installed since this run looked at the theme folders.
    for (const QString& name : lookups ? lookups->Names(command) : NamesForCommand(command))
        if (!ThemeIcon(name, true).isNull())
            return name;
    return {};
}

QIcon For(const QString& stored, const QString& command)
{
    if (Lookups* lookups = Lookups::Get())
        return lookups->Icon(stored, command);
    return Resolve(stored, NamesForCommand(command), nullptr);
}

std::optional<QIcon> Known(const QString& stored, const QString& command)
{
    if (Lookups* lookups = Lookups::Instance())
        return lookups->Kept(stored, command);
    return std::nullopt;
}

QIcon Generic()
{
    return SharpIcon(u":/pictures/program.png"_s);
}

void Forget()
{
    if (Lookups* lookups = Lookups::Instance())
        lookups->Forget();
}
} // namespace ProgramIcons
