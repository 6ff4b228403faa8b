/*
 * Checks how desktop entry files are read and turned into command lines. Each test writes an
 * entry's text into one shared temporary directory, reads it back through ReadDesktopEntry, and
 * compares the resulting name, command, icon or terminal flag. Several tests pass that entry on to
 * CommandLineFor, and some split the line again with SplitWords to show that no word boundary is
 * lost. The data functions supply the rows that their test of the same name fetches.
 */
#include "CommandLine.h"
#include "DesktopEntry.h"
#include "Fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Installed applications as their desktop entry files describe them: the name in the user's language, the
// command with its field codes dealt with, and programs that ask for a terminal.
class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    // A failure here makes Qt Test skip the test functions, since each of them needs the directory
    // to write its entry.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void exec_data();
    void exec();
    void localizedName_data();
    void localizedName();
    void withoutExecThereIsNoCommand();
    void notADesktopEntry_data();
    void notADesktopEntry();
    void terminalEntriesRunInTheTableTerminal();
    void terminalKey_data();
    void terminalKey();
    void actionGroupsStayOutOfTheEntry();

private:
    QString Write(const QString& name, const QByteArray& text);
    // Shared by all tests and removed with its contents when the test object is destroyed.
    QTemporaryDir dir_;
};

// Puts the text in the shared directory and returns its full path, or an empty string if the file
// cannot be opened. Opening for writing truncates, so data rows can reuse one file name. The file
// is closed when the function returns, which flushes the text before a caller reads it.
QString TestDesktopEntry::Write(const QString& name, const QByteArray& text)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    return path;
}

void TestDesktopEntry::exec_data()
{
    QTest::addColumn<QByteArray>("execLine"); // as written in the file
    QTest::addColumn<QStringList>("command");
    QTest::newRow("FileListRemoved") << QByteArray("gimp %U") << QStringList{u"gimp"_s};
    QTest::newRow("EveryFileCodeRemoved")
        << QByteArray("app %f --x %F %u %U") << QStringList{u"app"_s, u"--x"_s};
    QTest::newRow("DeprecatedCodesRemoved")
        << QByteArray("app %d %D %n %N %v %m -y") << QStringList{u"app"_s, u"-y"_s};
    // One field code becomes two words here: the option and the value of the Icon key.
    QTest::newRow("IconExpanded") << QByteArray("app %i")
                                  << QStringList{u"app"_s, u"--icon"_s, u"app-icon"_s};
    QTest::newRow("NameExpanded") << QByteArray("app --title %c")
                                  << QStringList{u"app"_s, u"--title"_s, u"Tool"_s};
    QTest::newRow("LocationExpanded") << QByteArray("app %k") << QStringList{u"app"_s, u"@/entry.desktop"_s};
    QTest::newRow("PercentEscaped") << QByteArray("printf 100%%") << QStringList{u"printf"_s, u"100%"_s};
    // Two rounds of unescaping are at work. The file holds a \\"b\\" \\$c inside the quotes; the
    // value's own escapes turn that into a \"b\" \$c, and the quoting rules then leave a "b" $c as
    // a single word.
    QTest::newRow("QuotedArguments") << QByteArray("\"/opt/My App/run\" --say \"a \\\\\"b\\\\\" \\\\$c\"")
                                     << QStringList{u"/opt/My App/run"_s, u"--say"_s, u"a \"b\" $c"_s};
    // The value's own escapes come first: "\\s" is a blank, which separates words unless quoted.
    QTest::newRow("StringEscapes") << QByteArray("\"/opt/a\\sb/run\" x\\sy two\\\\three")
                                   << QStringList{u"/opt/a b/run"_s, u"x"_s, u"y"_s, u"two\\three"_s};
    // A broken Exec value costs only the command: exec() still expects an entry, with an empty
    // word list.
    QTest::newRow("UnclosedQuote") << QByteArray("app \"open") << QStringList();
}

void TestDesktopEntry::exec()
{
    QFETCH(QByteArray, execLine);
    QFETCH(QStringList, command);
    const QString path =
        Write(u"entry.desktop"_s, "[Desktop Entry]\nType=Application\nName=Tool\nIcon=app-icon\n"
                                  "Exec=" +
                                      execLine + "\n");
    // Rows write "@" for the temporary directory, whose path differs between runs. With %k,
    // "@/entry.desktop" thus becomes the full path of the file just written.
    for (QString& word : command)
        word.replace(u"@"_s, dir_.path());
    const auto entry = ReadDesktopEntry(path, u"C"_s);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->command, command);
    // The command line that goes into the command box splits back into the same words.
    QCOMPARE(SplitWords(CommandLineFor(*entry, {})), command);
}

void TestDesktopEntry::localizedName_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::newRow("LanguageAndCountry") << u"de_CH.UTF-8"_s << u"Rechner (Schweiz)"_s;
    QTest::newRow("LanguageOnly") << u"de_AT.UTF-8"_s << u"Rechner"_s;
    // The encoding sits between country and modifier and has to be dropped. With no key for sr_RS,
    // the match on sr@latin must win over plain sr, which the file also offers.
    QTest::newRow("Modifier") << u"sr_RS.UTF-8@latin"_s << u"Kalkulator"_s;
    QTest::newRow("NoTranslation") << u"fr_FR.UTF-8"_s << u"Calculator"_s;
    QTest::newRow("PlainC") << u"C"_s << u"Calculator"_s;
}

void TestDesktopEntry::localizedName()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    // The action group comes last with its own Name and Exec, so a reader that let later groups
    // overwrite earlier ones would return "New".
    const QString path = Write(u"calc.desktop"_s, "[Desktop Entry]\nType=Application\nName=Calculator\n"
                                                  "Name[de]=Rechner\nName[de_CH]=Rechner (Schweiz)\n"
                                                  "Name[sr@latin]=Kalkulator\nName[sr]=\xd0\x9a\n"
                                                  "Exec=calc\n"
                                                  "[Desktop Action new]\nName=New\nExec=calc --new\n");
    const auto entry = ReadDesktopEntry(path, locale);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->name, name);
    QCOMPARE(entry->command, QStringList{u"calc"_s});
}

void TestDesktopEntry::withoutExecThereIsNoCommand()
{
    const QString path =
        Write(u"link.desktop"_s, "[Desktop Entry]\nType=Link\nName=Home page\nURL=https://example.org/\n");
    const auto entry = ReadDesktopEntry(path, u"C"_s);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->name, u"Home page"_s);
    QVERIFY(entry->command.isEmpty());
    // An empty command gives an empty line even though a terminal is offered, never a bare "xterm
    // -e".
    QCOMPARE(CommandLineFor(*entry, {u"xterm -e"_s}), QString());
}

void TestDesktopEntry::notADesktopEntry_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("NoGroup") << QByteArray("Exec=rm -rf /\n");
    QTest::newRow("OtherGroup") << QByteArray("[Settings]\nExec=x\n");
    // The length is given because the bytes contain zeros, at which the constructor would
    // otherwise stop. The literal is split after \x7f because the E that follows is a hex digit
    // and would join the escape.
    QTest::newRow("Binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0",
                                          10);
}

void TestDesktopEntry::notADesktopEntry()
{
    QFETCH(QByteArray, text);
    QCOMPARE(ReadDesktopEntry(Write(u"other.desktop"_s, text)), std::nullopt);
    // A file that was never written gives the same result as one without the expected group.
    QCOMPARE(ReadDesktopEntry(dir_.filePath(u"missing.desktop"_s)), std::nullopt);
}

void TestDesktopEntry::terminalEntriesRunInTheTableTerminal()
{
    // The first installed terminal of the installation's list; "env" stands in for one that is installed.
    InstallationFile installation(
        u"[Terminal]\ncandidates=\"no-such-terminal-orvane -e|env --|xterm -e\"\n"_s);
    const QString path =
        Write(u"top.desktop"_s, "[Desktop Entry]\nType=Application\nName=Top\nTerminal=true\n"
                                "Exec=top -d \"1 5\" %F\n");
    const auto entry = ReadDesktopEntry(path, u"C"_s);
    QVERIFY(entry.has_value());
    QVERIFY(entry->terminal);
    const QString line = CommandLineFor(*entry, installation.Settings().TerminalCandidates());
    // "no-such-terminal-orvane" is not found, so "env --" is taken and xterm is not reached. The
    // argument holding a blank is quoted again, which keeps it one word when the line is split
    // below.
    QCOMPARE(line, u"env -- top -d \"1 5\""_s);
    QCOMPARE(SplitWords(line), (QStringList{u"env"_s, u"--"_s, u"top"_s, u"-d"_s, u"1 5"_s}));

    // Without any installed terminal, the first is named, so a start tells which one is missing.
    InstallationFile none(u"[Terminal]\ncandidates=\"no-such-terminal-orvane -e\"\n"_s);
    QCOMPARE(CommandLineFor(*entry, none.Settings().TerminalCandidates()),
             u"no-such-terminal-orvane -e top -d \"1 5\""_s);
}

void TestDesktopEntry::terminalKey_data()
{
    QTest::addColumn<QByteArray>("line"); // empty: no Terminal key
    QTest::addColumn<bool>("terminal");
    QTest::newRow("True") << QByteArray("Terminal=true\n") << true;
    QTest::newRow("False") << QByteArray("Terminal=false\n") << false;
    QTest::newRow("Absent") << QByteArray() << false;
}

void TestDesktopEntry::terminalKey()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, terminal);
    // The row's text carries its own newline, so the empty row leaves the file without the key and
    // without a blank line.
    const QString path =
        Write(u"term.desktop"_s, "[Desktop Entry]\nType=Application\nName=Tool\n" + line + "Exec=tool\n");
    const auto entry = ReadDesktopEntry(path, u"C"_s);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->terminal, terminal);
    InstallationFile installation(u"[Terminal]\ncandidates=\"env --\"\n"_s);
    // A terminal is on offer in every row, so only the entry's flag decides whether the prefix
    // appears.
    QCOMPARE(CommandLineFor(*entry, installation.Settings().TerminalCandidates()),
             terminal ? u"env -- tool"_s : u"tool"_s);
}

// An action's own keys, including those the entry itself does not give, describe the action only.
void TestDesktopEntry::actionGroupsStayOutOfTheEntry()
{
    const QString path = Write(u"actions.desktop"_s,
                               "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n"
                               "Actions=new;admin;\n"
                               "[Desktop Action new]\nName=New Window\nExec=editor --new\nIcon=window-new\n"
                               "[Desktop Action admin]\nName=As Administrator\nExec=pkexec editor\n"
                               "Terminal=true\nName[de]=Als Verwalter\n");
    // A German locale is needed here: the only Name[de] belongs to an action, and would be picked
    // if it leaked into the entry.
    const auto entry = ReadDesktopEntry(path, u"de_DE.UTF-8"_s);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->name, u"Editor"_s);
    QCOMPARE(entry->command, QStringList{u"editor"_s});
    QCOMPARE(entry->icon, QString());
    QVERIFY(!entry->terminal);
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"
