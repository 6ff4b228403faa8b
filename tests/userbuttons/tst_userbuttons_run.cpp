/*
 * Stores one button in settings, loads it into the user button window, clicks it and checks what
 * follows. The real store and launcher do the work, while messages and file dialogs are fakes. A
 * started command proves itself by creating a marker file in a temporary folder; one that cannot
 * start must leave a message and an open window.
 */
#include "Fakes.h"
#include "Form.h"
#include "Module1.h"
#include "ScopedValue.h"
#include "UserButton.h"
#include "frmuser.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// A stored button run from the user button window through the real store and the real launcher.
class TestUserButtonsRun : public QObject {
    Q_OBJECT
private slots:
    void storedButtonRunsItsCommand_data();
    void storedButtonRunsItsCommand();
};

void TestUserButtonsRun::storedButtonRunsItsCommand_data()
{
    // A row holds only a kind, because the command needs the temporary folder that the test makes
    // later.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("starts");
    QTest::newRow("command line with an argument") << QStringLiteral("line") << true;
    QTest::newRow("program path with blanks, as Browse puts it") << QStringLiteral("path") << true;
    QTest::newRow("no such program") << QStringLiteral("missing") << false;
}

void TestUserButtonsRun::storedButtonRunsItsCommand()
{
    QFETCH(QString, kind);
    QFETCH(bool, starts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ran"));

    QString command;
    if (kind == QLatin1String("line")) {
        command = QStringLiteral("touch ") + marker;
    } else if (kind == QLatin1String("path")) {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("My Tools")));
        // The stored text is this bare path, unquoted, so its blank must not be taken for the
        // start of an argument.
        command = dir.filePath(QStringLiteral("My Tools/make marker"));
        QFile script(command);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        // Closing writes out the buffered text, and Linux refuses to execute a file still open for
        // writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    } else {
        command = QStringLiteral("orvane-no-such-program --flag");
    }

    InstallationFile installation(QStringLiteral("[Installation]\nInitialPassword=secret\n"));
    QSettingsStore store;
    ProcessCommandRunner runner(installation.Settings());
    RecordingMessages messages;
    ScriptedFileDialog files;
    // Declared after the services it points to, so it is destroyed before them.
    ScopedServices scope({&store, &runner, &messages, &files, &installation.Settings()});

    store.WriteSetting(AppInfo::Title, AppInfo::SettingsSection, QStringLiteral("ind"), QStringLiteral("1"));
    // Key 0 holds the command and key 1 the caption of the single button.
    store.WriteSetting(AppInfo::Title, AppInfo::SettingsSection, QStringLiteral("0"), command);
    store.WriteSetting(AppInfo::Title, AppInfo::SettingsSection, QStringLiteral("1"),
                       QStringLiteral("Marker"));
    QString error;
    QVERIFY2(store.Commit(&error), qPrintable(error));

    Module1::Reset();
    const ScopedValue cheapHashing(Module1::HashIterations, 1000);
    Module1::LoadSettings();
    {
        DefaultForms forms;
        auto& form = DefaultForms::Get<frmuser>();
        form.Show();
        QCOMPARE(form.usic[0]->text(), QStringLiteral("Marker"));
        QTest::mouseClick(form.usic[0], Qt::LeftButton);

        if (starts) {
            // The launched process runs on its own, so the marker is polled for.
            QTRY_VERIFY(QFile::exists(marker));
            QVERIFY(!form.IsLoaded());
            QVERIFY(messages.shown.empty());
        } else {
            // Checked first, since a failed comparison returns before shown[0] is read.
            QCOMPARE(messages.shown.size(), size_t(1));
            QVERIFY2(messages.shown[0].text.contains(command), qPrintable(messages.shown[0].text));
            QVERIFY(form.IsVisible());
            QVERIFY(!QFile::exists(marker));
        }
    }
    QCOMPARE(int(Module1::ButtonCount), 1);
    // A failed check above skips this call, so the test also resets before loading.
    Module1::Reset();
}

QTEST_MAIN(TestUserButtonsRun)
#include "tst_userbuttons_run.moc"
