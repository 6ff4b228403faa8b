// The one version, set by project() in CMake: the header written from it, what the splash and the About
// window show of it, and what `orvane --version` prints.
#include "Fakes.h"
#include "ProgramVersion.h"
#include "frmAbout.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString ProjectVersion = QString::fromLatin1(ORVANE_PROJECT_VERSION);

// "Version " and the major and minor number, as both windows were designed to say it.
QString ShownVersion()
{
    return u"Version %1.%2"_s.arg(ProgramVersion::Major).arg(ProgramVersion::Minor);
}
} // namespace

class TestVersion : public QObject {
    Q_OBJECT
private slots:
    void headerHoldsTheProjectVersion();
    void aboutShowsMajorAndMinor();
    void splashShowsMajorAndMinor();
    void versionOptionPrintsTheProjectVersion();
};

void TestVersion::headerHoldsTheProjectVersion()
{
    QCOMPARE(QString::fromLatin1(ProgramVersion::Full), ProjectVersion);
    QCOMPARE(u"%1.%2.%3"_s.arg(ProgramVersion::Major).arg(ProgramVersion::Minor).arg(ProgramVersion::Patch),
             ProjectVersion);
}

void TestVersion::aboutShowsMajorAndMinor()
{
    FakeServices services;
    DefaultForms forms;
    frmAbout& about = DefaultForms::Get<frmAbout>();
    about.Load();
    QVERIFY(about.Label1);
    QCOMPARE(about.Label1->text(), ShownVersion());
}

void TestVersion::splashShowsMajorAndMinor()
{
    FakeServices services;
    DefaultForms forms;
    frmSplash& splash = DefaultForms::Get<frmSplash>();
    splash.Load();
    QVERIFY(splash.Label4);
    QCOMPARE(splash.Label4->text(), ShownVersion());
}

void TestVersion::versionOptionPrintsTheProjectVersion()
{
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + u"/orvane"_s, {u"--version"_s});
    QVERIFY2(program.waitForFinished(30000), qPrintable(program.errorString()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(program.readAllStandardOutput()), u"orvane "_s + ProjectVersion + u"\n"_s);
}

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
