/*
 * Checks how LockSettings::Read merges the installation's section with the user's own store. Each
 * row fills both through FakeServices and compares the two flags and the key that come out. Read
 * takes no arguments, so the fakes must exist and the user's values be committed before it is
 * called.
 */
#include "AppInfo.h"
#include "Fakes.h"
#include "LockSettings.h"

#include <QTest>

using namespace Qt::StringLiterals;

// When the lock comes by itself: the installation's [Lock] section, each key overridden by the user's own.
class TestLockSettings : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
};

void TestLockSettings::read_data()
{
    QTest::addColumn<QString>("installation"); // lines of the installation's [Lock] section
    QTest::addColumn<QStringList>("own");      // "Key=value" in the user's store
    QTest::addColumn<bool>("whenIdle");
    QTest::addColumn<bool>("beforeSleep");
    QTest::addColumn<QString>("key");

    QTest::newRow("NothingGivenLocksOnEverything") << u""_s << QStringList() << true << true << u"Meta+L"_s;
    QTest::newRow("InstallationChooses") << u"WhenIdle=false\nBeforeSleep=false\nKey=Ctrl+Alt+L\n"_s
                                         << QStringList() << false << false << u"Ctrl+Alt+L"_s;
    QTest::newRow("OwnOverridesInstallation")
        << u"WhenIdle=false\nBeforeSleep=false\nKey=Ctrl+Alt+L\n"_s
        << QStringList{u"WhenIdle=true"_s, u"BeforeSleep=true"_s, u"Key=Meta+K"_s} << true << true
        << u"Meta+K"_s;
    // Overriding works key by key: WhenIdle comes from the user, BeforeSleep from the
    // installation, and the key from the default.
    QTest::newRow("OwnTurnsOneOff") << u"WhenIdle=true\nBeforeSleep=true\n"_s
                                    << QStringList{u"WhenIdle=false"_s} << false << true << u"Meta+L"_s;
    // An empty value counts as given, so it means no key instead of falling back to Meta+L.
    QTest::newRow("OwnEmptyKeyMeansNoKey")
        << u"Key=Meta+L\n"_s << QStringList{u"Key="_s} << true << true << QString();
    QTest::newRow("InstallationEmptyKeyMeansNoKey")
        << u"Key=\n"_s << QStringList() << true << true << QString();
    // "sometimes" is no flag, so the installation's false stands, not the default true.
    QTest::newRow("OwnUnreadableFlagLeavesInstallations")
        << u"BeforeSleep=false\n"_s << QStringList{u"BeforeSleep=sometimes"_s} << true << false
        << u"Meta+L"_s;
    QTest::newRow("WordsOfEitherCase")
        << u"WhenIdle=FALSE\n"_s << QStringList{u"BeforeSleep=No"_s} << false << false << u"Meta+L"_s;
}

void TestLockSettings::read()
{
    QFETCH(QString, installation);
    QFETCH(QStringList, own);
    // The text ends with the [Lock] header, so the row's lines land in that section.
    FakeServices fakes(u"[Installation]\nInitialPassword=secret\n[Lock]\n"_s + installation);
    for (const QString& line : own) {
        // Splits at the first equals sign; "Key=" gives the name "Key" and an empty value, which
        // is still written.
        const qsizetype equals = line.indexOf(u'=');
        fakes.settings.WriteSetting(AppInfo::Title, LockSettings::Section, line.left(equals),
                                    line.mid(equals + 1));
    }
    QVERIFY(fakes.settings.Commit(nullptr));

    const LockSettings settings = LockSettings::Read();
    QTEST(settings.whenIdle, "whenIdle");
    QTEST(settings.beforeSleep, "beforeSleep");
    QTEST(settings.key, "key");
}

QTEST_GUILESS_MAIN(TestLockSettings)
#include "tst_lock_settings.moc"
