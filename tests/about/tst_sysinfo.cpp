// GetKeyValue and StartSysInfo against a scripted registry: what is read, what is started, what is shown, and
// that every key opened for reading is closed again.
#include "Fakes.h"
#include "InstalledRegistry.h"
#include "ScriptedRegistry.h"
#include "frmAbout.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Both paths leave out the root, which is passed separately when a key is opened. StartSysInfo
// asks PathKey for "PATH" first and turns to LocationKey for "MSINFO" only if that value could not
// be read.
const QString PathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString LocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
// What the user is told where the installation names no program for the lookup.
const QString Unavailable =
    QStringLiteral("No system information program was found; looked for: MSINFO32.EXE.");

// A Refused key is present in the scripted registry but also listed in its refused set, so opening
// it fails although its values exist.
enum class KeyState { Present, Missing, Refused };

// A test fills registry, calls about, then checks what services recorded and which keys were
// opened and closed. The order of members matters: scope refers to registry and so is declared
// after it and destroyed before it, and about is fetched only once forms exists. It is a reference
// to the default form, not a copy.
struct Fixture {
    FakeServices services;
    DefaultForms forms;
    ScriptedRegistry registry;
    ScopedRegistry scope{registry};
    frmAbout& about = DefaultForms::Get<frmAbout>();
};

// Copies only up to the first NUL, so the result never has a terminator, even for "abc\0". Rows
// that need one add '\0' themselves.
QByteArray Text(const char* text)
{
    return QByteArray(text);
}
// Builds data that may contain zero bytes, which Text would cut off.
QByteArray Bytes(std::initializer_list<unsigned char> bytes)
{
    QByteArray data;
    for (unsigned char byte : bytes)
        data.append(char(byte));
    return data;
}

// Every key opened was opened for reading only, under HKEY_LOCAL_MACHINE, and closed exactly once.
void VerifyKeysReadAndClosed(const ScriptedRegistry& registry)
{
    // A failing QCOMPARE returns only from this helper. The test is marked as failed, but the
    // caller runs on.
    for (const auto& open : registry.opens) {
        QCOMPARE(open.root, Registry::LocalMachine);
        QCOMPARE(open.options, 0u);
        QCOMPARE(open.access, 0x20019u);
    }
    // Both counts are needed: the first shows a key left open, the second a close that matched no
    // open key.
    QCOMPARE(registry.OpenCount(), 0);
    QCOMPARE(registry.badCloses, 0);
}
} // namespace

// Qt Test carries columns as meta types, so both enums are declared to be used with addColumn and
// QFETCH. The macro specializes a template in Qt and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(KeyState)
Q_DECLARE_METATYPE(frmAbout::KeyLookup)

class TestSysInfo : public QObject {
    Q_OBJECT
private slots:
    void getKeyValue_data();
    void getKeyValue();
    void startSysInfo_data();
    void startSysInfo();
    void startSysInfoLeavesWindowUnloaded();
    void unavailableNamesProgramsLookedFor_data();
    void unavailableNamesProgramsLookedFor();
};

// The variable for the result holds "before" when the call starts, so the last column tells three
// outcomes apart: replaced by the data, emptied when nothing could be read, or left alone. The
// last happens for empty data, which fails, and for types other than 1 and 4, which still count as
// Read.
void TestSysInfo::getKeyValue_data()
{
    QTest::addColumn<KeyState>("key");
    QTest::addColumn<bool>("valueExists");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("queryFails");
    QTest::addColumn<frmAbout::KeyLookup>("result");
    QTest::addColumn<QString>("keyVal");

    using L = frmAbout::KeyLookup;
    const KeyState present = KeyState::Present;
    const QString before = QStringLiteral("before");
    // One more byte makes 1024, the size of the buffer that GetKeyValue offers, and two more go
    // over it.
    const QByteArray x1023(1023, 'x');

    QTest::newRow("TextWithNul") << present << true << 1u << Text("abc\0") + '\0' << 0 << L::Read << "abc";
    QTest::newRow("TextWithoutNul") << present << true << 1u << Text("abc") << 0 << L::Read << "abc";
    // Six bytes go in and only the last NUL is taken off, leaving five characters with a NUL in
    // the middle. Both lengths are given because a C string would end after "ab".
    QTest::newRow("EarlierNulStays") << present << true << 1u << QByteArray("ab\0cd\0", 6) << 0 << L::Read
                                     << QString::fromLatin1("ab\0cd", 5);
    QTest::newRow("OnlyOneTrailingNulGoes") << present << true << 1u << QByteArray("abc\0\0", 5) << 0
                                            << L::Read << QString::fromLatin1("abc\0", 4);
    QTest::newRow("OnlyNul") << present << true << 1u << QByteArray(1, '\0') << 0 << L::Read << "";
    // Eight letters, two bytes for the accented one and the NUL make 11 bytes. The pair c3 a9 has
    // to come back as one character, so the result has nine.
    QTest::newRow("Utf8Text") << present << true << 1u << QByteArray("Programm\xc3\xa9\0", 11) << 0 << L::Read
                              << QString::fromUtf8("Programm\xc3\xa9");
    QTest::newRow("Exactly1024WithNul")
        << present << true << 1u << x1023 + '\0' << 0 << L::Read << QString::fromLatin1(x1023);
    // The buffer is full to its last byte and that byte is not NUL, so it has to be kept: the last
    // byte may be dropped only after looking at it.
    QTest::newRow("Exactly1024WithoutNul")
        << present << true << 1u << x1023 + 'y' << 0 << L::Read << QString::fromLatin1(x1023 + 'y');
    // At 1025 bytes the data no longer fits. The lookup then ends like a missing value, without a
    // shortened text.
    QTest::newRow("Over1024CountsAsMissing")
        << present << true << 1u << x1023 + "yz" << 0 << L::NotRead << "";
    // Empty data has no last byte to look at and gives Failed, whereas a single NUL is a valid
    // empty text and gives Read.
    QTest::newRow("EmptyDataIsAnError") << present << true << 1u << QByteArray() << 0 << L::Failed << before;
    QTest::newRow("NumberAsUnsignedDecimal")
        << present << true << 4u << Bytes({0x1f, 0, 0, 0}) << 0 << L::Read << "31";
    // The lowest byte comes first, so 78 56 34 12 is 0x12345678, or 305419896 in decimal.
    QTest::newRow("NumberMostSignificantLast")
        << present << true << 4u << Bytes({0x78, 0x56, 0x34, 0x12}) << 0 << L::Read << "305419896";
    // Read as a signed number these bytes would give -1.
    QTest::newRow("NumberAllBits") << present << true << 4u << Bytes({0xff, 0xff, 0xff, 0xff}) << 0 << L::Read
                                   << "4294967295";
    // The lookup reports success but hands back no text, so a caller cannot take Read to mean that
    // its variable was filled.
    QTest::newRow("ExpandTextLeavesKeyVal")
        << present << true << 2u << Text("%SystemRoot%\\x.exe") + '\0' << 0 << L::Read << before;
    QTest::newRow("BinaryLeavesKeyVal")
        << present << true << 3u << Bytes({1, 2, 3}) << 0 << L::Read << before;
    QTest::newRow("ValueMissing") << present << false << 1u << QByteArray() << 0 << L::NotRead << "";
    QTest::newRow("QueryRefused") << present << true << 1u << Text("abc") << int(Registry::AccessDenied)
                                  << L::NotRead << "";
    QTest::newRow("KeyMissing") << KeyState::Missing << false << 1u << QByteArray() << 0 << L::NotRead << "";
    QTest::newRow("KeyRefused") << KeyState::Refused << true << 1u << Text("abc") << 0 << L::NotRead << "";
}

void TestSysInfo::getKeyValue()
{
    QFETCH(KeyState, key);
    QFETCH(bool, valueExists);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);
    QFETCH(int, queryFails);
    QFETCH(frmAbout::KeyLookup, result);
    QFETCH(QString, keyVal);

    Fixture f;
    const QString keyName = QStringLiteral("SOFTWARE\\Test");
    if (key != KeyState::Missing)
        f.registry.keys[keyName] = {};
    if (key == KeyState::Refused)
        f.registry.refused.insert(keyName);
    // Indexing the map creates the key if it is absent, so a row with a Missing key must also say
    // that the value does not exist.
    if (valueExists)
        f.registry.keys[keyName][QStringLiteral("Name")] = {type, data};
    if (queryFails)
        f.registry.queryFails[QStringLiteral("Name")] = queryFails;

    QString value = QStringLiteral("before");
    QCOMPARE(f.about.GetKeyValue(Registry::LocalMachine, keyName, QStringLiteral("Name"), value), result);
    QCOMPARE(value, keyVal);

    // The attempt to open is recorded even when it fails, so one entry is expected for missing and
    // refused keys too.
    QCOMPARE(f.registry.OpenedKeys(), QStringList{keyName});
    VerifyKeysReadAndClosed(f.registry);
    // Once the key is open there is exactly one query and one close, whether or not the query
    // succeeds. Without an open key there must be neither.
    const bool opened = key == KeyState::Present;
    QCOMPARE(f.registry.closes, opened ? 1 : 0);
    QCOMPARE(int(f.registry.queries.size()), opened ? 1 : 0);
    // GetKeyValue has to offer 1024 bytes, all zero before the query.
    if (opened) {
        QCOMPARE(f.registry.queries[0].value, QStringLiteral("Name"));
        QCOMPARE(f.registry.queries[0].sizeIn, 1024u);
        QVERIFY(f.registry.queries[0].bufferAllNul);
    }
    // A lookup must work on the form without loading its window.
    QVERIFY(!f.about.IsLoaded());
}

void TestSysInfo::startSysInfo_data()
{
    // The system information registry: whether the first key exists and its "PATH" value, whether the second
    // exists and its "MSINFO" value (%DIR% is a temporary folder), and what lies at the program's path there.
    QTest::addColumn<KeyState>("pathKey");
    QTest::addColumn<bool>("pathExists");
    QTest::addColumn<uint>("pathType");
    QTest::addColumn<QByteArray>("pathData");
    QTest::addColumn<bool>("locationKey");
    QTest::addColumn<QByteArray>("locationData");
    QTest::addColumn<QString>("program"); // "file", "directory" or "none" at <MSINFO>\MSINFO32.EXE
    QTest::addColumn<bool>("runnerStarts");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QStringList>("keysOpened");

    const QByteArray sysinfo = Text("/usr/bin/sysinfo");
    const QByteArray dir = Text("%DIR%/sys");
    // The folder and the program name are joined with a backslash. Where "/" separates folders,
    // the result is a single file called "sys\MSINFO32.EXE" directly in the temporary folder.
    const QString program = QStringLiteral("%DIR%/sys\\MSINFO32.EXE");
    const QStringList first{PathKey};
    const QStringList both{PathKey, LocationKey};
    const auto P = KeyState::Present;
    const auto M = KeyState::Missing;

    // The second key holds a usable program as well, but a PATH that was read settles the matter
    // and only the first key is opened.
    QTest::newRow("PathStarts") << P << true << 1u << sysinfo + '\0' << true << dir + '\0' << "file" << true
                                << QStringList{QStringLiteral("/usr/bin/sysinfo")} << 0 << first;
    QTest::newRow("PathWithoutNulStarts")
        << P << true << 1u << sysinfo << false << QByteArray() << "none" << true
        << QStringList{QStringLiteral("/usr/bin/sysinfo")} << 0 << first;
    // A program that fails to start gives one message; the second key is not tried as a fallback.
    QTest::newRow("PathFailsToStartNoSecondLookup")
        << P << true << 1u << sysinfo + '\0' << true << dir + '\0' << "file" << false
        << QStringList{QStringLiteral("/usr/bin/sysinfo")} << 1 << first;
    // The empty text counts as read, so the runner is called once with an empty command. That is
    // why the expected list holds one empty string and is not itself empty.
    QTest::newRow("PathEmptyText") << P << true << 1u << QByteArray(1, '\0') << true << dir + '\0' << "file"
                                   << false << QStringList{QString()} << 1 << first;
    // Empty data makes the lookup fail instead of finding nothing. That ends the search: no start,
    // one message and no second key.
    QTest::newRow("PathEmptyDataNoSecondLookup") << P << true << 1u << QByteArray() << true << dir + '\0'
                                                 << "file" << true << QStringList{} << 1 << first;
    // Type 2 is reported as read without handing over its text, so the command passed to the
    // runner is empty, not the unexpanded path.
    QTest::newRow("PathExpandTextStartsNothing")
        << P << true << 2u << Text("%ProgramFiles%\\m.exe") + '\0' << true << dir + '\0' << "file" << false
        << QStringList{QString()} << 1 << first;
    // 1025 bytes do not fit the buffer, so the value counts as not read and the search goes on to
    // the second key.
    QTest::newRow("PathTooLongThenLocation") << P << true << 1u << QByteArray(1025, 'x') << true << dir + '\0'
                                             << "file" << true << QStringList{program} << 0 << both;
    QTest::newRow("PathKeyMissingLocationHasProgram")
        << M << false << 1u << QByteArray() << true << dir + '\0' << "file" << true << QStringList{program}
        << 0 << both;
    QTest::newRow("PathValueMissingLocationHasProgram")
        << P << false << 1u << QByteArray() << true << dir + '\0' << "file" << true << QStringList{program}
        << 0 << both;
    QTest::newRow("PathKeyRefusedLocationHasProgram")
        << KeyState::Refused << true << 1u << sysinfo + '\0' << true << dir + '\0' << "file" << true
        << QStringList{program} << 0 << both;
    QTest::newRow("LocationWithoutNul") << M << false << 1u << QByteArray() << true << dir << "file" << true
                                        << QStringList{program} << 0 << both;
    QTest::newRow("LocationProgramFailsToStart") << M << false << 1u << QByteArray() << true << dir + '\0'
                                                 << "file" << false << QStringList{program} << 1 << both;
    QTest::newRow("LocationLacksProgram") << M << false << 1u << QByteArray() << true << dir + '\0' << "none"
                                          << true << QStringList{} << 1 << both;
    QTest::newRow("LocationProgramIsDirectory") << M << false << 1u << QByteArray() << true << dir + '\0'
                                                << "directory" << true << QStringList{} << 1 << both;
    // The backslash belongs to the file name, which is therefore ".sys\MSINFO32.EXE". It starts
    // with a dot, so the file is hidden and not accepted.
    QTest::newRow("LocationProgramIsHidden")
        << M << false << 1u << QByteArray() << true << Text("%DIR%/.sys") + '\0' << "file" << true
        << QStringList{} << 1 << both;
    QTest::newRow("LocationEmptyData") << M << false << 1u << QByteArray() << true << QByteArray() << "file"
                                       << true << QStringList{} << 1 << both;
    QTest::newRow("BothAbsent") << M << false << 1u << QByteArray() << false << QByteArray() << "none" << true
                                << QStringList{} << 1 << both;
}

void TestSysInfo::startSysInfo()
{
    QFETCH(KeyState, pathKey);
    QFETCH(bool, pathExists);
    QFETCH(uint, pathType);
    QFETCH(QByteArray, pathData);
    QFETCH(bool, locationKey);
    QFETCH(QByteArray, locationData);
    QFETCH(QString, program);
    QFETCH(bool, runnerStarts);
    QFETCH(QStringList, started);
    QFETCH(int, messages);
    QFETCH(QStringList, keysOpened);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Registry data is bytes and the expected commands are text, so the folder is put in
    // separately for each. Rows without the marker stay unchanged.
    locationData.replace("%DIR%", QFile::encodeName(temp.path()));
    started.replaceInStrings(QStringLiteral("%DIR%"), temp.path());

    Fixture f;
    if (pathKey != KeyState::Missing)
        f.registry.keys[PathKey] = {};
    if (pathKey == KeyState::Refused)
        f.registry.refused.insert(PathKey);
    if (pathExists)
        f.registry.keys[PathKey][QStringLiteral("PATH")] = {pathType, pathData};
    if (locationKey)
        f.registry.keys[LocationKey][QStringLiteral("MSINFO")] = {Registry::TypeText, locationData};
    // A terminating NUL is taken out before joining, or it would end up inside the file name:
    // "/tmp/x/sys" plus NUL becomes "/tmp/x/sys\MSINFO32.EXE".
    const QString programPath =
        QString::fromLocal8Bit(locationData).remove(QLatin1Char('\0')) + QStringLiteral("\\MSINFO32.EXE");
    if (program == QLatin1String("file")) {
        QFile file(programPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (program == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(programPath));
    }
    f.services.runner.succeed = runnerStarts;

    f.about.StartSysInfo();

    QStringList commands;
    for (const auto& call : f.services.runner.calls) {
        commands << call.commandLine;
        QCOMPARE(call.windowStyle, WindowStyle::NormalFocus);
    }
    // Compares commands and number of calls together, so a start with an empty command differs
    // from no start at all.
    QCOMPARE(commands, started);
    QCOMPARE(int(f.services.messages.shown.size()), messages);
    for (const auto& message : f.services.messages.shown) {
        QCOMPARE(message.text, Unavailable);
        QCOMPARE(message.title, QStringLiteral("Orvane"));
    }
    // The order counts too: PathKey has to come before LocationKey.
    QCOMPARE(f.registry.OpenedKeys(), keysOpened);
    VerifyKeysReadAndClosed(f.registry);
}

void TestSysInfo::startSysInfoLeavesWindowUnloaded()
{
    Fixture f;
    f.registry.keys[PathKey][QStringLiteral("PATH")] = {Registry::TypeText, Text("/usr/bin/sysinfo")};
    f.about.StartSysInfo();
    QCOMPARE(int(f.services.runner.calls.size()), 1);
    QVERIFY(!f.about.IsLoaded());
    // Fetching the form and starting a program from it must not add it to the loaded forms.
    QCOMPARE(Forms::Count(), 0);
}

void TestSysInfo::unavailableNamesProgramsLookedFor_data()
{
    // The installation's registry table, and what the user is told when no program is started.
    QTest::addColumn<QString>("installation");
    QTest::addColumn<QString>("told");

    // Each "\\" in this literal is one backslash in the INI text, where it separates the row
    // number from the field name. The places %1, %2 and %3 take key, value name and candidates.
    const QString row =
        QStringLiteral("[Registry]\nsize=1\n1\\key=\"%1\"\n1\\value=%2\n1\\candidates=\"%3\"\n");
    // Backslashes inside a quoted INI value need escaping, so each one is doubled in the text. The
    // upper-case key must still match PathKey, because names are compared without regard to case.
    const QString machine = QStringLiteral("HKEY_LOCAL_MACHINE\\\\") +
                            PathKey.toUpper().replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    QTest::newRow("CandidatesNamed")
        << row.arg(machine, QStringLiteral("PATH"), QStringLiteral("one-sysinfo|two-sysinfo"))
        << QStringLiteral("No system information program was found; looked for: one-sysinfo, two-sysinfo.");
    // Splitting at the bar gives "one-sysinfo ", " one-sysinfo" and an empty piece. Spaces are
    // trimmed, and the repeated and empty names are left out, so one name is told.
    QTest::newRow("ShortRootAndValueInLowerCase")
        << row.arg(QStringLiteral("HKLM\\\\SOFTWARE\\\\Microsoft\\\\Shared Tools\\\\MSINFO"),
                   QStringLiteral("path"), QStringLiteral("one-sysinfo | one-sysinfo|"))
        << QStringLiteral("No system information program was found; looked for: one-sysinfo.");
    QTest::newRow("AnotherValue") << row.arg(machine, QStringLiteral("Other"), QStringLiteral("one-sysinfo"))
                                  << Unavailable;
    // "XMSINFO" merely ends in the right letters; the whole key has to match for its candidates to
    // be named.
    QTest::newRow("AnotherKey") << row.arg(QStringLiteral("HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\XMSINFO"),
                                           QStringLiteral("PATH"), QStringLiteral("one-sysinfo"))
                                << Unavailable;
    QTest::newRow("NoTable") << QString() << Unavailable;
}

void TestSysInfo::unavailableNamesProgramsLookedFor()
{
    QFETCH(QString, installation);
    QFETCH(QString, told);

    FakeServices services(installation);
    DefaultForms forms;
    // The scripted registry stays empty, so both lookups find nothing and the table in the
    // installation affects only the wording of the message.
    ScriptedRegistry registry;
    const ScopedRegistry scope(registry);
    DefaultForms::Get<frmAbout>().StartSysInfo();
    QCOMPARE(services.runner.calls.size(), size_t(0));
    QCOMPARE(services.messages.shown.size(), size_t(1));
    QCOMPARE(services.messages.shown[0].text, told);
    // Told as the bar's other fixed buttons tell a program that is missing.
    QVERIFY(services.messages.shown[0].kind == MessageKind::Warning);
}

// QTEST_MAIN supplies main and runs the slots. The moc output is included below it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
