#include "GtkIconCache.h"
#include "InstalledIconNames.h"
#include "ThemeIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// Sets a file's or folder's time of change this many seconds back.
bool SetChanged(const QString& path, int secondsAgo)
{
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ::time(nullptr) - secondsAgo;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
} // namespace

// The readers of icon theme folders, which are outside input: a theme's index, GTK's icon cache (a damaged
// one answers nothing and reads nothing beyond the file) and the names of the icon files installed. Qt Core
// alone.
class TestIconTheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void themeIndex_data();
    void themeIndex();
    void iconCache_data();
    void iconCache();
    void iconCacheReadsNothingBeyondItsEnd_data();
    void iconCacheReadsNothingBeyondItsEnd();
    void installedNames_data();
    void installedNames();

private:
    QString Path(const QString& relative) const { return root_.filePath(relative); }
    void WriteFile(const QString& relative, const QByteArray& data);
    // A theme of one folder, "16x16/apps", with icon files of these names.
    void WriteTheme(const QString& folder, const QByteArray& inherits, const QStringList& files);

    QTemporaryDir root_;
};

void TestIconTheme::WriteFile(const QString& relative, const QByteArray& data)
{
    QVERIFY(QDir().mkpath(QFileInfo(Path(relative)).path()));
    QFile file(Path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

void TestIconTheme::WriteTheme(const QString& folder, const QByteArray& inherits, const QStringList& files)
{
    WriteFile(folder + "/index.theme"_L1, "[Icon Theme]\nName=Fixture\n" + inherits +
                                              "Directories=16x16/apps\n\n[16x16/apps]\nSize=16\n");
    for (const QString& file : files)
        WriteFile(folder + "/16x16/apps/"_L1 + file, "not read");
}

void TestIconTheme::initTestCase()
{
    QVERIFY(root_.isValid());
    // For the cache: a theme the tool writes one for, its times set clearly apart.
    WriteTheme(u"cached/cached"_s, "", {u"fixture-cached.png"_s, u"fixture-other.svg"_s});
    const QString tool = QStandardPaths::findExecutable(u"gtk-update-icon-cache"_s);
    QVERIFY2(!tool.isEmpty(), "gtk-update-icon-cache is not installed (adwaita-icon-theme needs it)");
    // The tool checks the files are pictures only with --validate; it indexes them by name.
    QCOMPARE(QProcess::execute(tool, {u"--quiet"_s, u"--force"_s, Path(u"cached/cached"_s)}), 0);
    for (const QString& path : {u"cached/cached"_s, u"cached/cached/16x16"_s, u"cached/cached/16x16/apps"_s})
        QVERIFY(SetChanged(Path(path), 7200));
    QVERIFY(SetChanged(Path(u"cached/cached/icon-theme.cache"_s), 3600));

    // For the names: a theme, the one it inherits, hicolor, and an unthemed folder.
    WriteTheme(u"icons/main"_s, "Inherits=parent\n",
               {u"main-png.png"_s, u"main-svg.svg"_s, u"main-xpm.xpm"_s, u"main-symbolic.symbolic.png"_s});
    WriteTheme(u"icons/parent"_s, "", {u"parent-only.png"_s});
    WriteTheme(u"icons/hicolor"_s, "", {u"hicolor-only.png"_s});
    WriteTheme(u"icons/unlisted"_s, "", {u"unlisted-only.png"_s});
    WriteFile(u"pixmaps/both.svg"_s, "x");
    WriteFile(u"pixmaps/both.png"_s, "x");
    WriteFile(u"pixmaps/late.xpm"_s, "x");
    WriteFile(u"pixmaps/notes.txt"_s, "x");
}

void TestIconTheme::themeIndex_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QStringList>("values");
    const QByteArray group = "[Icon Theme]\n";
    QTest::newRow("List") << group + "Inherits=a,b,c\n"
                          << QByteArray("Inherits") << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("Blanks") << group + "  Inherits = a , b ,, \n"
                            << QByteArray("Inherits") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("AfterComment") << group + "# c\nDirectories=16x16/apps\n"
                                  << QByteArray("Directories") << QStringList{u"16x16/apps"_s};
    QTest::newRow("OnlyItsGroup") << "[Other]\nInherits=x\n" + group + "Name=n\n[16x16/apps]\nInherits=y\n"
                                  << QByteArray("Inherits") << QStringList();
    QTest::newRow("FirstGroupOfTheName") << group + "Name=n\n[16x16/apps]\nSize=16\n" + group + "Inherits=z\n"
                                         << QByteArray("Inherits") << QStringList();
    QTest::newRow("NoGroup") << QByteArray("Inherits=x\n") << QByteArray("Inherits") << QStringList();
    QTest::newRow("NoKey") << group + "=x\n" << QByteArray("") << QStringList();
    QTest::newRow("Utf8") << group + "Name=Th\xc3\xa8me\n"
                          << QByteArray("Name") << QStringList{u"Th\u00e8me"_s};
}

void TestIconTheme::themeIndex()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, key);
    QFETCH(QStringList, values);
    const QString file = "index-"_L1 + QString::fromLatin1(QTest::currentDataTag()) + ".theme"_L1;
    WriteFile(file, contents);
    QCOMPARE(ReadThemeIndex(Path(file)).value(key), values);
    QVERIFY(ReadThemeIndex(Path(u"no-such.theme"_s)).isEmpty());
}

void TestIconTheme::iconCache_data()
{
    QTest::addColumn<QString>("damage"); // what is done to a copy of the cache
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("found"); // fixture-cached and fixture-other
    QTest::newRow("Current") << QString() << true << true;
    QTest::newRow("FolderNewer") << u"folder newer"_s << false << false;
    QTest::newRow("OtherVersion") << u"version"_s << false << false;
    QTest::newRow("HeaderOnly") << u"header only"_s << true << false;
    QTest::newRow("CutInHalf") << u"cut in half"_s << true << false;
    QTest::newRow("OffsetsPastTheEnd") << u"offsets past the end"_s << true << false;
    QTest::newRow("Missing") << u"missing"_s << false << false;
}

void TestIconTheme::iconCache()
{
    QFETCH(QString, damage);
    QFETCH(bool, opens);
    QFETCH(bool, found);
    const QString folder = "cache-"_L1 + QString::fromLatin1(QTest::currentDataTag());
    QFile original(Path(u"cached/cached/icon-theme.cache"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray cache = original.readAll();
    if (damage == "version"_L1)
        cache[1] = 2;
    else if (damage == "header only"_L1)
        cache.truncate(12);
    else if (damage == "cut in half"_L1)
        cache.truncate(cache.size() / 2);
    else if (damage == "offsets past the end"_L1)
        cache.replace(4, 4, QByteArray(4, '\x7f')); // the hash table's offset
    QVERIFY(QDir().mkpath(Path(folder + "/16x16/apps"_L1)));
    if (damage != "missing"_L1)
        WriteFile(folder + "/icon-theme.cache"_L1, cache);
    for (const QString& path : QStringList{folder, folder + "/16x16"_L1, folder + "/16x16/apps"_L1})
        QVERIFY(SetChanged(Path(path), damage == "folder newer"_L1 ? 600 : 7200));
    if (damage != "missing"_L1)
        QVERIFY(SetChanged(Path(folder + "/icon-theme.cache"_L1), 3600));

    GtkIconCache reader;
    QCOMPARE(reader.Open(Path(folder), {u"16x16/apps"_s}), opens);
    if (!opens)
        return;
    QCOMPARE(reader.Has("fixture-cached"), found);
    QCOMPARE(reader.Has("fixture-other"), found);
    // Only whole names.
    QVERIFY(!reader.Has("fixture-cache"));
    QVERIFY(!reader.Has("fixture-cachedx"));
    QVERIFY(!reader.Has(""));
}

// A damaged cache whose last entry runs past the file's end: the bytes beyond it (zeros, in the mapped page)
// would complete an offset that names a name placed in the file. The same cache with the offset whole in the
// file finds the name, so the cache is one the reader reads.
void TestIconTheme::iconCacheReadsNothingBeyondItsEnd_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("OffsetCut") << false;
    QTest::newRow("OffsetWhole") << true;
}

void TestIconTheme::iconCacheReadsNothingBeyondItsEnd()
{
    QFETCH(bool, whole);
    const QByteArray name = "fixture-beyond";
    QByteArray cache(0x10000, '\0');
    cache += name + '\0';
    // The entry: "next" none, then the name's offset 0x00010000, cut after its first two bytes.
    cache += QByteArray(4, '\xff') + QByteArray("\x00\x01\x00\x00", whole ? 4 : 2);
    const auto put32 = [&cache](int at, quint32 value) {
        for (int byte = 0; byte < 4; ++byte)
            cache[at + byte] = char((value >> (8 * (3 - byte))) & 0xff);
    };
    put32(0, 0x00010000); // version 1.0
    put32(4, 12);         // the hash table
    put32(12, 1);         // of one bucket
    put32(16, quint32(cache.size() - (whole ? 8 : 6)));
    QVERIFY(cache.size() % 4096 != 0);
    const QString folder = "beyond-"_L1 + QString::fromLatin1(QTest::currentDataTag());
    WriteFile(folder + "/icon-theme.cache"_L1, cache);
    QVERIFY(SetChanged(Path(folder), 7200));
    QVERIFY(SetChanged(Path(folder + "/icon-theme.cache"_L1), 3600));

    GtkIconCache reader;
    QVERIFY(reader.Open(Path(folder), {}));
    QCOMPARE(reader.Has(name), whole);
}

void TestIconTheme::installedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("themed");
    QTest::addColumn<QString>("unthemed"); // the file taken, in the fixture's pixmaps
    QTest::newRow("Png") << u"main-png"_s << true << QString();
    QTest::newRow("Svg") << u"main-svg"_s << true << QString();
    QTest::newRow("XpmIsNoThemeFile") << u"main-xpm"_s << false << QString();
    QTest::newRow("Symbolic") << u"main-symbolic"_s << false << QString();
    QTest::newRow("SymbolicWhole") << u"main-symbolic.symbolic"_s << false << QString();
    QTest::newRow("Inherited") << u"parent-only"_s << true << QString();
    QTest::newRow("Hicolor") << u"hicolor-only"_s << true << QString();
    QTest::newRow("ThemeNotAsked") << u"unlisted-only"_s << false << QString();
    QTest::newRow("PngBeforeSvg") << u"both"_s << false << u"both.png"_s;
    QTest::newRow("Xpm") << u"late"_s << false << u"late.xpm"_s;
    QTest::newRow("NoPictureSuffix") << u"notes"_s << false << QString();
    QTest::newRow("Absent") << u"absent"_s << false << QString();
}

void TestIconTheme::installedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, themed);
    QFETCH(QString, unthemed);
    InstalledIconNames names;
    // A theme name that climbs out of the folders is never read.
    names.Build(
        {{Path(u"icons"_s)}, {u"main"_s, u"../icons/unlisted"_s, u"hicolor"_s}, {Path(u"pixmaps"_s)}});
    QCOMPARE(names.Themed(name), themed);
    QCOMPARE(names.Unthemed(name), unthemed.isEmpty() ? QString() : Path("pixmaps/"_L1 + unthemed));
    QCOMPARE(names.Has(name), themed || !unthemed.isEmpty());
}

QTEST_GUILESS_MAIN(TestIconTheme)
#include "tst_icon_theme.moc"
