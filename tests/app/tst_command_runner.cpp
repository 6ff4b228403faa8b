#include "CommandRunner.h"
#include "Fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The launcher: how a line is split, which program it names, and a real process started without a shell.
class TestCommandRunner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void split_data();
    void split();
    void wholeLineNamingAProgramWithBlanks();
    void findProgram_data();
    void findProgram();
    void startsARealProcessWithPlainArguments_data();
    void startsARealProcessWithPlainArguments();
    void fixedLinesGoThroughTheProgramTable();
    void cannotStart_data();
    void cannotStart();
    void failureIsToldNamingTheCommand();

private:
    QString WriteScript(const QString& name, const QString& body);
    static QStringList ReadMarker(const QString& path);

    QTemporaryDir dir_;
    QString recorder_; // writes its arguments, one a line, into the file its first argument names
};

QString TestCommandRunner::WriteScript(const QString& name, const QString& body)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(body.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList TestCommandRunner::ReadMarker(const QString& path)
{
    QFile marker(path);
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

void TestCommandRunner::initTestCase()
{
    QVERIFY(dir_.isValid());
    recorder_ = WriteScript(
        u"recorder"_s, u"#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; "
                       "done\nprintf 'ran\\n' >> \"$out\"\ntouch \"$out.done\"\n"_s);
    QVERIFY(!recorder_.isEmpty());
}

void TestCommandRunner::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("NameAlone") << u"control"_s << u"control"_s << QStringList();
    QTest::newRow("NameAndArgument") << u"explorer c:"_s << u"explorer"_s << QStringList{u"c:"_s};
    QTest::newRow("TrailingBackslashKept") << u"explorer a:\\"_s << u"explorer"_s << QStringList{u"a:\\"_s};
    QTest::newRow("QuotedProgram") << u"\"/opt/my tools/run\" -x"_s << u"/opt/my tools/run"_s
                                   << QStringList{u"-x"_s};
    QTest::newRow("QuotedArgument") << u"echo \"two words\" three"_s << u"echo"_s
                                    << QStringList{u"two words"_s, u"three"_s};
    QTest::newRow("ExtraBlanks") << u"  xterm   -e   top  "_s << u"xterm"_s << QStringList{u"-e"_s, u"top"_s};
    QTest::newRow("ShellCharactersArePlain")
        << u"echo a; rm -rf x && $(reboot) | cat"_s << u"echo"_s
        << QStringList{u"a;"_s, u"rm"_s, u"-rf"_s, u"x"_s, u"&&"_s, u"$(reboot)"_s, u"|"_s, u"cat"_s};
}

void TestCommandRunner::split()
{
    QFETCH(QString, line);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const auto call = SplitCommandLine(line);
    QVERIFY(call.has_value());
    QCOMPARE(call->program, program);
    QCOMPARE(call->arguments, arguments);
}

void TestCommandRunner::wholeLineNamingAProgramWithBlanks()
{
    // As a file picker gives it: an unquoted path with blanks that names a program as a whole.
    QVERIFY(QDir(dir_.path()).mkpath(u"My Programs"_s));
    const QString path = WriteScript(u"My Programs/run me"_s, u"#!/bin/sh\ntouch \"$0.ran\"\n"_s);
    const auto call = SplitCommandLine(path);
    QVERIFY(call.has_value());
    QCOMPARE(call->program, path);
    QVERIFY(call->arguments.isEmpty());

    InstallationFile installation(QString{});
    ProcessCommandRunner runner(installation.Settings());
    QVERIFY(runner.RunCommand(path, WindowStyle::NormalFocus).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + u".ran"_s), 10000);
}

void TestCommandRunner::findProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("found");
    QTest::newRow("OnSearchPath") << u"sh"_s << true;
    QTest::newRow("NotOnSearchPath") << u"no-such-program-orvane"_s << false;
    QTest::newRow("AbsolutePath") << u"/bin/sh"_s << true;
    QTest::newRow("Folder") << u"/tmp"_s << false;
    QTest::newRow("MissingPath") << u"/nonexistent/prog"_s << false;
    QTest::newRow("Empty") << QString() << false;
}

void TestCommandRunner::findProgram()
{
    QFETCH(QString, program);
    QFETCH(bool, found);
    QCOMPARE(FindProgram(program).has_value(), found);
}

void TestCommandRunner::startsARealProcessWithPlainArguments_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("received");
    QTest::newRow("Plain") << u"one two"_s << QStringList{u"one"_s, u"two"_s};
    QTest::newRow("Quoted") << u"\"one two\""_s << QStringList{u"one two"_s};
    // Without a shell these are only words: nothing is chained, expanded or piped.
    QTest::newRow("Semicolon") << u"a; touch pwned"_s << QStringList{u"a;"_s, u"touch"_s, u"pwned"_s};
    QTest::newRow("And") << u"a && touch pwned"_s << QStringList{u"a"_s, u"&&"_s, u"touch"_s, u"pwned"_s};
    QTest::newRow("Substitution") << u"$(touch pwned)"_s << QStringList{u"$(touch"_s, u"pwned)"_s};
    QTest::newRow("Pipe") << u"a | touch pwned"_s << QStringList{u"a"_s, u"|"_s, u"touch"_s, u"pwned"_s};
}

void TestCommandRunner::startsARealProcessWithPlainArguments()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, received);
    const QString marker = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".out"_s);
    InstallationFile installation(QString{});
    ProcessCommandRunner runner(installation.Settings());
    const auto pid =
        runner.RunCommand(u"\"%1\" \"%2\" %3"_s.arg(recorder_, marker, arguments), WindowStyle::NormalFocus);
    QVERIFY(pid.has_value());
    QVERIFY(*pid > 0);
    // The started program runs on its own; wait for it to have written its last line.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker + u".done"_s), 10000);
    QCOMPARE(ReadMarker(marker), received + QStringList{u"ran"_s});
    QVERIFY(!QFile::exists(u"pwned"_s));
    QVERIFY(!QFile::exists(dir_.filePath(u"pwned"_s)));
}

void TestCommandRunner::fixedLinesGoThroughTheProgramTable()
{
    const QString marker = dir_.filePath(u"table.out"_s);
    InstallationFile installation(
        u"[Programs]\nsize=1\n1\\command=\"explorer c:\"\n"
        "1\\candidates=\"no-such-file-manager /|%1 %2 drive-c\"\n"_s.arg(recorder_, marker));
    ProcessCommandRunner runner(installation.Settings());
    const auto resolved = runner.Resolve(u"explorer c:"_s);
    QVERIFY(resolved.has_value());
    QCOMPARE(resolved->program, recorder_);
    QVERIFY(runner.RunCommand(u"explorer c:"_s, WindowStyle::MaximizedFocus).has_value());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker + u".done"_s), 10000);
    QCOMPARE(ReadMarker(marker), (QStringList{u"drive-c"_s, u"ran"_s}));
}

void TestCommandRunner::cannotStart_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("Empty") << QString();
    QTest::newRow("Blanks") << u"   "_s;
    QTest::newRow("EmptyQuotes") << u"\"\""_s;
    QTest::newRow("NoSuchProgram") << u"no-such-program-orvane --flag"_s;
    QTest::newRow("NotExecutable") << u"/etc/hostname"_s;
    QTest::newRow("Folder") << u"/tmp"_s;
    QTest::newRow("NoCandidateInstalled") << u"pbrush"_s;
}

void TestCommandRunner::cannotStart()
{
    QFETCH(QString, line);
    InstallationFile installation(
        u"[Programs]\nsize=1\n1\\command=pbrush\n1\\candidates=\"no-paint|no-draw -x\"\n"_s);
    ProcessCommandRunner runner(installation.Settings());
    QCOMPARE(runner.RunCommand(line, WindowStyle::NormalFocus), std::nullopt);
}

void TestCommandRunner::failureIsToldNamingTheCommand()
{
    FakeServices services;
    services.runner.succeed = false;
    QVERIFY(!RunCommandOrTell(u"explorer d:\\"_s, WindowStyle::NormalFocus));
    QCOMPARE(services.messages.shown.size(), size_t(1));
    QVERIFY(services.messages.shown[0].text.contains(u"\"explorer d:\\\""_s));
    QCOMPARE(services.messages.shown[0].title, u"Orvane"_s);

    services.runner.succeed = true;
    QVERIFY(RunCommandOrTell(u"xterm"_s, WindowStyle::MaximizedFocus));
    QCOMPARE(services.messages.shown.size(), size_t(1));
    QCOMPARE(services.runner.calls.back().windowStyle, WindowStyle::MaximizedFocus);
}

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "tst_command_runner.moc"
