#include "AppInfo.h"
#include "Fakes.h"
#include "Module1.h"
#include "PasswordHash.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The real store on a real INI file, each time read back by a fresh store as a later run of the program
// would.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void init();

    void absentEmptyAndDefault();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void tableRoundTripsThroughTheFile();
    void garbageFileStartsWithWhatCanBeRead();
    void failedWriteIsReportedAndRetried();

private:
    QString IniPath() const { return dir_->filePath(u"Orvane/Orvane.ini"_s); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSettingsStore::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
}

void TestSettingsStore::absentEmptyAndDefault()
{
    {
        QSettingsStore store;
        QCOMPARE(QDir::cleanPath(store.Location(AppInfo::Title)), QDir::cleanPath(IniPath()));
        store.WriteSetting(AppInfo::Title, u"Settings"_s, u"empty"_s, QString());
        QVERIFY(store.Commit(nullptr));
    }
    QSettingsStore fresh;
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"never"_s), std::nullopt);
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"never"_s, u"0"_s), u"0"_s);
    const auto empty = fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"empty"_s);
    QVERIFY(empty.has_value());
    QCOMPARE(*empty, QString());
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"empty"_s, u"fallback"_s), QString());
}

void TestSettingsStore::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Equals") << u"a=b=c"_s;
    QTest::newRow("Semicolon") << u"run; rm -rf /"_s;
    QTest::newRow("Quotes") << u"\"C:\\Program Files\\x.exe\" 'y'"_s;
    QTest::newRow("Newlines") << u"line one\nline two\r\n"_s;
    QTest::newRow("NonAscii") << u"Grüße, ☃ 日本語"_s;
    QTest::newRow("Comma") << u"a, b,c"_s;
    QTest::newRow("LeadingAt") << u"@Variant(junk)"_s;
    QTest::newRow("BlanksAround") << u"  padded  "_s;
    QTest::newRow("Brackets") << u"[Settings]"_s;
    QTest::newRow("Hash") << u"#not a comment"_s;
    QTest::newRow("Backslashes") << u"explorer a:\\"_s;
}

void TestSettingsStore::textsRoundTrip()
{
    QFETCH(QString, text);
    {
        QSettingsStore store;
        store.WriteSetting(AppInfo::Title, u"Settings"_s, u"1"_s, text);
        QVERIFY(store.Commit(nullptr));
    }
    QSettingsStore fresh;
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"1"_s), std::optional<QString>(text));
}

void TestSettingsStore::tableRoundTripsThroughTheFile()
{
    InstallationFile installation(u"[Installation]\nInitialPassword=lanterns\n"_s);
    Module1::HashIterations = 1000;
    {
        QSettingsStore store;
        ScopedServices services({&store, nullptr, nullptr, nullptr, &installation.Settings()});
        Module1::Reset();
        Module1::LoadSettings();
        Module1::ButtonCount = 3;
        Module1::ButtonCaptions = {u"Editor"_s, QString(), u"Ünïcode = ;"_s};
        Module1::ButtonCommands = {u"\"/opt/my editor/ed\" --new"_s, u"xterm"_s, QString()};
        QVERIFY(Module1::SaveButtonTable());
        QVERIFY(Module1::SavePassword());
    }
    Module1::Reset();
    QSettingsStore fresh;
    ScopedServices services({&fresh, nullptr, nullptr, nullptr, &installation.Settings()});
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 3);
    QCOMPARE(Module1::ButtonCaptions[0], u"Editor"_s);
    QCOMPARE(Module1::ButtonCaptions[1], QString());
    QCOMPARE(Module1::ButtonCaptions[2], u"Ünïcode = ;"_s);
    QCOMPARE(Module1::ButtonCommands[0], u"\"/opt/my editor/ed\" --new"_s);
    QCOMPARE(Module1::ButtonCommands[2], QString());
    QVERIFY(Module1::PasswordMatches(u"lanterns"_s));

    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("[Settings]"));
    QVERIFY(content.contains("ind=3"));
    QVERIFY(content.contains("pass=pbkdf2-sha256$1000$"));
    QVERIFY(!content.contains("lanterns"));
    Module1::HashIterations = PasswordHash::DefaultIterations;
}

void TestSettingsStore::garbageFileStartsWithWhatCanBeRead()
{
    QVERIFY(QDir().mkpath(dir_->filePath(u"Orvane"_s)));
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x00\xff\xfe garbage [[[ \n=\n[Settings]\nind=2\n1=First\n\x01\x02=\x03\n0=cmd\n"
               "pass=\xff\xfe\n[Settings\nind=77\n",
               90);
    file.close();

    QSettingsStore store;
    InstallationFile installation(u"[Installation]\nInitialPassword=lanterns\n"_s);
    FakeServices fakes; // catches any message; the real store is installed over it
    ScopedServices services({&store, nullptr, nullptr, nullptr, &installation.Settings()});
    Module1::HashIterations = 1000;
    Module1::Reset();
    Module1::LoadSettings();
    QVERIFY(Module1::ButtonCount >= 0 && Module1::ButtonCount <= Module1::MaxButtons);
    QCOMPARE(Module1::ButtonCaptions[0], u"First"_s);
    QVERIFY(Module1::PasswordIsSetUp());
    Module1::HashIterations = PasswordHash::DefaultIterations;
}

void TestSettingsStore::failedWriteIsReportedAndRetried()
{
    // A plain file where the store's folder belongs: the folder cannot be made, even by root.
    QFile blocker(dir_->filePath(u"Orvane"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSettingsStore store;
    store.WriteSetting(AppInfo::Title, u"Settings"_s, u"ind"_s, u"4"_s);
    QString error;
    QVERIFY(!store.Commit(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(IniPath())), qPrintable(error));
    QVERIFY2(error.contains(u"folder"_s), qPrintable(error));
    QCOMPARE(store.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::optional<QString>(u"4"_s));

    QVERIFY(blocker.remove());
    QVERIFY(store.Commit(&error));
    QSettingsStore fresh;
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::optional<QString>(u"4"_s));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
