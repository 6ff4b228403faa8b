// Longer than most files, on purpose: every case reads the one fixture of themes, pictures and damaged files
// that initTestCase() writes, so the lookups are judged against the same installed icons.
#include "ProgramIcons.h"
#include "ScopedVariable.h"
#include "ShownIcons.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Each fixture icon is one colour, so a button's picture tells which icon it is.
const QColor Editor(200, 30, 30);
const QColor Program(30, 160, 40);
const QColor Document(40, 60, 200);
const QColor Folder(230, 200, 20);
const QColor HicolorOnly(150, 40, 160);
const QColor PixmapOnly(20, 170, 170);
const QColor OtherTheme(250, 130, 0);
const QColor Escaped(90, 90, 90);
const QColor Picture(240, 100, 140);
const QColor Vector(0, 0, 255);
const QColor Late(120, 70, 20);
const QColor Parent(60, 120, 180);
// A colour no fixture icon has: the generic program picture is expected.
const QColor GenericPicture(0, 0, 0, 0);

QImage Pixels(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a 16x16 button shows: one of the fixture colours, or the generic picture.
bool Shows(const QIcon& icon, const QColor& colour)
{
    const QImage image = Pixels(icon);
    if (colour == GenericPicture)
        return image == Pixels(ProgramIcons::Generic());
    return image.size() == QSize(16, 16) && image.pixelColor(8, 8) == colour;
}

QString Describe(const QIcon& icon)
{
    const QImage image = Pixels(icon);
    if (image == Pixels(ProgramIcons::Generic()))
        return u"the generic picture"_s;
    if (image.isNull())
        return u"no picture"_s;
    return u"%1x%2, colour %3 in the middle"_s.arg(image.width())
        .arg(image.height())
        .arg(image.pixelColor(image.width() / 2, image.height() / 2).name(QColor::HexArgb));
}

// Opens the FIFO for writing once the lookup has had plenty of time: that frees a reader waiting on it, so
// a faulty lookup fails the test instead of hanging it.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo) : fifo_(QFile::encodeName(fifo)), thread_([this] { Run(); }) {}
    ~FifoWatchdog() { Stop(); }

    // Whether a reader had to be freed.
    bool Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return freed_;
    }

private:
    void Run()
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!stop_) {
            std::this_thread::sleep_for(20ms);
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            // Succeeds only while someone has the FIFO open for reading.
            const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                freed_ = true;
                ::close(fd);
            }
        }
    }

    QByteArray fifo_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> freed_ = false;
    std::thread thread_;
};
} // namespace

// The icons of the user buttons as the window looks them up: a desktop entry's icon by theme name or file,
// else the program's own, else the generic picture; outside input checked; the theme set up for a bare window
// manager; the answers kept for the run. A fixture theme
// keeps the answers independent of the machine's themes, but for one test of the real ones.
class TestShownIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void shownIcon_data();
    void shownIcon();
    void outsideInputRefused_data();
    void outsideInputRefused();
    void missingTheme_data();
    void missingTheme();
    void bareWindowManager_data();
    void bareWindowManager();
    void choice_data();
    void choice();
    void choiceSeesIconsInstalledDuringTheRun();
    void choiceOnABareWindowManager();
    void answersAreKeptForTheRun();
    void anotherThemeIsNoticed();
    void iconCacheOfATheme_data();
    void iconCacheOfATheme();
    void genericPictureHasBothSizes();
    void realThemesOfTheMachine();

private:
    QString Path(const QString& relative) const { return root_.filePath(relative); }
    QString Expand(QString text) const { return text.replace(u'@', root_.path()); }
    void WriteIcon(const QString& relative, const QColor& colour, int side = 16, const char* format = "PNG");
    void WritePicture(const QString& relative, const QColor& colour, QSize size, const char* format = "PNG");
    void WriteFile(const QString& relative, const QByteArray& data);
    void WriteTheme(const QString& folder, const QByteArray& inherits);
    // An .ico of a 32-pixel drawing in Vector's colour, then a 16-pixel one in Picture's.
    void WriteTwoSizeIco(const QString& relative);

    QTemporaryDir root_;
    std::optional<ScopedVariable> dataDirs_;
};

void TestShownIcons::WriteIcon(const QString& relative, const QColor& colour, int side, const char* format)
{
    WritePicture(relative, colour, QSize(side, side), format);
}

void TestShownIcons::WritePicture(const QString& relative, const QColor& colour, QSize size,
                                  const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(QDir().mkpath(QFileInfo(Path(relative)).path()));
    QVERIFY(image.save(Path(relative), format));
}

void TestShownIcons::WriteFile(const QString& relative, const QByteArray& data)
{
    QVERIFY(QDir().mkpath(QFileInfo(Path(relative)).path()));
    QFile file(Path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

void TestShownIcons::WriteTheme(const QString& folder, const QByteArray& inherits)
{
    WriteFile(folder + "/index.theme"_L1,
              "[Icon Theme]\nName=Fixture\n" + inherits +
                  "Directories=16x16/apps,scalable/apps\n\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n\n"
                  "[scalable/apps]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
}

void TestShownIcons::WriteTwoSizeIco(const QString& relative)
{
    // Qt writes one image an .ico: two files of one image each become one file of two. Each is a 6-byte
    // header and a 16-byte entry whose last 4 bytes are the image's offset, then the image.
    QByteArray images[2];
    QByteArray entries;
    const std::pair<int, QColor> sizes[] = {{32, Vector}, {16, Picture}};
    for (int i = 0; i < 2; ++i) {
        const QString one = relative + u".%1"_s.arg(i);
        WriteIcon(one, sizes[i].second, sizes[i].first, "ICO");
        QFile file(Path(one));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QCOMPARE(quint8(data[4]), quint8(1));
        images[i] = data.mid(22);
        entries += data.mid(6, 12);
        const quint32 offset = 6 + 2 * 16 + (i == 0 ? 0 : quint32(images[0].size()));
        for (int byte = 0; byte < 4; ++byte)
            entries += char((offset >> (8 * byte)) & 0xff);
    }
    WriteFile(relative, QByteArray("\0\0\1\0\2\0", 6) + entries + images[0] + images[1]);
}

void TestShownIcons::initTestCase()
{
    QVERIFY(root_.isValid());
    // A full theme of the list, one the list does not name, and a folder named like a listed theme that holds
    // no theme (no index.theme).
    WriteTheme(u"icons/breeze"_s, "Inherits=fixture-parent,hicolor\n");
    WriteIcon(u"icons/breeze/16x16/apps/fixture-editor.png"_s, Editor);
    WriteIcon(u"icons/breeze/16x16/apps/fixture-prog.png"_s, Program);
    WriteIcon(u"icons/breeze/16x16/apps/x-office-document.png"_s, Document);
    WriteIcon(u"icons/breeze/16x16/apps/folder.png"_s, Folder);
    WriteIcon(u"icons/breeze/16x16/apps/sub/fixture-sub.png"_s, Escaped);
    WriteIcon(u"icons/breeze/16x16/escaped.png"_s, Escaped);
    WriteFile(u"icons/breeze/scalable/apps/fixture-vector.svg"_s,
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#0000ff'/></svg>");
    WriteTheme(u"icons/fixture-parent"_s, "");
    WriteIcon(u"icons/fixture-parent/16x16/apps/fixture-parent-only.png"_s, Parent);
    WriteTheme(u"icons/hicolor"_s, "");
    WriteIcon(u"icons/hicolor/16x16/apps/fixture-hicolor-only.png"_s, HicolorOnly);
    WriteTheme(u"icons/Zzz"_s, "Inherits=hicolor\n");
    WriteIcon(u"icons/Zzz/16x16/apps/fixture-editor.png"_s, OtherTheme);
    WriteIcon(u"icons/Zzz/16x16/apps/fixture-zzz-only.png"_s, OtherTheme);
    WriteIcon(u"icons/Adwaita/16x16/apps/fixture-editor.png"_s, OtherTheme);
    // Only hicolor, the theme of last resort.
    WriteTheme(u"bare/hicolor"_s, "");
    QVERIFY(QDir().mkpath(Path(u"empty"_s)));
    // An unthemed folder, as /usr/share/pixmaps.
    WriteIcon(u"share/pixmaps/fixture-pixmap-only.png"_s, PixmapOnly);

    WriteIcon(u"pictures/picture.png"_s, Picture, 32);
    WriteIcon(u"pictures/picture.ico"_s, Picture, 32, "ICO");
    WriteIcon(u"pictures/picture.xpm"_s, Picture, 16, "XPM");
    WriteTwoSizeIco(u"pictures/sizes.ico"_s);
    WriteFile(u"pictures/vector.svg"_s, "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
                                        "<rect width='48' height='48' fill='#0000ff'/></svg>");
    QVERIFY(QFile::link(Path(u"pictures/picture.png"_s), Path(u"pictures/link.png"_s)));
    // Outside input that must be refused; each would show the picture if it were taken.
    QFile picture(Path(u"pictures/picture.png"_s));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    const QByteArray png = picture.readAll();
    WriteFile(u"pictures/large.png"_s, png + QByteArray(2 * 1024 * 1024, '\0'));
    WriteFile(u"pictures/picture.txt"_s, png);
    WriteIcon(u"pictures/huge.png"_s, Picture, 1100);                // a small file, but long to decode
    WritePicture(u"pictures/tall.png"_s, Picture, QSize(16, 20000)); // one side within bounds, the other not
    WritePicture(u"pictures/wide.png"_s, Picture, QSize(20000, 16));
    QCOMPARE(::mkfifo(QFile::encodeName(Path(u"pictures/fifo.png"_s)).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(Path(u"pictures/folder.png"_s)));
    QVERIFY(QFile::link(u"/dev/zero"_s, Path(u"pictures/device.png"_s)));
    QVERIFY(QDir().mkpath(Path(u"docs"_s)));
}

void TestShownIcons::init()
{
    dataDirs_.reset();
    dataDirs_.emplace("XDG_DATA_DIRS", QFile::encodeName(Path(u"share"_s)) + ":/usr/local/share:/usr/share");
    QIcon::setThemeSearchPaths({Path(u"icons"_s)});
    QIcon::setThemeName(u"breeze"_s);
    QIcon::setFallbackThemeName(QString());
    QIcon::setFallbackSearchPaths({});
    ShownIcons::Forget();
}

void TestShownIcons::shownIcon_data()
{
    QTest::addColumn<QString>("stored"); // "@" stands for the fixture folder
    QTest::addColumn<QString>("command");
    QTest::addColumn<QColor>("colour");
    // What a desktop entry gave.
    QTest::newRow("ThemeName") << u"fixture-editor"_s << u"fixture-prog"_s << Editor;
    QTest::newRow("ThemeNameInheritedTheme") << u"fixture-hicolor-only"_s << u"x"_s << HicolorOnly;
    QTest::newRow("ThemeNameShorterOne") << u"fixture-editor-beta"_s << u"x"_s << Editor;
    QTest::newRow("ThemeNameWithSuffix") << u"fixture-editor.png"_s << u"x"_s << Editor;
    QTest::newRow("ThemeNameScalable") << u"fixture-vector"_s << u"x"_s << Vector;
    QTest::newRow("UnthemedName") << u"fixture-pixmap-only"_s << u"x"_s << PixmapOnly;
    QTest::newRow("AbsolutePath") << u"@/pictures/picture.png"_s << u"fixture-prog"_s << Picture;
    QTest::newRow("AbsolutePathIco") << u"@/pictures/picture.ico"_s << u"x"_s << Picture;
    QTest::newRow("AbsolutePathIcoOfTwoSizes") << u"@/pictures/sizes.ico"_s << u"x"_s << Picture;
    QTest::newRow("AbsolutePathXpm") << u"@/pictures/picture.xpm"_s << u"x"_s << Picture;
    QTest::newRow("AbsolutePathScalable") << u"@/pictures/vector.svg"_s << u"x"_s << Vector;
    QTest::newRow("AbsolutePathThroughLink") << u"@/pictures/link.png"_s << u"x"_s << Picture;
    // A stored icon that can no longer be found gives way to the program's.
    QTest::newRow("GoneThemeName") << u"fixture-gone"_s << u"fixture-prog"_s << Program;
    QTest::newRow("GonePath") << u"@/pictures/gone.png"_s << u"fixture-prog"_s << Program;
    // The program's name.
    QTest::newRow("Program") << QString() << u"fixture-prog"_s << Program;
    QTest::newRow("ProgramPath") << QString() << u"/usr/bin/fixture-prog --x"_s << Program;
    QTest::newRow("ProgramInEnv") << QString() << u"env A=1 fixture-prog"_s << Program;
    QTest::newRow("ProgramQuotedWithBlanks") << QString() << u"\"@/My Apps/fixture-prog\" --y"_s << Program;
    QTest::newRow("ProgramInheritedTheme") << QString() << u"fixture-parent-only"_s << Parent;
    QTest::newRow("ProgramHicolor") << QString() << u"fixture-hicolor-only"_s << HicolorOnly;
    QTest::newRow("ProgramScalable") << QString() << u"fixture-vector --x"_s << Vector;
    QTest::newRow("ProgramUnthemed") << QString() << u"fixture-pixmap-only -x"_s << PixmapOnly;
    QTest::newRow("DocumentGenericType") << QString() << u"xdg-open @/docs/report.pdf"_s << Document;
    QTest::newRow("Folder") << QString() << u"xdg-open @/docs"_s << Folder;
    // Else the generic picture; a guessed name is taken only whole.
    QTest::newRow("UnknownProgram") << QString() << u"no-such-program-4711 --x"_s << GenericPicture;
    QTest::newRow("ProgramByShorterName") << QString() << u"fixture-prog-nightly"_s << GenericPicture;
    QTest::newRow("Nothing") << QString() << QString() << GenericPicture;
    QTest::newRow("GoneAndUnknown") << u"fixture-gone"_s << u"no-such-program-4711"_s << GenericPicture;
}

void TestShownIcons::shownIcon()
{
    QFETCH(QString, stored);
    QFETCH(QString, command);
    QFETCH(QColor, colour);
    const QIcon icon = ShownIcons::For(Expand(stored), Expand(command));
    QVERIFY(!icon.isNull());
    QVERIFY2(Shows(icon, colour), qPrintable(u"shows "_s + Describe(icon)));
}

void TestShownIcons::outsideInputRefused_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("Fifo") << u"@/pictures/fifo.png"_s;
    QTest::newRow("Folder") << u"@/pictures/folder.png"_s;
    QTest::newRow("LargerThanOneMiB") << u"@/pictures/large.png"_s;
    QTest::newRow("TooManyPixels") << u"@/pictures/huge.png"_s;
    QTest::newRow("TallAndThin") << u"@/pictures/tall.png"_s;
    QTest::newRow("WideAndFlat") << u"@/pictures/wide.png"_s;
    QTest::newRow("NotAPictureSuffix") << u"@/pictures/picture.txt"_s;
    QTest::newRow("DeviceThroughLink") << u"@/pictures/device.png"_s;
    QTest::newRow("ClimbsOutOfTheTheme") << u"../escaped"_s;
    QTest::newRow("RelativePath") << u"sub/fixture-sub"_s;
}

// Each stored value would show a picture if it were taken; refused, the program's icon shows.
void TestShownIcons::outsideInputRefused()
{
    QFETCH(QString, stored);
    FifoWatchdog watchdog(Path(u"pictures/fifo.png"_s));
    const QIcon icon = ShownIcons::For(Expand(stored), u"fixture-prog"_s);
    const bool shown = Shows(icon, Program);
    QVERIFY2(!watchdog.Stop(), "the lookup waited on a FIFO");
    QVERIFY2(shown, qPrintable(u"shows "_s + Describe(icon)));
}

void TestShownIcons::missingTheme_data()
{
    QTest::addColumn<QStringList>("searchPaths");
    QTest::addColumn<QString>("theme");
    QTest::newRow("EmptyFolder") << QStringList{u"@/empty"_s} << u"breeze"_s;
    QTest::newRow("NoSuchFolder") << QStringList{u"@/nowhere"_s} << u"breeze"_s;
    QTest::newRow("NoSuchTheme") << QStringList{u"@/icons"_s} << u"NoSuchTheme"_s;
}

// Nothing to be found is no fault: the generic picture shows.
void TestShownIcons::missingTheme()
{
    QFETCH(QStringList, searchPaths);
    QFETCH(QString, theme);
    for (QString& path : searchPaths)
        path = Expand(path);
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);
    for (const auto& [stored, command] : {std::pair(u"fixture-editor"_s, u"fixture-prog"_s),
                                          std::pair(QString(), u"/usr/bin/fixture-prog"_s)}) {
        const QIcon icon = ShownIcons::For(stored, command);
        QVERIFY2(Shows(icon, GenericPicture), qPrintable(u"shows "_s + Describe(icon)));
    }
    QCOMPARE(ProgramIcons::ChoiceFor(QString(), u"fixture-prog"_s), QString());
}

void TestShownIcons::bareWindowManager_data()
{
    QTest::addColumn<QString>("searchPath");
    QTest::addColumn<QString>("given"); // by the platform, before the first lookup
    QTest::addColumn<QString>("theme"); // after it
    QTest::addColumn<QColor>("editor"); // what the theme shows for fixture-editor
    QTest::newRow("NoTheme") << u"icons"_s << QString() << u"breeze"_s << Editor;
    QTest::newRow("HicolorAlone") << u"icons"_s << u"hicolor"_s << u"breeze"_s << Editor;
    QTest::newRow("DesktopsTheme") << u"icons"_s << u"Zzz"_s << u"Zzz"_s << OtherTheme;
    QTest::newRow("DesktopsThemeMissing") << u"icons"_s << u"Gone"_s << u"Gone"_s << GenericPicture;
    QTest::newRow("NoFullTheme") << u"bare"_s << QString() << u"hicolor"_s << GenericPicture;
}

void TestShownIcons::bareWindowManager()
{
    QFETCH(QString, searchPath);
    QFETCH(QString, given);
    QFETCH(QString, theme);
    QFETCH(QColor, editor);
    QIcon::setThemeSearchPaths({Path(searchPath)});
    QIcon::setThemeName(given);
    // A session that names its own data folders only: /usr/share/pixmaps is searched all the same.
    const ScopedVariable dataDirs("XDG_DATA_DIRS", QFile::encodeName(Path(u"share"_s)));
    ShownIcons::Forget();
    QCOMPARE(QIcon::themeName(), given); // nothing is done before a lookup

    const QIcon icon = ShownIcons::For(u"fixture-editor"_s, u"x"_s);
    QCOMPARE(QIcon::themeName(), theme);
    QCOMPARE(QIcon::fallbackThemeName(), u"hicolor"_s);
    QVERIFY2(Shows(icon, editor), qPrintable(u"shows "_s + Describe(icon)));
    // Many programs have their icon in the unthemed folders alone.
    const QStringList unthemed = QIcon::fallbackSearchPaths();
    QVERIFY2(unthemed.contains(Path(u"share/pixmaps"_s)), qPrintable(unthemed.join(u", ")));
    QVERIFY2(unthemed.contains(u"/usr/share/pixmaps"_s), qPrintable(unthemed.join(u", ")));
    QVERIFY(Shows(ShownIcons::For(QString(), u"fixture-pixmap-only"_s), PixmapOnly));
}

void TestShownIcons::choice_data()
{
    QTest::addColumn<QString>("entryIcon");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("stored");
    QTest::newRow("EntryIcon") << u"fixture-editor"_s << u"fixture-prog"_s << u"fixture-editor"_s;
    QTest::newRow("EntryIconAsGiven") << u"not-in-theme"_s << u"fixture-prog"_s << u"not-in-theme"_s;
    QTest::newRow("EntryPath") << u"/opt/app/icon.png"_s << u"fixture-prog"_s << u"/opt/app/icon.png"_s;
    QTest::newRow("Program") << QString() << u"/usr/bin/fixture-prog %f"_s << u"fixture-prog"_s;
    QTest::newRow("ProgramInInheritedTheme")
        << QString() << u"fixture-hicolor-only"_s << u"fixture-hicolor-only"_s;
    QTest::newRow("ProgramNotInTheme") << QString() << u"no-such-program-4711"_s << QString();
    QTest::newRow("ProgramByShorterName") << QString() << u"fixture-prog-nightly"_s << QString();
    QTest::newRow("DocumentGenericType") << QString() << u"xdg-open report.pdf"_s << u"x-office-document"_s;
    QTest::newRow("Nothing") << QString() << QString() << QString();
}

void TestShownIcons::choice()
{
    QFETCH(QString, entryIcon);
    QFETCH(QString, command);
    QFETCH(QString, stored);
    QCOMPARE(ProgramIcons::ChoiceFor(entryIcon, command), stored);
}

// A program installed while the bar runs gets its icon when its button is added.
void TestShownIcons::choiceSeesIconsInstalledDuringTheRun()
{
    QVERIFY(Shows(ShownIcons::For(QString(), u"fixture-late"_s), GenericPicture));
    WriteIcon(u"icons/breeze/16x16/apps/fixture-late.png"_s, Late);
    const QString stored = ProgramIcons::ChoiceFor(QString(), u"fixture-late --x"_s);
    QCOMPARE(stored, u"fixture-late"_s);
    const QIcon icon = ShownIcons::For(stored, u"fixture-late --x"_s);
    QVERIFY2(Shows(icon, Late), qPrintable(u"shows "_s + Describe(icon)));
    QVERIFY(QFile::remove(Path(u"icons/breeze/16x16/apps/fixture-late.png"_s)));
}

// A button added before any icon was shown: its choice is made in the full theme the lookups will use.
void TestShownIcons::choiceOnABareWindowManager()
{
    QIcon::setThemeName(QString());
    ShownIcons::Forget();
    QCOMPARE(ProgramIcons::ChoiceFor(QString(), u"fixture-editor --x"_s), u"fixture-editor"_s);
    QCOMPARE(QIcon::themeName(), u"breeze"_s);
}

void TestShownIcons::answersAreKeptForTheRun()
{
    WriteIcon(u"pictures/kept.png"_s, Picture);
    const QString stored = Path(u"pictures/kept.png"_s);
    const QIcon first = ShownIcons::For(stored, u"fixture-prog"_s);
    QVERIFY(Shows(first, Picture));
    QVERIFY(QFile::remove(stored));
    // Looked up again, the picture would be gone. Commands of the same program share the answer.
    for (const QString& command : {u"fixture-prog"_s, u"/usr/bin/fixture-prog --other"_s}) {
        const QIcon again = ShownIcons::For(stored, command);
        QCOMPARE(again.cacheKey(), first.cacheKey());
    }
    ShownIcons::Forget();
    QVERIFY(Shows(ShownIcons::For(stored, u"fixture-prog"_s), Program));
}

// The desktop changed its theme: what the old one lacked may be found now.
void TestShownIcons::anotherThemeIsNoticed()
{
    QVERIFY(Shows(ShownIcons::For(QString(), u"fixture-zzz-only"_s), GenericPicture));
    QIcon::setThemeName(u"Zzz"_s);
    // What was kept for the old theme is not shown at once under the new one.
    QVERIFY(!ShownIcons::Known(QString(), u"fixture-zzz-only"_s));
    const QIcon icon = ShownIcons::For(QString(), u"fixture-zzz-only"_s);
    QVERIFY2(Shows(icon, OtherTheme), qPrintable(u"shows "_s + Describe(icon)));
}

// Sets a file's or folder's time of change this many seconds back.
bool SetChanged(const QString& path, int secondsAgo)
{
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ::time(nullptr) - secondsAgo;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

void TestShownIcons::iconCacheOfATheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("current"); // no folder newer than the cache
    QTest::addColumn<QColor>("colour");
    QTest::newRow("InCurrentCache") << u"fixture-cached"_s << true << Program;
    // Added to a folder after the cache was written: that folder is newer than the cache, the theme's not.
    QTest::newRow("AddedSinceCache") << u"fixture-added"_s << false << Late;
}

// GTK's icon-theme.cache, as packages leave it beside the themes they install: it is read instead of the
// theme's folders while it is current.
void TestShownIcons::iconCacheOfATheme()
{
    QFETCH(QString, name);
    QFETCH(bool, current);
    QFETCH(QColor, colour);
    const QString tool = QStandardPaths::findExecutable(u"gtk-update-icon-cache"_s);
    QVERIFY2(!tool.isEmpty(), "gtk-update-icon-cache is not installed (adwaita-icon-theme needs it)");
    const QString folder = "cached/"_L1 + QString::fromLatin1(QTest::currentDataTag());
    const QString theme = folder + "/cached"_L1;
    WriteTheme(theme, "");
    WriteIcon(theme + "/16x16/apps/fixture-cached.png"_L1, Program);
    QCOMPARE(QProcess::execute(tool, {u"--quiet"_s, u"--force"_s, Path(theme)}), 0);
    const QString cache = Path(theme + "/icon-theme.cache"_L1);
    QVERIFY(QFileInfo::exists(cache));
    WriteIcon(theme + "/16x16/apps/fixture-added.png"_L1, Late);
    // Times clearly apart, whatever the file system's clock resolution.
    QVERIFY(SetChanged(Path(theme), 7200));
    QVERIFY(SetChanged(Path(theme + "/16x16"_L1), 7200));
    QVERIFY(SetChanged(Path(theme + "/16x16/apps"_L1), current ? 7200 : 600));
    QVERIFY(SetChanged(cache, 3600));

    QIcon::setThemeSearchPaths({Path(folder)});
    QIcon::setThemeName(u"cached"_s);
    ShownIcons::Forget();
    const QIcon icon = ShownIcons::For(QString(), name);
    QVERIFY2(Shows(icon, colour), qPrintable(u"shows "_s + Describe(icon)));
}

void TestShownIcons::genericPictureHasBothSizes()
{
    const QIcon generic = ProgramIcons::Generic();
    QVERIFY(!generic.isNull());
    const QList<QSize> sizes = generic.availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)),
             qPrintable(QDebug::toString(sizes)));
    // Drawn, not empty: some pixels opaque, some not.
    const QImage image = Pixels(generic);
    QCOMPARE(image.pixelColor(8, 8).alpha(), 255);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

// The machine's own themes (adwaita-icon-theme and hicolor, installed by tools/setup.sh), found the way the
// program finds them on a bare window manager: no theme name, the platform's folders.
void TestShownIcons::realThemesOfTheMachine()
{
    QVERIFY2(QFileInfo::exists(u"/usr/share/icons/Adwaita/index.theme"_s),
             "adwaita-icon-theme is not installed (tools/setup.sh test)");
    const ScopedVariable dataDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    ShownIcons::Forget();
    const QImage generic = Pixels(ProgramIcons::Generic());
    // Adwaita has these at 24 and 48 pixels and in its scalable folders, hicolor none of them.
    for (const auto& [stored, command] :
         {std::pair(u"utilities-terminal"_s, u"no-such-program-4711"_s),
          std::pair(QString(), u"/usr/bin/utilities-terminal -e top"_s),
          std::pair(QString(), u"xdg-open /tmp"_s), std::pair(QString(), u"xdg-open /tmp/notes.txt"_s)}) {
        const QIcon icon = ShownIcons::For(stored, command);
        const QImage image = Pixels(icon);
        QVERIFY2(image.size() == QSize(16, 16) && image != generic,
                 qPrintable(command + u" shows "_s + Describe(icon) + u" in theme "_s + QIcon::themeName()));
    }
    QCOMPARE(QIcon::themeName(), u"Adwaita"_s);
}

QTEST_MAIN(TestShownIcons)
#include "tst_shown_icons.moc"
