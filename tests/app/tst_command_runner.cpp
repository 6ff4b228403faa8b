/*
 * Checks the launcher from the text of a command line to the running program, with small shell
 * scripts as the programs. The scripts go into one temporary folder shared by the tests; the
 * recorder script made in initTestCase writes its arguments into a marker file and then creates a
 * ".done" file, which a test waits for before ReadMarker reads the marker. Program tables come
 * from text given in the test or from the shipped installation file. Failures are compared either
 * as returned by the runner or as shown through the fake message service. In the data rows "@"
 * stands for a path known only at run time.
 */
#include "CommandRunner.h"
#include "Fakes.h"
#include "ScopedVariable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The launcher: how a line is split into words, which program it names and why one cannot start, and real
// processes started without a shell in a folder of their own.
class TestCommandRunner : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, and skips the tests when it fails.
    void initTestCase();

    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row.
    void split_data();
    void split();
    void quotedWordsSplitBack_data();
    void quotedWordsSplitBack();
    void wholeLineNamingAProgram_data();
    void wholeLineNamingAProgram();
    void lookUp_data();
    void lookUp();
    void startsARealProcessWithPlainArguments_data();
    void startsARealProcessWithPlainArguments();
    void startedProgramsRunInTheGivenFolder();
    void fixedLinesGoThroughTheProgramTable();
    void cannotStart_data();
    void cannotStart();
    void earlyExit_data();
    void earlyExit();
    void failureIsToldWithItsReason();
    void shippedTableTellsWhatIsMissing_data();
    void shippedTableTellsWhatIsMissing();
    void fixedButtonNeedsEveryProgram_data();
    void fixedButtonNeedsEveryProgram();

private:
    QString WriteScript(const QString& name, const QByteArray& body, bool executable = true);
    static QStringList ReadMarker(const QString& path);

    QTemporaryDir dir_;
    QString recorder_; // writes its arguments, one a line, into the file its first argument names
};

// Writes or overwrites a file in the temporary folder and gives its path, or an empty text if it
// cannot be opened. A folder within the name must exist already.
QString TestCommandRunner::WriteScript(const QString& name, const QByteArray& body, bool executable)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(body);
    // Closed before anyone runs it, because Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    // Sets the permissions as a whole, so without the executable flag a file is left unexecutable
    // even if it was executable before.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                        (executable ? QFile::ExeOwner : QFile::Permissions()));
    return path;
}

// Gives the lines of a marker file, or an empty list when it cannot be opened.
QStringList TestCommandRunner::ReadMarker(const QString& path)
{
    QFile marker(path);
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'));
    // The last line ends with a newline too, so splitting "one\nran\n" gives "one", "ran" and an
    // empty piece, which is dropped here.
    lines.removeLast();
    return lines;
}

void TestCommandRunner::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The script takes its first argument off as the output file and adds each other argument as a
    // line of its own; printf '%s\n' keeps backslashes and leading dashes as they are. The line
    // "ran" marks the end even when there were no arguments. The ".done" file comes last, so once
    // it exists the marker is complete.
    recorder_ =
        WriteScript(u"recorder"_s, "#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                                   "\"$out\"; done\nprintf 'ran\\n' >> \"$out\"\ntouch \"$out.done\"\n");
    QVERIFY(!recorder_.isEmpty());
}

// The lines are C++ literals, so each backslash is doubled: a\\\\b in a row is the typed text
// a\\b, and its expected word a\\b is the text a\b.
void TestCommandRunner::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    const QString home = QDir::homePath();
    // Lines the earlier splitting (blanks and double quotes only) accepted split as they did.
    QTest::newRow("NameAlone") << u"control"_s << QStringList{u"control"_s};
    QTest::newRow("WindowsDriveNoBackslash") << u"explorer c:"_s << QStringList{u"explorer"_s, u"c:"_s};
    QTest::newRow("WindowsTrailingBackslashKept")
        << u"explorer a:\\"_s << QStringList{u"explorer"_s, u"a:\\"_s};
    // A backslash before an ordinary character stays, which keeps Windows paths whole. It escapes
    // only where a blank, a quote or another backslash follows, as in the rows further down.
    QTest::newRow("WindowsPathBackslashesKept")
        << u"c:\\windows\\notepad.exe c:\\autoexec.bat"_s
        << QStringList{u"c:\\windows\\notepad.exe"_s, u"c:\\autoexec.bat"_s};
    // The quotes keep the blank in the path and go away themselves; the backslashes before P, A
    // and a stay in double quotes too.
    QTest::newRow("WindowsQuotedPathWithBlanks")
        << u"\"C:\\Program Files\\App\\app.exe\" /s"_s
        << QStringList{u"C:\\Program Files\\App\\app.exe"_s, u"/s"_s};
    QTest::newRow("QuotedArgument") << u"echo \"two words\" three"_s
                                    << QStringList{u"echo"_s, u"two words"_s, u"three"_s};
    QTest::newRow("ExtraBlanks") << u"  xterm   -e   top  "_s << QStringList{u"xterm"_s, u"-e"_s, u"top"_s};
    // Only blanks part words, so the semicolon stays on "a;" while "&&" and "|", with blanks
    // around them, are words of their own.
    QTest::newRow("ShellCharactersArePlain")
        << u"echo a; rm -rf x && $(reboot) | cat > f *"_s
        << QStringList{u"echo"_s,      u"a;"_s, u"rm"_s,  u"-rf"_s, u"x"_s, u"&&"_s,
                       u"$(reboot)"_s, u"|"_s,  u"cat"_s, u">"_s,   u"f"_s, u"*"_s};
    QTest::newRow("VariablesArePlain")
        << u"echo $HOME \"$HOME\""_s << QStringList{u"echo"_s, u"$HOME"_s, u"$HOME"_s};
    // What a shell's words add.
    QTest::newRow("SingleQuotes") << u"sh -c 'echo hi'"_s << QStringList{u"sh"_s, u"-c"_s, u"echo hi"_s};
    // Between single quotes nothing has a meaning: the backslash, the double quotes and the dollar
    // sign all arrive unchanged.
    QTest::newRow("SingleQuotesKeepEverything")
        << u"echo 'a\\b \"c\" $d'"_s << QStringList{u"echo"_s, u"a\\b \"c\" $d"_s};
    QTest::newRow("DoubleQuoteEscapes")
        << u"echo \"say \\\"hi\\\" \\\\ \\$x \\q\""_s << QStringList{u"echo"_s, u"say \"hi\" \\ $x \\q"_s};
    QTest::newRow("BackslashEscapesBlank") << u"ls my\\ file"_s << QStringList{u"ls"_s, u"my file"_s};
    QTest::newRow("BackslashEscapesQuotes")
        << u"echo it\\'s \\\"x\\\""_s << QStringList{u"echo"_s, u"it's"_s, u"\"x\""_s};
    QTest::newRow("BackslashEscapesBackslash") << u"echo a\\\\b"_s << QStringList{u"echo"_s, u"a\\b"_s};
    // Quotes do not end a word: the plain a, the quoted parts and the plain f touch each other and
    // make one word with two blanks in it.
    QTest::newRow("QuotedPartsJoin") << u"a\"b c\"'d e'f"_s << QStringList{u"ab cd ef"_s};
    // Quotes with nothing between them make an empty word, while extra blanks, as in the
    // ExtraBlanks row, make none.
    QTest::newRow("EmptyQuotedArgument") << u"prog \"\" ''"_s << QStringList{u"prog"_s, QString(), QString()};
    QTest::newRow("UnclosedQuoteRunsToTheEnd") << u"echo 'a b"_s << QStringList{u"echo"_s, u"a b"_s};
    // A tilde becomes the home folder only at the start of an unquoted word, alone or before a
    // slash. The rows below show where it stays: before a user name, in quotes and inside a word.
    QTest::newRow("TildeAlone") << u"ls ~"_s << QStringList{u"ls"_s, home};
    QTest::newRow("TildeAloneMidLine") << u"ls ~ x"_s << QStringList{u"ls"_s, home, u"x"_s};
    QTest::newRow("TildeSlash") << u"~/bin/tool ~/notes.txt"_s
                                << QStringList{home + u"/bin/tool"_s, home + u"/notes.txt"_s};
    QTest::newRow("TildeUserIsPlain") << u"ls ~bob/x"_s << QStringList{u"ls"_s, u"~bob/x"_s};
    QTest::newRow("TildeQuotedIsPlain") << u"ls '~/x' \"~\""_s << QStringList{u"ls"_s, u"~/x"_s, u"~"_s};
    QTest::newRow("TildeInsideAWordIsPlain")
        << u"ls a~/x --dir=~/y"_s << QStringList{u"ls"_s, u"a~/x"_s, u"--dir=~/y"_s};
}

// Checks the split at two levels: the bare words, then the same words as a program and its
// arguments. Each row needs at least one word, since the first is taken as the program. The
// programs named need not exist for the split to succeed.
void TestCommandRunner::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(SplitWords(line), words);
    const auto call = SplitCommandLine(line);
    QVERIFY(call.has_value());
    QCOMPARE(call->program, words.first());
    QCOMPARE(call->arguments, words.mid(1));
}

// Words with characters that splitting treats specially, so joining has to protect them: blanks,
// quotes, backslashes, a leading tilde and nothing at all.
void TestCommandRunner::quotedWordsSplitBack_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::newRow("Plain") << QStringList{u"xterm"_s, u"-e"_s, u"top"_s};
    QTest::newRow("Blanks") << QStringList{u"/opt/my tools/run"_s, u"two words"_s};
    QTest::newRow("Quotes") << QStringList{u"say"_s, u"\"hi\""_s, u"it's"_s};
    QTest::newRow("Backslashes") << QStringList{u"a\\"_s, u"c:\\x"_s, u"\\\\server"_s, u"\\$x"_s};
    QTest::newRow("Empty") << QStringList{u"prog"_s, QString()};
    QTest::newRow("Tilde") << QStringList{u"~"_s, u"~/x"_s};
    QTest::newRow("ShellCharacters") << QStringList{u"$HOME"_s, u"a;b"_s, u"`x`"_s, u"*"_s};
}

// Compares the words after a round trip and not the joined text, so JoinWords may choose its way
// of quoting as long as SplitWords undoes it.
void TestCommandRunner::quotedWordsSplitBack()
{
    QFETCH(QStringList, words);
    QCOMPARE(SplitWords(JoinWords(words)), words);
}

// Names below the temporary folder, each with a folder part and characters that splitting would
// otherwise act on.
void TestCommandRunner::wholeLineNamingAProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Blanks") << u"My Programs/run me"_s;
    QTest::newRow("Quotes") << u"Bob's \"tools\"/run"_s;
    QTest::newRow("Backslash") << u"back\\slash/run"_s;
}

void TestCommandRunner::wholeLineNamingAProgram()
{
    // As a file picker gives it: an unquoted path that names a program as a whole.
    QFETCH(QString, name);
    // WriteScript creates no folders, so "My Programs/run me" needs "My Programs" made first.
    QVERIFY(QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(name)).path()));
    // The script creates a file named after its own path, which proves that this very program ran.
    const QString path = WriteScript(name, "#!/bin/sh\ntouch \"$0.ran\"\n");
    // Split as words, this path would fall apart at its blanks. Because the file exists by now,
    // the whole line must be taken as the program, with no arguments left.
    const auto call = SplitCommandLine(path);
    QVERIFY(call.has_value());
    QCOMPARE(call->program, path);
    QVERIFY(call->arguments.isEmpty());

    InstallationFile installation(QString{});
    ProcessCommandRunner runner(installation.Settings(), dir_.path());
    QVERIFY(runner.RunCommand(path, WindowStyle::NormalFocus).has_value());
    // RunCommand returns before the program has done its work, so its file is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + u".ran"_s), 10000);
}

void TestCommandRunner::lookUp_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("problem"); // empty: found
    QTest::newRow("OnSearchPath") << u"sh"_s << QString();
    QTest::newRow("AbsolutePath") << u"/bin/sh"_s << QString();
    QTest::newRow("NotOnSearchPath")
        << u"no-such-program-orvane"_s
        << u"no program named \"no-such-program-orvane\" was found on the search "
           "path (PATH)"_s;
    QTest::newRow("MissingPath") << u"/nonexistent/prog"_s << u"\"/nonexistent/prog\" does not exist"_s;
    QTest::newRow("Folder") << u"/tmp"_s << u"\"/tmp\" is a folder, not a program"_s;
    QTest::newRow("NotExecutable") << u"@/plain.txt"_s << u"\"@/plain.txt\" is not marked as executable"_s;
    // The option -x after the interpreter is not part of the name that is told.
    QTest::newRow("MissingInterpreter")
        << u"@/needs-interp"_s
        << u"its first line names the interpreter \"/nonexistent/interp\", which "
           "is not installed"_s;
    // With env on the first line, what counts is the program env is to find and not env itself.
    QTest::newRow("MissingEnvInterpreter")
        << u"@/needs-env-interp"_s
        << u"its first line names the interpreter \"no-such-interp-orvane\", "
           "which is not installed"_s;
    QTest::newRow("Empty") << QString() << u"the command line is empty"_s;
}

void TestCommandRunner::lookUp()
{
    QFETCH(QString, program);
    QFETCH(QString, problem);
    WriteScript(u"plain.txt"_s, "text\n", false);
    WriteScript(u"needs-interp"_s, "#!/nonexistent/interp -x\n");
    WriteScript(u"needs-env-interp"_s, "#!/usr/bin/env no-such-interp-orvane\n");
    // Replaced in both, so the path in the expected reason matches the one that is looked up.
    program.replace(u"@"_s, dir_.path());
    problem.replace(u"@"_s, dir_.path());

    const ProgramLookup lookup = LookUpProgram(program);
    QCOMPARE(lookup.problem, problem);
    // A lookup gives either a path or a reason, never both and never neither. FindProgram must
    // agree with it on the path.
    QCOMPARE(lookup.path.has_value(), problem.isEmpty());
    QCOMPARE(FindProgram(program), lookup.path);
}

void TestCommandRunner::startsARealProcessWithPlainArguments_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("received");
    QTest::newRow("Plain") << u"one two"_s << QStringList{u"one"_s, u"two"_s};
    QTest::newRow("Quoted") << u"\"one two\" 'three four'"_s << QStringList{u"one two"_s, u"three four"_s};
    // Without a shell these are only words: nothing is chained, expanded, piped or redirected. Were a shell
    // to see them, "pwned" would appear in the program's working folder.
    QTest::newRow("Semicolon") << u"a; touch pwned"_s << QStringList{u"a;"_s, u"touch"_s, u"pwned"_s};
    QTest::newRow("And") << u"a && touch pwned"_s << QStringList{u"a"_s, u"&&"_s, u"touch"_s, u"pwned"_s};
    QTest::newRow("Substitution") << u"$(touch pwned) `touch pwned`"_s
                                  << QStringList{u"$(touch"_s, u"pwned)"_s, u"`touch"_s, u"pwned`"_s};
    QTest::newRow("Pipe") << u"a | touch pwned"_s << QStringList{u"a"_s, u"|"_s, u"touch"_s, u"pwned"_s};
    QTest::newRow("Redirection") << u"a > pwned"_s << QStringList{u"a"_s, u">"_s, u"pwned"_s};
}

void TestCommandRunner::startsARealProcessWithPlainArguments()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, received);
    QTemporaryDir work; // fresh for every row: nothing an earlier run left can be found here
    QVERIFY(work.isValid());
    // The marker lies outside the working folder, which has to stay empty for the last check.
    const QString marker = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".out"_s);
    // The recorder adds to an existing marker, and an old ".done" file would end the wait before
    // the program has written anything.
    QFile::remove(marker);
    QFile::remove(marker + u".done"_s);
    InstallationFile installation(QString{});
    ProcessCommandRunner runner(installation.Settings(), work.path());
    // The recorder and the marker are quoted because their paths must stay single words, while the
    // arguments go in bare for the runner to split. Replacing all three in one call keeps percent
    // signs in one value from being taken as places for the next.
    const auto pid =
        runner.RunCommand(u"\"%1\" \"%2\" %3"_s.arg(recorder_, marker, arguments), WindowStyle::NormalFocus);
    QVERIFY(pid.has_value());
    QVERIFY(*pid > 0);
    // The started program runs on its own; wait for it to have written its last line.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker + u".done"_s), 10000);
    QCOMPARE(ReadMarker(marker), received + QStringList{u"ran"_s});
    // Hidden files are listed as well, so nothing the program might leave behind goes unseen.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestCommandRunner::startedProgramsRunInTheGivenFolder()
{
    // The check above looks in the right place: a program that does write "pwned" writes it there.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    InstallationFile installation(QString{});
    ProcessCommandRunner runner(installation.Settings(), work.path());
    QVERIFY(runner.RunCommand(u"touch pwned"_s, WindowStyle::NormalFocus).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(work.path()).filePath(u"pwned"_s)), 10000);
}

// The line is looked up in the table as a whole. The first candidate is not installed, so the
// second is used: the recorder then receives "drive-c", and "c:" from the original line does not
// reach it.
void TestCommandRunner::fixedLinesGoThroughTheProgramTable()
{
    const QString marker = dir_.filePath(u"table.out"_s);
    // The candidates of an entry are parted by "|" and tried from the left. %1 and %2 are filled
    // with the recorder and the marker.
    InstallationFile installation(
        u"[Programs]\nsize=1\n1\\command=\"explorer c:\"\n"
        "1\\candidates=\"no-such-file-manager /|%1 %2 drive-c\"\n"_s.arg(recorder_, marker));
    ProcessCommandRunner runner(installation.Settings(), dir_.path());
    // Resolve tells what would run without starting it, so the choice is checked apart from the
    // start below.
    const Resolution resolved = runner.Resolve(u"explorer c:"_s);
    QVERIFY(resolved.call.has_value());
    QCOMPARE(resolved.call->program, recorder_);
    QVERIFY(runner.RunCommand(u"explorer c:"_s, WindowStyle::MaximizedFocus).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker + u".done"_s), 10000);
    QCOMPARE(ReadMarker(marker), (QStringList{u"drive-c"_s, u"ran"_s}));
}

void TestCommandRunner::cannotStart_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("failure");
    const QString empty = u"The command line is empty: there is nothing to start."_s;
    QTest::newRow("Empty") << QString() << empty;
    QTest::newRow("Blanks") << u"   "_s << empty;
    // The first word is empty, so there is no program to start although an argument follows.
    QTest::newRow("EmptyQuotes") << u"\"\" x"_s << empty;
    QTest::newRow("NoSuchProgram") << u"no-such-program-orvane --flag"_s
                                   << u"Cannot start \"no-such-program-orvane --flag\": no program named "
                                      "\"no-such-program-orvane\" was found on the search path (PATH)."_s;
    QTest::newRow("NotExecutable") << u"@/plain.txt"_s
                                   << u"Cannot start \"@/plain.txt\": \"@/plain.txt\" is not marked as "
                                      "executable."_s;
    QTest::newRow("Folder") << u"/tmp"_s << u"Cannot start \"/tmp\": \"/tmp\" is a folder, not a program."_s;
    // This file exists and is marked executable, so the lookup has no objection. The start itself
    // fails, and the reason is the system's own wording.
    QTest::newRow("NotAProgramFile") << u"@/garbage"_s << u"Cannot start \"@/garbage\": Exec format error."_s;
    // The candidates in the table are "no-paint", "no-draw -x" and "no-paint --new". The text
    // names programs without their arguments, and no-paint once.
    QTest::newRow("NoCandidateInstalled")
        << u"pbrush"_s << u"No paint program was found; looked for: no-paint, no-draw."_s;
    // This entry has no text for a missing program, so the message is made from the command line
    // itself.
    QTest::newRow("NoCandidateInstalledNoWording") << u"control"_s
                                                   << u"No program for \"control\" was found; looked for: "
                                                      "no-settings."_s;
}

// Start hands the failure back in its outcome instead of showing it. The first literal of the
// garbage file is split after \x7f because the E that follows would be read as another hex digit.
void TestCommandRunner::cannotStart()
{
    QFETCH(QString, line);
    QFETCH(QString, failure);
    // Executable, but neither a script nor a program the system can load.
    WriteScript(u"garbage"_s, "\x7f"
                              "ELX not really a program\n");
    WriteScript(u"plain.txt"_s, "text\n", false);
    line.replace(u"@"_s, dir_.path());
    failure.replace(u"@"_s, dir_.path());
    // Two entries: pbrush with a text of its own for a missing program and control without one.
    InstallationFile installation(u"[Programs]\nsize=2\n1\\command=pbrush\n1\\candidates=\"no-paint|no-draw "
                                  "-x|no-paint --new\"\n1\\missing=No paint program was found\n"
                                  "2\\command=control\n2\\candidates=no-settings\n"_s);
    ProcessCommandRunner runner(installation.Settings(), dir_.path());
    const StartOutcome outcome = runner.Start(line, WindowStyle::NormalFocus);
    QCOMPARE(outcome.pid, std::nullopt);
    QCOMPARE(outcome.failure, failure);
}

void TestCommandRunner::earlyExit_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("told"); // empty: nothing is told
    // Whole seconds that surely exceed the watch: the division rounds down and the 1 goes past it.
    // A watch of 5000 ms would give 6, and so would one of 5500.
    const QByteArray pastTheWatch = QByteArray::number(EarlyExitWatchMs / 1000 + 1);
    // Only the first line of the error output is told; "more" must not appear in the message.
    QTest::newRow("FailsAtOnce")
        << QByteArray("#!/bin/sh\necho 'telnet: not found' >&2\necho more >&2\nexit 3\n")
        << u"\"@\" ended with exit code 3 soon after it started: telnet: not found"_s;
    // A command line and an error output that hold "%" marks are told as they are.
    QTest::newRow("FailsAtOnce%2") << QByteArray("#!/bin/sh\necho 'at 50%1 done' >&2\nexit 3\n")
                                   << u"\"@\" ended with exit code 3 soon after it started: at 50%1 done"_s;
    // Without error output the sentence ends after "started", with no colon.
    QTest::newRow("FailsAtOnceSilently")
        << QByteArray("#!/bin/sh\nexit 5\n") << u"\"@\" ended with exit code 5 soon after it started."_s;
    // Exit code 0 counts as success, so even text on the error output is not told.
    QTest::newRow("SucceedsAtOnce") << QByteArray("#!/bin/sh\necho 'just a warning' >&2\nexit 0\n")
                                    << QString();
    // As "xdg-open" does when it finds no program for a folder: it gives up after a few seconds.
    QTest::newRow("FailsAfterTwoSeconds")
        << QByteArray("#!/bin/sh\nsleep 2\necho 'no method available' >&2\nexit 3\n")
        << u"\"@\" ended with exit code 3 soon after it started: no method available"_s;
    // Fails like the others but after the watch has ended, so nobody is told.
    QTest::newRow("FailsPastTheWatch")
        << QByteArray("#!/bin/sh\nsleep " + pastTheWatch + "\necho late >&2\nexit 4\n") << QString();
}

void TestCommandRunner::earlyExit()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, told);
    FakeServices services;
    // The row's name becomes the file name, so the row with "%2" in its name also puts that mark
    // into the command line.
    const QString path = WriteScript(QString::fromLatin1(QTest::currentDataTag()), script);
    told.replace(u"@"_s, path);
    InstallationFile installation(QString{});
    ProcessCommandRunner runner(installation.Settings(), dir_.path());
    QVERIFY(runner.RunCommand(path, WindowStyle::NormalFocus).has_value());
    // Time in milliseconds to wait beyond the watch. The late script ends at most 1000 ms after
    // the watch, which leaves at least 1500 ms for a wrong message to show up.
    constexpr int Margin = 2500;
    if (told.isEmpty()) {
        // Past the watch period and the late exit: still nothing is told.
        QTest::qWait(EarlyExitWatchMs + Margin);
        QCOMPARE(services.messages.shown.size(), size_t(0));
        return;
    }
    // The message comes from the running event loop some time after the start, so it is waited for
    // rather than read at once.
    QTRY_COMPARE_WITH_TIMEOUT(services.messages.shown.size(), size_t(1), EarlyExitWatchMs + Margin);
    QCOMPARE(services.messages.shown[0].text, told);
    QCOMPARE(services.messages.shown[0].title, u"Orvane"_s);
}

void TestCommandRunner::failureIsToldWithItsReason()
{
    FakeServices services(u"[Programs]\nsize=1\n1\\command=\"explorer d:\\\\\"\n"
                          "1\\candidates=\"no-such-fm /media|no-other-fm /media\"\n"
                          "1\\missing=No file manager was found\n"_s);
    ProcessCommandRunner runner(services.installation.Settings(), dir_.path());
    // Puts the real runner in as the one RunCommandOrTell uses. Messages still land in
    // services.messages, where the checks look for them.
    ScopedServices real({nullptr, &runner, nullptr, nullptr, nullptr});
    QVERIFY(!RunCommandOrTell(u"explorer d:\\"_s, WindowStyle::NormalFocus));
    QCOMPARE(services.messages.shown.size(), size_t(1));
    QCOMPARE(services.messages.shown[0].text,
             u"No file manager was found; looked for: no-such-fm, no-other-fm."_s);
    QCOMPARE(services.messages.shown[0].title, u"Orvane"_s);

    // A start that succeeds tells nothing, so the count stays at the one message from before.
    QVERIFY(RunCommandOrTell(u"true"_s, WindowStyle::MaximizedFocus));
    QCOMPARE(services.messages.shown.size(), size_t(1));
}

// The second column is the part of the message between "No" and "was found".
void TestCommandRunner::shippedTableTellsWhatIsMissing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("what");
    QTest::newRow("FD") << u"explorer a:\\"_s << u"file manager"_s;
    QTest::newRow("HD") << u"explorer c:"_s << u"file manager"_s;
    QTest::newRow("CD") << u"explorer d:\\"_s << u"file manager"_s;
    QTest::newRow("Control") << u"control"_s << u"settings program"_s;
    QTest::newRow("Dos") << u"command.com"_s << u"terminal"_s;
    QTest::newRow("Telnet") << u"telnet"_s << u"terminal with telnet"_s;
    QTest::newRow("PaintBrush") << u"pbrush"_s << u"paint program"_s;
}

void TestCommandRunner::shippedTableTellsWhatIsMissing()
{
    // The installation file as shipped: every fixed line has stand-ins and says what the button needs.
    QFETCH(QString, line);
    QFETCH(QString, what);
    const InstallationSettings shipped(QString::fromUtf8(ORVANE_SHIPPED_INSTALLATION));
    QVERIFY(!shipped.ProgramCandidates(line).isEmpty());
    const QString missing = shipped.MissingProgramText(line);
    // Compares just the beginning, since an entry may go on to say what the program is for, such
    // as "to open the removable drives".
    QVERIFY2(missing.startsWith(u"No "_s + what + u" was found"_s), qPrintable(missing));
    QVERIFY(!shipped.TerminalCandidates().isEmpty());
}

void TestCommandRunner::fixedButtonNeedsEveryProgram_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("programs");  // the only programs on the search path
    QTest::addColumn<QString>("folderProgram"); // what "xdg-mime query default inode/directory" answers
    QTest::addColumn<QString>("installedAt");   // where that entry is installed: "home", "system" or ""
    QTest::addColumn<QString>("started");       // the program started; empty: the user is told `told`
    QTest::addColumn<QString>("told");
    const QString drives = u"explorer d:\\"_s;
    // The text names xdg-open's default program for folders rather than xdg-open, because in the
    // rows that use it xdg-open is there and what it would open is missing.
    const QString noFileManager =
        u"No file manager was found to open the removable drives; looked for: xdg-open's default program for "
        "folders, nautilus, thunar, pcmanfm, dolphin, caja, nemo."_s;
    const QStringList xdg{u"xdg-open"_s, u"xdg-mime"_s};
    QTest::newRow("XdgOpenWithoutAProgramForFolders")
        << drives << xdg << QString() << QString() << QString() << noFileManager;
    // xdg-mime does name an entry here, but no such file is installed, so xdg-open still does not
    // count.
    QTest::newRow("XdgOpenNamingAnEntryNotInstalled")
        << drives << xdg << u"gone.desktop"_s << QString() << QString() << noFileManager;
    QTest::newRow("XdgOpenWithAProgramForFoldersAtHome")
        << drives << xdg << u"fm.desktop"_s << u"home"_s << u"xdg-open"_s << QString();
    // "kde-fm.desktop" is the id of applications/kde/fm.desktop.
    QTest::newRow("XdgOpenWithAProgramForFoldersOfTheSystem")
        << drives << xdg << u"kde-fm.desktop"_s << u"system"_s << u"xdg-open"_s << QString();
    // A file manager on the search path is enough by itself, so the later candidates work without
    // xdg-open.
    QTest::newRow("FileManagerWithoutXdgOpen")
        << drives << QStringList{u"thunar"_s} << QString() << QString() << u"thunar"_s << QString();
    // The text lists what is missing: the terminal is installed, so the first name is telnet. In
    // the next row both are absent and both are listed.
    QTest::newRow("TerminalWithoutTelnet")
        << u"telnet"_s << QStringList{u"x-terminal-emulator"_s} << QString() << QString() << QString()
        << u"No terminal with telnet was found; looked for: telnet, gnome-terminal, konsole, xterm."_s;
    QTest::newRow("NeitherTerminalNorTelnet")
        << u"telnet"_s << QStringList() << QString() << QString() << QString()
        << u"No terminal with telnet was found; looked for: x-terminal-emulator, telnet, gnome-terminal, "
           "konsole, xterm."_s;
    QTest::newRow("TerminalWithTelnet") << u"telnet"_s << QStringList{u"x-terminal-emulator"_s, u"telnet"_s}
                                        << QString() << QString() << u"x-terminal-emulator"_s << QString();
    // The command prompt needs a terminal alone, so the missing telnet does not matter here.
    QTest::newRow("TerminalAloneForTheCommandPrompt")
        << u"command.com"_s << QStringList{u"x-terminal-emulator"_s} << QString() << QString()
        << u"x-terminal-emulator"_s << QString();
}

// The shipped table on a system of stand-in programs: a fixed button's candidate counts only when all it
// needs is there, since a terminal without telnet or "xdg-open" without a program for folders ends without a
// word.
void TestCommandRunner::fixedButtonNeedsEveryProgram()
{
    QFETCH(QString, line);
    QFETCH(QStringList, programs);
    QFETCH(QString, folderProgram);
    QFETCH(QString, installedAt);
    QFETCH(QString, started);
    QFETCH(QString, told);
    QTemporaryDir system;
    QVERIFY(system.isValid());
    const QDir root(system.path());
    // "other" stays empty and comes first in XDG_DATA_DIRS below, so the search has to go on to
    // the second folder to find the system's entry.
    for (const QString& folder : {u"bin"_s, u"home/applications"_s, u"other"_s, u"share/applications/kde"_s})
        QVERIFY(root.mkpath(folder));
    for (const QString& program : programs) {
        const QByteArray body = program == u"xdg-mime"_s
                                    ? "#!/bin/sh\n[ \"$*\" = 'query default inode/directory' ] && echo '" +
                                          folderProgram.toUtf8() + "'\n"
                                    : QByteArray("#!/bin/sh\nexit 0\n");
        QFile file(root.filePath(u"bin/"_s + program));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Rows without a place leave the entry out, even when xdg-mime names one.
    if (!installedAt.isEmpty()) {
        const QString entry = installedAt == u"home"_s ? u"home/applications/"_s + folderProgram
                                                       : u"share/applications/kde/fm.desktop"_s;
        // This file object closes at the end of the block, so the entry is fully written before
        // Resolve looks for it.
        QFile file(root.filePath(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Files\nExec=fm %U\nMimeType=inode/directory;\n");
    }
    ScopedVariable path("PATH", QFile::encodeName(root.filePath(u"bin"_s)));
    ScopedVariable dataHome("XDG_DATA_HOME", QFile::encodeName(root.filePath(u"home"_s)));
    ScopedVariable dataDirs(
        "XDG_DATA_DIRS", QFile::encodeName(root.filePath(u"other"_s) + u":"_s + root.filePath(u"share"_s)));

    FakeServices services;
    const InstallationSettings shipped(QString::fromUtf8(ORVANE_SHIPPED_INSTALLATION));
    ProcessCommandRunner runner(shipped, dir_.path());
    const Resolution resolved = runner.Resolve(line);
    if (!started.isEmpty()) {
        QVERIFY2(resolved.call.has_value(), qPrintable(resolved.failure));
        QCOMPARE(resolved.call->program, root.filePath(u"bin/"_s + started));
        return;
    }
    QVERIFY(!resolved.call.has_value());
    // From here the same failure is followed to the user: it must be shown once, with the row's
    // text.
    ScopedServices real({nullptr, &runner, nullptr, nullptr, nullptr});
    QVERIFY(!RunCommandOrTell(line, WindowStyle::NormalFocus));
    QCOMPARE(services.messages.shown.size(), size_t(1));
    QCOMPARE(services.messages.shown[0].text, told);
}

// An application without windows is enough, but it has to be one: the waits for processes and
// messages need its event loop.
QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
