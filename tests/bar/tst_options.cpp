/*
 * Feeds Startup::ParseOptions a table of command lines and compares the action it returns. Each
 * row lists only the user's arguments; parse() puts a program name in front and builds the
 * argument array that main() would receive. No GUI is needed, so the tests run without one.
 */
#include "Options.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

// Lets the enum serve as a column of test data, stored by addColumn and read back by QFETCH.
Q_DECLARE_METATYPE(Startup::Action)

// What the command line asks for: one action at most, an unknown option or two different actions refused,
// help before anything else.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestOptions::parse_data()
{
    using Startup::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("expected");
    QTest::newRow("none") << QStringList() << Action::Run;
    QTest::newRow("lock") << QStringList{u"--lock"_s} << Action::Lock;
    // Repeating one action is no conflict; only two different ones are.
    QTest::newRow("lock twice") << QStringList{u"--lock"_s, u"--lock"_s} << Action::Lock;
    QTest::newRow("version") << QStringList{u"--version"_s} << Action::Version;
    QTest::newRow("help") << QStringList{u"--help"_s} << Action::Help;
    QTest::newRow("short help") << QStringList{u"-h"_s} << Action::Help;
    QTest::newRow("version then lock") << QStringList{u"--version"_s, u"--lock"_s} << Action::Misused;
    QTest::newRow("lock then version") << QStringList{u"--lock"_s, u"--version"_s} << Action::Misused;
    // Help wins even after another action, where --version in the same place is misuse.
    QTest::newRow("lock then help") << QStringList{u"--lock"_s, u"--help"_s} << Action::Help;
    QTest::newRow("unknown") << QStringList{u"--unlock"_s} << Action::Misused;
    QTest::newRow("lock then unknown") << QStringList{u"--lock"_s, u"extra"_s} << Action::Misused;
    QTest::newRow("an internal option is no user's")
        << QStringList{u"--browser-process"_s} << Action::Misused;
    // An empty argument is still an argument and is refused, unlike an empty list, which runs the
    // program.
    QTest::newRow("empty") << QStringList{u""_s} << Action::Misused;
}

void TestOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Startup::Action, expected);
    std::vector<QByteArray> texts{"orvane"};
    for (const QString& argument : arguments)
        texts.push_back(argument.toUtf8());
    // Holds pointers into texts, which must therefore stay alive and unchanged until the call
    // returns.
    std::vector<const char*> argv;
    for (const QByteArray& text : texts)
        argv.push_back(text.constData());
    // The closing null is not counted: for --lock alone the count is 2 and the array has 3
    // entries.
    argv.push_back(nullptr);
    QCOMPARE(Startup::ParseOptions(int(texts.size()), argv.data()), expected);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
