/*
 * Checks how a command line becomes icon theme names: the one name that stands for it, the list of
 * names to try in order, and the filter for names that may be asked of a theme. The tables hold
 * plain texts, in which "@" is replaced by the path of a temporary folder just before the call.
 * initTestCase has to make that folder and its docs subfolder first, because two rows need a
 * folder that exists on disk.
 */
#include "ProgramIconNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The icon theme names a command's program goes by, from the command line alone; wrappers looked through,
// documents by their type. Run without any window system, as the rules need none.
class TestProgramIconNames : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this once before the other tests, and if it fails none of them runs.
    void initTestCase();
    void nameForCommand_data();
    void nameForCommand();
    void namesForCommand_data();
    void namesForCommand();
    void themeName_data();
    void themeName();

private:
    // Works on its own copy of the text. It replaces each "@", so the mailto row changes too; its
    // result hangs on the scheme and not on the address.
    QString Expand(QString text) const { return text.replace(u'@', root_.path()); }

    QTemporaryDir root_;
};

void TestProgramIconNames::initTestCase()
{
    QVERIFY(root_.isValid());
    QVERIFY(QDir().mkpath(root_.filePath(u"docs"_s)));
    // Nothing of Qt Gui is loaded: the rules run in a process without one.
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void TestProgramIconNames::nameForCommand_data()
{
    QTest::addColumn<QString>("command"); // "@" stands for the fixture folder
    QTest::addColumn<QString>("name");
    QTest::newRow("Program") << u"firefox --private-window"_s << u"firefox"_s;
    QTest::newRow("Path") << u"/usr/bin/gimp %f"_s << u"gimp"_s;
    QTest::newRow("QuotedPathWithBlanks") << u"\"/opt/My Apps/tool\" --x"_s << u"tool"_s;
    QTest::newRow("SingleQuotedPath") << u"'/opt/My Apps/tool'"_s << u"tool"_s;
    // Backslashes separate folders as well, and the ending .EXE goes in either case, while the
    // name keeps its own capitals.
    QTest::newRow("WindowsProgram") << u"C:\\tools\\Notepad.EXE /a"_s << u"Notepad"_s;
    QTest::newRow("Exe") << u"setup.exe"_s << u"setup"_s;
    QTest::newRow("EnvAssignments") << u"env LANG=C GDK_SCALE=2 inkscape --x"_s << u"inkscape"_s;
    // The options -u and --chdir take a value, so HOME and /tmp have to be skipped with them;
    // otherwise HOME would pass for the program. -i takes none.
    QTest::newRow("EnvOptions") << u"env -i -u HOME --chdir /tmp /usr/bin/prog --x"_s << u"prog"_s;
    QTest::newRow("WrappersInARow") << u"nice -n 10 nohup setsid prog"_s << u"prog"_s;
    QTest::newRow("Sudo") << u"sudo -u admin synaptic"_s << u"synaptic"_s;
    QTest::newRow("EndOfOptions") << u"env -- prog"_s << u"prog"_s;
    // With no program left after the assignments, the wrapper's own name is used.
    QTest::newRow("WrapperAlone") << u"env A=1"_s << u"env"_s;
    // A shell is not looked through: its -c text is a script that may start several programs, as
    // here.
    QTest::newRow("Shell") << u"sh -c 'firefox; gimp'"_s << u"sh"_s;
    QTest::newRow("Bash") << u"/bin/bash -c x"_s << u"bash"_s;
    // The application ID is kept whole; its last part is not cut off like a file ending.
    QTest::newRow("Flatpak") << u"flatpak run --branch=stable org.gimp.GIMP"_s << u"org.gimp.GIMP"_s;
    QTest::newRow("Empty") << QString() << QString();
    QTest::newRow("Blank") << u"   "_s << QString();
    // The last part of the path is "..", which names no file, so there is no name at all.
    QTest::newRow("NoFileName") << u"/usr/bin/.."_s << QString();
    QTest::newRow("OpenDocument") << u"xdg-open \"/home/u/My report.pdf\""_s << u"application-pdf"_s;
    // The slash at the end is enough: this folder need not exist.
    QTest::newRow("OpenFolderBySlash") << u"xdg-open /nowhere/u/"_s << u"folder"_s;
    // No slash and no file ending here, so only a look at the disk can tell that docs is a folder.
    QTest::newRow("OpenFolder") << u"xdg-open @/docs"_s << u"folder"_s;
    QTest::newRow("GioOpen") << u"gio open notes.txt"_s << u"text-plain"_s;
    QTest::newRow("OpenFileUrl") << u"xdg-open file:///home/u/a.png"_s << u"image-png"_s;
    QTest::newRow("OpenWebPage") << u"xdg-open https://example.org/x"_s << u"web-browser"_s;
    QTest::newRow("OpenOtherUrl") << u"xdg-open mailto:u@example.org"_s << u"xdg-open"_s;
    QTest::newRow("XdgOpenAlone") << u"xdg-open"_s << u"xdg-open"_s;
    // An option is not a document, so the opener's own name remains.
    QTest::newRow("XdgOpenOption") << u"xdg-open --version"_s << u"xdg-open"_s;
    // Only "gio open" opens a document; with other subcommands the file named is ignored.
    QTest::newRow("GioOther") << u"gio info x.pdf"_s << u"gio"_s;
}

void TestProgramIconNames::nameForCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QCOMPARE(ProgramIconNames::NameForCommand(Expand(command)), name);
}

void TestProgramIconNames::namesForCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Program") << u"/usr/bin/gimp %f"_s << QStringList{u"gimp"_s};
    // The order is that of trying: the exact type, then the generic icon for its kind, then the
    // opener.
    QTest::newRow("Document") << u"xdg-open report.pdf"_s
                              << QStringList{u"application-pdf"_s, u"x-office-document"_s, u"xdg-open"_s};
    QTest::newRow("Folder") << u"gio open @/docs"_s << QStringList{u"folder"_s, u"gio"_s};
    // No command gives an empty list, not a list with one empty name.
    QTest::newRow("Nothing") << u""_s << QStringList();
}

void TestProgramIconNames::namesForCommand()
{
    QFETCH(QString, command);
    QFETCH(QStringList, names);
    QCOMPARE(ProgramIconNames::NamesForCommand(Expand(command)), names);
}

void TestProgramIconNames::themeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("askable");
    QTest::newRow("Plain") << u"firefox"_s << true;
    QTest::newRow("Dotted") << u"org.gimp.GIMP"_s << true;
    QTest::newRow("Empty") << QString() << false;
    QTest::newRow("Path") << u"apps/firefox"_s << false;
    QTest::newRow("WindowsPath") << u"apps\\firefox"_s << false;
    // Refused although it names no parent folder: the two dots are enough. Single dots between
    // words are fine, as in the dotted row.
    QTest::newRow("Climbs") << u"..x"_s << false;
    QTest::newRow("Dot") << u"."_s << false;
    QTest::newRow("Resource") << u":/pictures/program.png"_s << false;
    // QChar() is the NUL character, placed in the middle, where code that ends a text at NUL would
    // see only "fire".
    QTest::newRow("Nul") << u"fire"_s + QChar() + u"fox"_s << false;
    // The limit is inclusive: 255 characters pass, 256 do not.
    QTest::newRow("Longest") << QString(255, u'a') << true;
    QTest::newRow("TooLong") << QString(256, u'a') << false;
}

// What may be asked of a theme: a name, never a path or anything that leaves the theme's folders.
void TestProgramIconNames::themeName()
{
    QFETCH(QString, name);
    QFETCH(bool, askable);
    QCOMPARE(ProgramIconNames::IsThemeName(name), askable);
}

QTEST_GUILESS_MAIN(TestProgramIconNames)
#include "tst_program_icon_names.moc"
