// The registry substitute read from the installation, the shipped table that names the system information
// program, and the ordinary-file check.
#include "Fakes.h"
#include "InstalledRegistry.h"
#include "OrdinaryFile.h"
#include "ScopedVariable.h"
#include "SubstituteRegistry.h"
#include "frmAbout.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {
// The value passes through a signed 32-bit integer before it is widened, so where a pointer has 64
// bits the top bit spreads and the handle becomes 0xFFFFFFFF80000001. Widening the unsigned value
// directly would leave the upper half zero and give another root.
constexpr Registry::Handle CurrentUser =
    static_cast<Registry::Handle>(std::intptr_t(std::int32_t(0x80000001u)));

// Inside the raw string a doubled backslash stays doubled, and the INI escape then turns it into
// the single separator of a key path. Rows 1 and 2 spell one key in two ways, by root name and by
// letter case. Rows 3 to 5 carry no type, row 6 has an unknown root, and row 7 has a number that
// cannot be parsed.
const QString Table = QStringLiteral(R"([Registry]
size=7
1\key="HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Values"
1\value=Text
1\type=REG_SZ
1\data=hello
2\key="HKLM\\Software\\Test\\Values"
2\value=Number
2\type=REG_DWORD
2\data=0x1F
3\key="HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Values"
3\value=Tool
3\candidates="orvane-missing-tool|orvane-test-tool|orvane-other-tool"
4\key="HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Values"
4\value=Nothing
4\candidates=orvane-missing-tool
5\key="HKEY_CURRENT_USER\\SOFTWARE\\Test\\Values"
5\value=Text
5\data=user
6\key="HKEY_NOWHERE\\SOFTWARE\\Test\\Values"
6\value=Lost
6\data=lost
7\key="HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Values"
7\value=BadNumber
7\type=REG_DWORD
7\data=twelve
)");

// Puts a folder of stand-in programs first on the search path for one test.
class SearchPath {
public:
    explicit SearchPath(const QStringList& programs)
    {
        for (const QString& name : programs) {
            QFile file(dir_.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("#!/bin/sh\nexit 0\n");
            // A newly created file has no execute permission, and a search for programs passes
            // over files that lack it.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        path_.emplace("PATH", QFile::encodeName(dir_.path()));
    }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    // Optional, so that PATH is set only after the programs are written. Being declared after
    // dir_, it is destroyed first, while the folder still exists.
    std::optional<ScopedVariable> path_;
};
} // namespace

// Qt Test runs a slot that has a matching _data slot once per row, and QFETCH picks up the row's
// columns by name. The registry tests build FakeServices before the SubstituteRegistry, which is
// handed no table and finds its rows through those services. The shipped-table test comes in
// through frmAbout instead, and the ordinary-file test needs neither.
class TestSubstituteRegistry : public QObject {
    Q_OBJECT
private slots:
    void openKey_data();
    void openKey();
    void queryValue_data();
    void queryValue();
    void handlesCloseOnce();
    void shippedTableNamesFirstInstalledProgram_data();
    void shippedTableNamesFirstInstalledProgram();
    void ordinaryFile_data();
    void ordinaryFile();
};

void TestSubstituteRegistry::openKey_data()
{
    QTest::addColumn<quint64>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<uint>("access");
    QTest::addColumn<int>("result");

    const quint64 machine = Registry::LocalMachine;
    const QString values = QStringLiteral("SOFTWARE\\Test\\Values");
    QTest::newRow("KeyOfValues") << machine << values << 0x20019u << 0;
    QTest::newRow("NameIgnoresCase") << machine << "software\\TEST\\values" << 0x20019u << 0;
    // No row names this key; it exists only because the key of other rows lies below it.
    QTest::newRow("ParentOfKey") << machine << "SOFTWARE\\Test" << 0x20019u << 0;
    QTest::newRow("RootItself") << machine << "" << 0x20019u << 0;
    QTest::newRow("QueryRightAlone") << machine << values << 0x1u << 0;
    QTest::newRow("MissingKey") << machine << "SOFTWARE\\Nothing" << 0x20019u << 2;
    // "SOFTWARE\Te" begins the text of "SOFTWARE\Test" but stops inside a name, so parents have to
    // be matched by whole path parts.
    QTest::newRow("PrefixIsNoParent") << machine << "SOFTWARE\\Te" << 0x20019u << 2;
    QTest::newRow("RowWithUnknownRootIgnored") << machine << "SOFTWARE\\Test\\Lost" << 0x20019u << 2;
    // The key exists and can be read, yet asking for 0x2003F, which is 0x20019 with the bits 0x26
    // added, fails the whole open instead of granting the reading part.
    QTest::newRow("WriteAccessRefused") << machine << values << 0x2003Fu << 5;
    QTest::newRow("UnknownRoot") << quint64(0x1234) << values << 0x20019u << 6;
}

void TestSubstituteRegistry::openKey()
{
    QFETCH(quint64, root);
    QFETCH(QString, key);
    QFETCH(uint, access);
    QFETCH(int, result);

    FakeServices services(Table);
    SubstituteRegistry registry;
    Registry::Handle handle = 0;
    QCOMPARE(registry.OpenKeyEx(Registry::Handle(root), key.toLocal8Bit().constData(), 0, access, &handle),
             result);
    // A failed open must not leave a handle behind, so the count is 1 only after success, and only
    // then is there something to close.
    QCOMPARE(registry.OpenKeyCount(), result == 0 ? 1 : 0);
    if (result == 0)
        QCOMPARE(registry.CloseKey(handle), Registry::Success);
}

void TestSubstituteRegistry::queryValue_data()
{
    QTest::addColumn<quint64>("root");
    QTest::addColumn<QString>("value");
    QTest::addColumn<uint>("bufferSize");
    QTest::addColumn<int>("result");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data"); // %BIN% is the folder of stand-in programs
    QTest::addColumn<uint>("size");

    const quint64 machine = Registry::LocalMachine;
    // Length 6 takes in the literal's terminating NUL, which counts as part of the stored text and
    // of its size.
    const QByteArray hello("hello", 6);
    QTest::newRow("TextKeepsItsNul") << machine << "Text" << 1024u << 0 << 1u << hello << 6u;
    QTest::newRow("ValueNameIgnoresCase") << machine << "TEXT" << 1024u << 0 << 1u << hello << 6u;
    QTest::newRow("TextFitsExactly") << machine << "Text" << 6u << 0 << 1u << hello << 6u;
    // One byte short of the 6 needed: the call fails with 234 but still reports type 1 and the
    // needed size, and nothing is copied.
    QTest::newRow("TextTooLongGivesSize") << machine << "Text" << 5u << 234 << 1u << QByteArray() << 6u;
    // 0x1F is stored as the bytes 1f 00 00 00. The explicit length is needed because a plain C
    // string would end at the first zero.
    QTest::newRow("NumberLittleEndian")
        << machine << "Number" << 1024u << 0 << 4u << QByteArray("\x1f\0\0\0", 4) << 4u;
    // The first candidate is not installed and the other two are, so the second wins. Size 0 is
    // filled in by queryValue, since the folder's path is known only at run time.
    QTest::newRow("FirstInstalledCandidate")
        << machine << "Tool" << 1024u << 0 << 1u << QByteArray("%BIN%/orvane-test-tool") << 0u;
    // With no candidate installed the value counts as absent: result 2, with type and size left as
    // the caller set them.
    QTest::newRow("NoCandidateInstalled")
        << machine << "Nothing" << 1024u << 2 << 0u << QByteArray() << 1024u;
    QTest::newRow("UnreadableNumberIgnored")
        << machine << "BadNumber" << 1024u << 2 << 0u << QByteArray() << 1024u;
    QTest::newRow("ValueMissing") << machine << "Other" << 1024u << 2 << 0u << QByteArray() << 1024u;
    // The same key path and value name under another root give that root's data, and a row without
    // a type is read as text.
    QTest::newRow("OtherRootApart") << quint64(CurrentUser) << "Text" << 1024u << 0 << 1u
                                    << QByteArray("user", 5) << 5u;
}

void TestSubstituteRegistry::queryValue()
{
    QFETCH(quint64, root);
    QFETCH(QString, value);
    QFETCH(uint, bufferSize);
    QFETCH(int, result);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);
    QFETCH(uint, size);

    const SearchPath programs({QStringLiteral("orvane-test-tool"), QStringLiteral("orvane-other-tool")});
    // The expected path gets the terminating NUL that text values carry. In a folder "/tmp/x" the
    // text "/tmp/x/orvane-test-tool" has 23 bytes, so the size becomes 24.
    if (data.contains("%BIN%")) {
        data.replace("%BIN%", QFile::encodeName(programs.Path()));
        data.append('\0');
        size = uint(data.size());
    }
    FakeServices services(Table);
    SubstituteRegistry registry;
    Registry::Handle key = 0;
    QCOMPARE(registry.OpenKeyEx(Registry::Handle(root), "SOFTWARE\\Test\\Values", 0, Registry::KeyRead, &key),
             Registry::Success);

    QByteArray buffer(int(bufferSize), '\0');
    std::uint32_t gotType = 0;
    // Passed in as the room available and handed back as the size of the data, or left alone when
    // the value is not found.
    std::uint32_t gotSize = bufferSize;
    QCOMPARE(registry.QueryValueEx(key, value.toLocal8Bit().constData(), &gotType,
                                   reinterpret_cast<unsigned char*>(buffer.data()), &gotSize),
             result);
    QCOMPARE(gotSize, size);
    QCOMPARE(gotType, type);
    // After success only the first gotSize bytes count. After a failure the whole buffer must
    // still hold the zeros it was filled with, which shows that no partial text was written.
    if (result == 0)
        QCOMPARE(buffer.left(int(gotSize)), data);
    else
        QCOMPARE(buffer, QByteArray(int(bufferSize), '\0'));
    QCOMPARE(registry.CloseKey(key), Registry::Success);
}

void TestSubstituteRegistry::handlesCloseOnce()
{
    FakeServices services(Table);
    SubstituteRegistry registry;
    Registry::Handle first = 0;
    Registry::Handle second = 0;
    QCOMPARE(
        registry.OpenKeyEx(Registry::LocalMachine, "SOFTWARE\\Test\\Values", 0, Registry::KeyRead, &first),
        0);
    QCOMPARE(
        registry.OpenKeyEx(Registry::LocalMachine, "SOFTWARE\\Test\\Values", 0, Registry::KeyRead, &second),
        0);
    // Opening one key twice gives two separate handles, so closing the first must not disturb the
    // second.
    QVERIFY(first != second);
    QCOMPARE(registry.OpenKeyCount(), 2);
    QCOMPARE(registry.CloseKey(first), Registry::Success);
    QCOMPARE(registry.CloseKey(first), Registry::InvalidHandle);
    std::uint32_t size = 0;
    QCOMPARE(registry.QueryValueEx(first, "Text", nullptr, nullptr, &size), Registry::InvalidHandle);
    // Without a data pointer the call only asks for the size. It succeeds although size comes in
    // as 0, unlike a real buffer that is too small.
    QCOMPARE(registry.QueryValueEx(second, "Text", nullptr, nullptr, &size), Registry::Success);
    QCOMPARE(size, 6u);
    QCOMPARE(registry.CloseKey(second), Registry::Success);
    QCOMPARE(registry.OpenKeyCount(), 0);
}

void TestSubstituteRegistry::shippedTableNamesFirstInstalledProgram_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started"); // in the folder of installed programs; empty: nothing starts

    // The programs are installed in the opposite order to the expected choice, so the order in the
    // table decides.
    QTest::newRow("EarlierCandidateWins")
        << QStringList{QStringLiteral("lxtask"), QStringLiteral("hardinfo")} << "hardinfo";
    QTest::newRow("LastCandidate") << QStringList{QStringLiteral("lxtask")} << "lxtask";
    QTest::newRow("NoneInstalled") << QStringList{QStringLiteral("unrelated-tool")} << "";
}

void TestSubstituteRegistry::shippedTableNamesFirstInstalledProgram()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, started);

    const SearchPath programs(installed);
    FakeServices services;
    const InstallationSettings shipped(QStringLiteral(ORVANE_SHIPPED_INSTALLATION));
    // Guards against a table that was not read: the row with nothing installed expects no start,
    // and could pass on an empty table too.
    QVERIFY(shipped.Value(QStringLiteral("Registry/size")).has_value());
    // Only the last service is replaced; the checks below still read the runner and messages of
    // services. The object takes the address of shipped, which therefore has to be declared first
    // and outlive it.
    ScopedServices useShipped({nullptr, nullptr, nullptr, nullptr, &shipped});
    DefaultForms forms;

    // No registry installed for the test: the platform's own, the substitute store.
    DefaultForms::Get<frmAbout>().StartSysInfo();

    QStringList commands;
    for (const auto& call : services.runner.calls)
        commands << call.commandLine;
    if (started.isEmpty()) {
        QCOMPARE(commands, QStringList());
        QCOMPARE(int(services.messages.shown.size()), 1);
        QCOMPARE(services.messages.shown[0].text, frmAbout::UnavailableMessage());
    } else {
        // Comparing the whole list also proves that exactly one program was started, by its full
        // path.
        QCOMPARE(commands, QStringList{QDir(programs.Path()).filePath(started)});
        QCOMPARE(int(services.messages.shown.size()), 0);
    }
}

void TestSubstituteRegistry::ordinaryFile_data()
{
    QTest::addColumn<QString>("file");      // made in a temporary folder
    QTest::addColumn<QString>("directory"); // made in a temporary folder
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("ordinary");

    QTest::newRow("PlainFile") << "plain"
                               << ""
                               << "plain" << true;
    // Where "/" separates folders, this is one file name in the temporary folder itself, and no
    // folder "sys" is needed.
    QTest::newRow("BackslashIsPartOfTheName") << "sys\\MSINFO32.EXE"
                                              << ""
                                              << "sys\\MSINFO32.EXE" << true;
    // Only a dot at the start of the last path part hides a file; a dot folder above it does not.
    QTest::newRow("FileInDotFolder") << ".folder/plain"
                                     << ".folder"
                                     << ".folder/plain" << true;
    QTest::newRow("DotFileIsHidden") << ".hidden"
                                     << ""
                                     << ".hidden" << false;
    QTest::newRow("Directory") << ""
                               << "folder"
                               << "folder" << false;
    QTest::newRow("Missing") << ""
                             << ""
                             << "missing" << false;
    QTest::newRow("EmptyPath") << ""
                               << ""
                               << "" << false;
}

void TestSubstituteRegistry::ordinaryFile()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(QString, asked);
    QFETCH(bool, ordinary);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The folder comes first because opening a file for writing does not create its parent
    // folders.
    if (!directory.isEmpty())
        QVERIFY(QDir(temp.path()).mkpath(directory));
    if (!file.isEmpty()) {
        QFile made(temp.filePath(file));
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    // An empty path is passed on as it is, since temp.filePath of an empty name would point to the
    // temporary folder and test a directory instead.
    QCOMPARE(OrdinaryFileExists(asked.isEmpty() ? QString() : temp.filePath(asked)), ordinary);
}

QTEST_MAIN(TestSubstituteRegistry)
#include "tst_substituteregistry.moc"
