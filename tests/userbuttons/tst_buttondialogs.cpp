/*
 * Drives the add dialog and the modify dialog through key presses and mouse clicks and checks the
 * boxes, the button table in Module1, the stored settings and the messages. Most cases run once
 * for each dialog, which both are reached as a ButtonDialog. Each test builds a UserButtonsFixture
 * first, whose services queue file picker answers and record messages and settings writes. Tests
 * of the modify dialog that need a certain button set Module1::EditIndex before Show, or go
 * through the user button window. Several cases change the table or close the dialog between
 * opening it and pressing Ok.
 */
#include "UserButtonsFixture.h"

#include "Twips.h"
#include "frmcust.h"
#include "frmmod.h"
#include "frmuser.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The add and modify dialogs share their layout and their "&Browse" and "&Cancel"; rows name the dialog.
class TestButtonDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data before the slot it is named after, to fill its rows, and
    // does not count it as a test of its own.
    void layoutFocusAndTabOrder_data();
    void layoutFocusAndTabOrder();
    void enterIsOkAndEscapeIsCancel_data();
    void enterIsOkAndEscapeIsCancel();
    void browsePutsThePickIntoTheCommandBox_data();
    void browsePutsThePickIntoTheCommandBox();
    // Qt Test runs the slots in the order they are declared, and the folder checked here first
    // depends on earlier picks. Moving this below tests that pick from real folders can change
    // what it sees.
    void browseOffersProgramsFromTheApplicationsFolder();
    void browseFillsFromThePickedFile_data();
    void browseFillsFromThePickedFile();
    void cancelAndCloseBoxChangeNothing_data();
    void cancelAndCloseBoxChangeNothing();
    void reopeningKeepsWhatWasTyped_data();
    void reopeningKeepsWhatWasTyped();
    void addOkAppendsWithTheCaptionRule_data();
    void addOkAppendsWithTheCaptionRule();
    void addOkAt99And100Buttons_data();
    void addOkAt99And100Buttons();
    void modifyOkWritesBack_data();
    void modifyOkWritesBack();
    void modifyOkAfterADelete_data();
    void modifyOkAfterADelete();
    void boxesTakeLongText();
    void closedWhileThePickerIsUp_data();
    void closedWhileThePickerIsUp();
    void modifyOkAfterADeleteAmongOneCommand_data();
    void modifyOkAfterADeleteAmongOneCommand();
    void okKeepsTheIconThatGoesWithTheCommand_data();
    void okKeepsTheIconThatGoesWithTheCommand();
};

namespace {
enum class Kind { Add, Modify };

// Gives the default instance of either form as their common base, so one test body serves both.
// Tests that need something only the modify dialog has cast it back to frmmod.
ButtonDialog& Dialog(Kind kind)
{
    if (kind == Kind::Add)
        return DefaultForms::Get<frmcust>();
    return DefaultForms::Get<frmmod>();
}

// Adds one row for each dialog and fills the first column itself. Kind must therefore be the first
// column a caller declares, and the callback streams the remaining columns in their order. The
// callback runs twice, so it must not use up what it captures.
void AddRowsForBothDialogs(const char* name, const std::function<void(QTestData&)>& more)
{
    more(QTest::addRow("add: %s", name) << Kind::Add);
    more(QTest::addRow("modify: %s", name) << Kind::Modify);
}

// Empties a text box and types into it, as the user would.
void Retype(QLineEdit* box, const QString& text)
{
    // Real key events make QLineEdit emit textEdited, which setText does not, so code that reacts
    // only to the user's typing runs as well. With an empty text nothing is typed after the delete
    // and the box ends up empty.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}
} // namespace

using Answers = QList<std::optional<QString>>;
// Both types travel through test data columns, which store them as variants.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Answers)

void TestButtonDialogs::layoutFocusAndTabOrder_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QRect>("geometry");
    // Whether the window is wider than designed, to leave a window manager's title bar room for the title.
    QTest::addColumn<bool>("grown");
    QTest::newRow("add") << Kind::Add << QStringLiteral("Customize desktop")
                         << Twips::Rect(4065, 4260, 3705, 1635) << true;
    QTest::newRow("modify") << Kind::Modify << QStringLiteral("Modify") << Twips::Rect(3825, 4020, 3705, 1635)
                            << false;
}

void TestButtonDialogs::layoutFocusAndTabOrder()
{
    QFETCH(Kind, kind);
    QFETCH(QString, title);
    QFETCH(QRect, geometry);
    QFETCH(bool, grown);
    UserButtonsFixture f(1);
    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    QWidget* window = dialog.Window();

    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->geometry().topLeft(), geometry.topLeft());
    QCOMPARE(window->height(), geometry.height());
    // Only the add dialog may be wider than designed, by an amount left open. For the modify
    // dialog this and the next check together allow exactly the designed width: not more, and not
    // less.
    QCOMPARE(window->width() > geometry.width(), grown);
    QVERIFY(window->width() >= geometry.width());
    // Qt::Tool is made of several bits, and testFlag holds only when all of them are set, so a
    // plain dialog or window does not pass.
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog.lblrun->text(), QStringLiteral("Run"));
    QCOMPARE(dialog.lblcaption->text(), QStringLiteral("Caption"));
    QCOMPARE(dialog.btnbrowse->text(), QStringLiteral("&Browse"));
    QCOMPARE(dialog.btncancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(dialog.btnok->text(), QStringLiteral("&Ok"));
    QCOMPARE(dialog.txtrun->geometry(), Twips::Rect(0, 360, 1935, 285));
    QCOMPARE(dialog.txtcaption->geometry(), Twips::Rect(0, 960, 2055, 285));
    QCOMPARE(dialog.btncancel->geometry(), Twips::Rect(2280, 600, 1335, 255));

    // Typing starts in the command box; Tab goes round the boxes first, then the buttons.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.txtrun);
    // The list begins with the box after the focused one and ends with the command box, so five
    // presses make one full round.
    const QList<QWidget*> order = {dialog.txtcaption, dialog.btnbrowse, dialog.btncancel, dialog.btnok,
                                   dialog.txtrun};
    for (QWidget* next : order) {
        // The key goes to whatever holds the focus now, as it would from a keyboard, so each step
        // builds on the one before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // A screen reader names each box after its label.
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.txtrun)->text(QAccessible::Name),
             QStringLiteral("Run"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.txtcaption)->text(QAccessible::Name),
             QStringLiteral("Caption"));
}

void TestButtonDialogs::enterIsOkAndEscapeIsCancel_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("stored");
    // Two boxes, two keys and two dialogs make eight rows; the button rows below bring it to ten.
    // Return on a button is left out here, as only Escape is checked there.
    for (const char* box : {"txtrun", "txtcaption"}) {
        AddRowsForBothDialogs(
            qPrintable(QStringLiteral("Enter in %1 is Ok").arg(QLatin1String(box))),
            [&](QTestData& row) { row << QString::fromLatin1(box) << int(Qt::Key_Return) << true; });
        AddRowsForBothDialogs(
            qPrintable(QStringLiteral("Escape in %1 is Cancel").arg(QLatin1String(box))),
            [&](QTestData& row) { row << QString::fromLatin1(box) << int(Qt::Key_Escape) << false; });
    }
    AddRowsForBothDialogs("Escape on a button is Cancel", [&](QTestData& row) {
        row << QStringLiteral("btnbrowse") << int(Qt::Key_Escape) << false;
    });
}

void TestButtonDialogs::enterIsOkAndEscapeIsCancel()
{
    QFETCH(Kind, kind);
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(bool, stored);
    UserButtonsFixture f(1);
    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    Retype(dialog.txtrun, QStringLiteral("typed command"));
    Retype(dialog.txtcaption, QStringLiteral("typed caption"));
    // The row names the widget by text because the dialog does not exist yet when rows are made. A
    // name other than the two boxes stands for the browse button.
    QWidget* target = box == QLatin1String("txtrun")       ? static_cast<QWidget*>(dialog.txtrun)
                      : box == QLatin1String("txtcaption") ? static_cast<QWidget*>(dialog.txtcaption)
                                                           : static_cast<QWidget*>(dialog.btnbrowse);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));

    // Waits instead of checking at once, so the test also holds when the dialog unloads through a
    // later event.
    QTRY_VERIFY(!dialog.IsLoaded());
    // The place the typed entry would take: after the single button at 0 when adding, or on that
    // button when modifying. When adding is cancelled, place 1 lies past the count of 1 and must
    // still not hold the typed text.
    const int last = kind == Kind::Add ? 1 : 0;
    QCOMPARE(int(Module1::ButtonCount), kind == Kind::Add && stored ? 2 : 1);
    // Comparing the match with the flag checks both ways: the text must be there after Ok and must
    // not be there after Cancel.
    QCOMPARE(Module1::ButtonCommands[last] == QStringLiteral("typed command"), stored);
    QCOMPARE(Module1::ButtonCaptions[last] == QStringLiteral("typed caption"), stored);
    QCOMPARE(f.services.settings.writes.empty(), !stored);
}

void TestButtonDialogs::browsePutsThePickIntoTheCommandBox_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("expected");
    const QString spaced = QStringLiteral("/opt/My Programs/paint tool");
    AddRowsForBothDialogs("a path with blanks goes in unquoted",
                          [&](QTestData& row) { row << Answers{spaced} << spaced; });
    AddRowsForBothDialogs("cancel keeps the typed text",
                          [&](QTestData& row) { row << Answers{std::nullopt} << QStringLiteral("typed"); });
    // Two answers mean two clicks: the first puts the path in, and the cancelled second one must
    // leave that path, not bring back "typed".
    AddRowsForBothDialogs("cancel after a pick keeps the pick", [&](QTestData& row) {
        row << Answers{spaced, std::nullopt} << spaced;
    });
}

void TestButtonDialogs::browsePutsThePickIntoTheCommandBox()
{
    QFETCH(Kind, kind);
    QFETCH(Answers, answers);
    QFETCH(QString, expected);
    UserButtonsFixture f(1);
    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    Retype(dialog.txtrun, QStringLiteral("typed"));
    for (const auto& answer : answers) {
        // The answer has to be queued before the click, because the picker is asked during the
        // click. An empty optional stands for a picker that was cancelled.
        f.services.files.answers.push_back(answer);
        QTest::mouseClick(dialog.btnbrowse, Qt::LeftButton);
    }

    QCOMPARE(dialog.txtrun->text(), expected);
    // One set of filters is recorded each time the picker is asked, so this proves that every
    // click reached it.
    QCOMPARE(f.services.files.filtersSeen.size(), size_t(answers.size()));
    QCOMPARE(f.services.files.filtersSeen.front(), ButtonDialog::BrowseFilters());
    // A pick only fills the box; nothing may reach the settings before Ok.
    QVERIFY(f.services.settings.writes.empty());
}

void TestButtonDialogs::browseOffersProgramsFromTheApplicationsFolder()
{
    UserButtonsFixture f(1);
    QTemporaryDir picks;
    QVERIFY(picks.isValid());
    ButtonDialog& dialog = Dialog(Kind::Add);
    dialog.Show();
    // The second answer is a cancel because the second click is there only to show which folder
    // the picker opens in. The picked file itself is never made; just its folder exists.
    f.services.files.answers = {picks.filePath(QStringLiteral("tool")), std::nullopt};
    QTest::mouseClick(dialog.btnbrowse, Qt::LeftButton);
    QTest::mouseClick(dialog.btnbrowse, Qt::LeftButton);

#ifndef Q_OS_WIN
    QCOMPARE(f.services.files.filtersSeen.front(),
             (QStringList{FileDialogService::ProgramsFilter, QStringLiteral("Application(*.exe) (*.exe)"),
                          QStringLiteral("All files (*)")}));
    // Earlier tests picked only paths in folders that do not exist, so this is the first real pick.
    QCOMPARE(f.services.files.foldersSeen.front(), QStringLiteral("/usr/share/applications"));
#endif
    // The next time it opens where the last pick was, in either dialog.
    QCOMPARE(f.services.files.foldersSeen.back(), picks.path());
    // The folder is asked of the class, not of one dialog, which is how both share it. It still
    // names the first pick's folder, so the cancelled second pick did not clear it.
    QCOMPARE(ButtonDialog::BrowseFolder(), picks.path());
}

void TestButtonDialogs::browseFillsFromThePickedFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("contents"); // empty: a folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("typedCaption");
    QTest::addColumn<QString>("command"); // "@" is the picked file's path
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("told");
    // Covers the awkward parts of a desktop entry at once: a translated Name beside the plain one,
    // a quoted program path with a blank, and the field code %U. The command box should get the
    // quotes and --new but not %U, and the caption the plain Name.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Image Viewer\nName[xx]=Bilder\n"
                             "Exec=\"/opt/My Viewer/view\" --new %U\nIcon=viewer\n";
    AddRowsForBothDialogs("desktop entry names an empty caption", [&](QTestData& row) {
        row << entry << QStringLiteral("viewer.desktop") << false << QString()
            << QStringLiteral("\"/opt/My Viewer/view\" --new") << QStringLiteral("Image Viewer") << QString();
    });
    AddRowsForBothDialogs("desktop entry keeps a typed caption", [&](QTestData& row) {
        row << entry << QStringLiteral("viewer.desktop") << false << QStringLiteral("Mine")
            << QStringLiteral("\"/opt/My Viewer/view\" --new") << QStringLiteral("Mine") << QString();
    });
    // The blank in "my tool" shows that a program's path goes in as it is, without quotes, unlike
    // the file and folder paths handed to xdg-open below.
    AddRowsForBothDialogs("program file as it is", [&](QTestData& row) {
        row << QByteArray("#!/bin/sh\n") << QStringLiteral("my tool") << true << QString()
            << QStringLiteral("@") << QString() << QString();
    });
    // The name holds both kinds of quotes. Inside the double quotes of the command only the double
    // ones need a backslash, so it ends in it's \"notes\".txt with the apostrophe untouched.
    AddRowsForBothDialogs("other file opened by the desktop", [&](QTestData& row) {
        row << QByteArray("notes\n") << QStringLiteral("it's \"notes\".txt") << false << QString()
            << QStringLiteral("xdg-open \"@\"") << QString() << QString();
    });
    // A folder also reports itself as executable, so this row shows that the flag alone does not
    // make the pick a program.
    AddRowsForBothDialogs("folder opened by the desktop", [&](QTestData& row) {
        row << QByteArray() << QStringLiteral("My Photos") << true << QString()
            << QStringLiteral("xdg-open \"@\"") << QString() << QString();
    });
    // With no Exec line there is nothing to run, so both boxes keep what they had, "typed" and an
    // empty caption, and one message names the file.
    AddRowsForBothDialogs("desktop entry without a command", [&](QTestData& row) {
        row << QByteArray("[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/\n")
            << QStringLiteral("site.desktop") << false << QString() << QStringLiteral("typed") << QString()
            << QStringLiteral("\"site.desktop\" names no program to start.");
    });
}

void TestButtonDialogs::browseFillsFromThePickedFile()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, contents);
    QFETCH(QString, name);
    QFETCH(bool, executable);
    QFETCH(QString, typedCaption);
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, told);
    UserButtonsFixture f(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Empty contents ask for a folder. Its executable flag is not set here but checked against the
    // row, so the folder case really has the property it is meant to test.
    if (contents.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(name) && QFileInfo(path).isExecutable() == executable);
    else
        QVERIFY(WriteTestFile(path, contents, executable));
    // The quoting a file name needs inside double quotes.
    command.replace(QStringLiteral("@"), QString(path).replace(QStringLiteral("\""), QStringLiteral("\\\"")));

    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    Retype(dialog.txtrun, QStringLiteral("typed"));
    Retype(dialog.txtcaption, typedCaption);
    f.services.files.answers.push_back(path);
    QTest::mouseClick(dialog.btnbrowse, Qt::LeftButton);

    QCOMPARE(dialog.txtrun->text(), command);
    // An empty expected caption means that the pick must leave the caption box as typed. In those
    // rows the typed caption is empty too, so the box has to stay empty.
    QCOMPARE(dialog.txtcaption->text(), caption.isEmpty() ? typedCaption : caption);
    QCOMPARE(f.services.messages.shown.size(), size_t(told.isEmpty() ? 0 : 1));
    if (!told.isEmpty())
        QCOMPARE(f.services.messages.shown[0].text, told);
}

void TestButtonDialogs::cancelAndCloseBoxChangeNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("closeBox");
    AddRowsForBothDialogs("cancel", [](QTestData& row) { row << false; });
    AddRowsForBothDialogs("close box", [](QTestData& row) { row << true; });
}

void TestButtonDialogs::cancelAndCloseBoxChangeNothing()
{
    QFETCH(Kind, kind);
    QFETCH(bool, closeBox);
    UserButtonsFixture f(2);
    // Set before Show, since the modify dialog takes its button from here when it opens. The add
    // dialog has no use for it in this test.
    Module1::EditIndex = 1;
    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    Retype(dialog.txtrun, QStringLiteral("edited command"));
    Retype(dialog.txtcaption, QStringLiteral("edited caption"));
    if (closeBox)
        dialog.Window()->close();
    else
        QTest::mouseClick(dialog.btncancel, Qt::LeftButton);

    // Checked without waiting: after Cancel or the close box the dialog counts as unloaded at
    // once.
    QVERIFY(!dialog.IsLoaded());
    QCOMPARE(int(Module1::ButtonCount), 2);
    QCOMPARE(f.TableCaptions(),
             (QStringList{UserButtonsFixture::Caption(0), UserButtonsFixture::Caption(1)}));
    QCOMPARE(f.TableCommands(),
             (QStringList{UserButtonsFixture::Command(0), UserButtonsFixture::Command(1)}));
    QVERIFY(f.services.settings.writes.empty());

    // Opened again, the dialog starts afresh.
    dialog.Show();
    // For the add dialog that means an empty box; for the modify dialog it means button 1's
    // command read from the table again, not the edit that was given up.
    QCOMPARE(dialog.txtrun->text(), kind == Kind::Add ? QString() : UserButtonsFixture::Command(1));
}

void TestButtonDialogs::reopeningKeepsWhatWasTyped_data()
{
    QTest::addColumn<Kind>("kind");
    // The only column is the dialog, which the helper fills, so the callback has nothing to add.
    AddRowsForBothDialogs("shown again unchanged", [](QTestData&) {});
}

void TestButtonDialogs::reopeningKeepsWhatWasTyped()
{
    QFETCH(Kind, kind);
    UserButtonsFixture f(3);
    Module1::EditIndex = 0;
    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    Retype(dialog.txtcaption, QStringLiteral("half typed"));

    // Points at another button while the dialog is still open. Showing it again must neither
    // reload the boxes nor retarget the dialog: Ok would otherwise write button 0's half typed
    // text over button 2.
    Module1::EditIndex = 2;
    dialog.Show();
    // Still one loaded form, so the second Show reused the window and did not open another.
    QCOMPARE(Forms::Count(), 1);
    QCOMPARE(dialog.txtcaption->text(), QStringLiteral("half typed"));
    if (kind == Kind::Modify)
        QCOMPARE(int(static_cast<frmmod&>(dialog).ModifyIndex), 0);
}

void TestButtonDialogs::addOkAppendsWithTheCaptionRule_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("stored");
    // Nothing forbids an empty entry: Ok still appends it and the count goes from 2 to 3.
    QTest::newRow("both empty") << QString() << QString() << QString();
    QTest::newRow("empty caption takes the command")
        << QStringLiteral("xterm -e top") << QString() << QStringLiteral("xterm -e top");
    // Only a caption with no characters takes the command. A single blank counts as given, so the
    // rule must not trim before it tests.
    QTest::newRow("a blank caption stays a blank")
        << QStringLiteral("xterm") << QStringLiteral(" ") << QStringLiteral(" ");
    QTest::newRow("both given, untrimmed")
        << QStringLiteral(" gimp ") << QStringLiteral("Paint ") << QStringLiteral("Paint ");
}

void TestButtonDialogs::addOkAppendsWithTheCaptionRule()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, stored);
    UserButtonsFixture f(2);
    auto& dialog = DefaultForms::Get<frmcust>();
    dialog.Show();
    // keyClicks adds to whatever a box holds, so the exact comparisons below need both boxes to
    // start empty.
    QVERIFY(dialog.txtrun->text().isEmpty());
    QVERIFY(dialog.txtcaption->text().isEmpty());
    QTest::keyClicks(dialog.txtrun, command);
    QTest::keyClicks(dialog.txtcaption, caption);
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    QCOMPARE(int(Module1::ButtonCount), 3);
    QCOMPARE(Module1::ButtonCommands[2], command);
    QCOMPARE(Module1::ButtonCaptions[2], stored);
    // The count is kept as text under "ind", and the stored lists must match the table as a whole,
    // not just in the new entry.
    QCOMPARE(f.services.settings.Get(QStringLiteral("ind")), QStringLiteral("3"));
    QCOMPARE(f.StoredCommands(), f.TableCommands());
    QCOMPARE(f.StoredCaptions(), f.TableCaptions());
    QVERIFY(!dialog.IsLoaded());
    QVERIFY(f.services.messages.shown.empty());
}

void TestButtonDialogs::addOkAt99And100Buttons_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("refused");
    QTest::newRow("99 becomes 100") << 99 << false;
    QTest::newRow("100 is full") << 100 << true;
}

void TestButtonDialogs::addOkAt99And100Buttons()
{
    QFETCH(int, count);
    QFETCH(bool, refused);
    UserButtonsFixture f(count);
    const QStringList captionsBefore = f.TableCaptions();
    auto& dialog = DefaultForms::Get<frmcust>();
    dialog.Show();
    // Only the command is typed, so the caption rule makes "last" the caption as well, which the
    // check on place 99 relies on.
    QTest::keyClicks(dialog.txtrun, QStringLiteral("last"));
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    // Both rows end at 100: 99 grows by one, and 100 refuses the new button. Places run from 0 to
    // 99, so the added one is at 99.
    QCOMPARE(int(Module1::ButtonCount), 100);
    QCOMPARE(f.services.messages.shown.size(), size_t(refused ? 1 : 0));
    if (refused) {
        QCOMPARE(f.services.messages.shown[0].text, QStringLiteral("Too Many Icons on desktop"));
        QCOMPARE(f.services.messages.shown[0].title, QStringLiteral("Orvane"));
        QCOMPARE(f.TableCaptions(), captionsBefore);
    } else {
        QCOMPARE(Module1::ButtonCaptions[99], QStringLiteral("last"));
    }
    // Written in both cases: all 100 pairs.
    QCOMPARE(f.services.settings.commits, 1);
    QCOMPARE(f.services.settings.Get(QStringLiteral("ind")), QStringLiteral("100"));
    QCOMPARE(f.StoredCaptions(), f.TableCaptions());
    QCOMPARE(f.StoredCommands(), f.TableCommands());
    QVERIFY(!dialog.IsLoaded());
}

void TestButtonDialogs::modifyOkWritesBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("stored");
    QTest::newRow("new command and caption")
        << QStringLiteral("mousepad") << QStringLiteral("Notes") << QStringLiteral("Notes");
    QTest::newRow("emptied caption takes the command")
        << QStringLiteral("mousepad") << QString() << QStringLiteral("mousepad");
}

void TestButtonDialogs::modifyOkWritesBack()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, stored);
    UserButtonsFixture f(4);
    Module1::EditIndex = 2;
    auto& dialog = DefaultForms::Get<frmmod>();
    dialog.Show();
    QCOMPARE(dialog.txtrun->text(), UserButtonsFixture::Command(2));
    QCOMPARE(dialog.txtcaption->text(), UserButtonsFixture::Caption(2));
    Retype(dialog.txtrun, command);
    Retype(dialog.txtcaption, caption);
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    QCOMPARE(int(Module1::ButtonCount), 4);
    QCOMPARE(Module1::ButtonCommands[2], command);
    QCOMPARE(Module1::ButtonCaptions[2], stored);
    // The neighbour before it must be untouched, which would show a write that is off by one.
    QCOMPARE(Module1::ButtonCaptions[1], UserButtonsFixture::Caption(1));
    // Button i keeps its command under the key 2 * i and its caption under 2 * i + 1, so button 2
    // uses "4" and "5".
    QCOMPARE(f.services.settings.Get(QStringLiteral("4")), command);
    QCOMPARE(f.services.settings.Get(QStringLiteral("5")), stored);
    QCOMPARE(f.StoredCaptions(), f.TableCaptions());
    QVERIFY(!dialog.IsLoaded());
}

void TestButtonDialogs::modifyOkAfterADelete_data()
{
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("written");
    // Deleting the last of four leaves places 0 to 2, so the dialog's place 3 no longer holds an
    // entry.
    QTest::newRow("its own button: its place is past the end") << 3 << 3 << false;
    // With button 0 gone, button 2 moves to place 1 and button 3 to place 2, so writing to the
    // remembered place 2 would overwrite the wrong button.
    QTest::newRow("an earlier button: another entry stands in its place") << 2 << 0 << false;
    // Removing button 3 shifts nothing before it, so place 1 is still the edited button and Ok may
    // write.
    QTest::newRow("a later button: its entry stays where it was") << 1 << 3 << true;
}

// The modify dialog is open on one button while the user deletes a button in the user button window.
void TestButtonDialogs::modifyOkAfterADelete()
{
    QFETCH(int, edited);
    QFETCH(int, deleted);
    QFETCH(bool, written);
    UserButtonsFixture f(4);
    auto& user = DefaultForms::Get<frmuser>();
    user.Show();
    // Works in two steps: the menu handler chooses what the next click on a button does, and
    // usic_Click names the button. The deletion below goes the same way.
    user.cmdmodif_Click();
    user.usic_Click(qint16(edited));
    auto& dialog = DefaultForms::Get<frmmod>();
    QVERIFY(dialog.IsVisible());
    Retype(dialog.txtcaption, QStringLiteral("typed"));
    user.cmddel_Click();
    user.usic_Click(qint16(deleted));
    // Taken after the delete, so the comparisons below show only what Ok did. The recorded writes
    // are cleared for the same reason, as the delete stores the table too.
    const QStringList captionsBefore = f.TableCaptions();
    const QStringList commandsBefore = f.TableCommands();
    f.services.settings.writes.clear();
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    if (written) {
        QVERIFY(f.services.messages.shown.empty());
        QCOMPARE(Module1::ButtonCaptions[size_t(edited)], QStringLiteral("typed"));
        QCOMPARE(f.StoredCaptions(), f.TableCaptions());
        QVERIFY(!dialog.IsLoaded());
        return;
    }
    QCOMPARE(f.services.messages.shown.size(), size_t(1));
    QCOMPARE(f.services.messages.shown[0].text,
             QStringLiteral("The button you are modifying was changed or moved while this window was open. "
                            "Nothing was changed."));
    QCOMPARE(f.TableCaptions(), captionsBefore);
    QCOMPARE(f.TableCommands(), commandsBefore);
    // The stored captions equal the table after the delete, so the deletion itself was saved and
    // the refused Ok did not undo it.
    QCOMPARE(f.StoredCaptions(), captionsBefore);
    QVERIFY(f.services.settings.writes.empty());
    // What was typed stays, for the user to copy or cancel.
    QVERIFY(dialog.IsVisible());
    QCOMPARE(dialog.txtcaption->text(), QStringLiteral("typed"));
}

void TestButtonDialogs::boxesTakeLongText()
{
    UserButtonsFixture f;
    auto& dialog = DefaultForms::Get<frmcust>();
    dialog.Show();
    const QString longCommand = QStringLiteral("/usr/bin/tool ") + QString(40000, QLatin1Char('a'));
    // QLineEdit holds 32767 characters unless told otherwise and cuts longer text without a word.
    // This command has 14 + 40000 = 40014, so it survives only if the dialog raised that limit. It
    // is set directly, as typing it would take 40000 key events.
    dialog.txtrun->setText(longCommand);
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);
    QCOMPARE(Module1::ButtonCommands[0], longCommand);
    QCOMPARE(Module1::ButtonCaptions[0], longCommand);
}

void TestButtonDialogs::closedWhileThePickerIsUp_data()
{
    QTest::addColumn<Kind>("kind");
    AddRowsForBothDialogs("cancel", [](QTestData&) {});
}

// The dialog goes while its file picker is up; the pick that comes back after it must land nowhere.
void TestButtonDialogs::closedWhileThePickerIsUp()
{
    QFETCH(Kind, kind);
    UserButtonsFixture f(2);
    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("tool"));
    QVERIFY(WriteTestFile(picked, "#!/bin/sh\n", true));
    auto& user = DefaultForms::Get<frmuser>();
    user.Show();
    user.cmdmodif_Click();
    user.usic_Click(1);
    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    f.services.settings.writes.clear();
    f.services.files.answers.push_back(picked);
    // Runs while the picker is up, inside the click on the browse button. The ButtonDialog object
    // outlives its window, so the reference stays usable for the checks and for the second Show
    // below.
    f.services.files.whileShown = [&dialog] {
        dialog.btncancel_Click();
        // The window is gone by the time the picker returns, as under a real picker's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    QTest::mouseClick(dialog.btnbrowse, Qt::LeftButton);

    QVERIFY(!dialog.IsLoaded());
    QVERIFY(f.services.messages.shown.empty());
    QVERIFY(f.services.settings.writes.empty());
    QCOMPARE(f.TableCommands(),
             (QStringList{UserButtonsFixture::Command(0), UserButtonsFixture::Command(1)}));
    // Opened again, the dialog shows nothing of that pick.
    f.services.files.whileShown = nullptr;
    dialog.Show();
    QVERIFY(dialog.txtrun->text() != picked);
}

void TestButtonDialogs::modifyOkAfterADeleteAmongOneCommand_data()
{
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("written");
    // After button 0 is deleted, button 1 stands at place 0 with the same command. A check of the
    // command alone would take it for the edited one, so the caption has to count as well.
    QTest::newRow("its own button: its twin takes its place") << 0 << 0 << false;
    // Button 1 moves to place 0 and button 2 takes place 1, again with the same command but
    // another caption.
    QTest::newRow("an earlier button: its twin takes its place") << 1 << 0 << false;
    QTest::newRow("a later button: its entry stays where it was") << 0 << 2 << true;
}

// Three buttons run one command under three captions; the user modifies one and deletes one meanwhile. The
// modify writes the entry the user picked, or nothing, with a message.
void TestButtonDialogs::modifyOkAfterADeleteAmongOneCommand()
{
    QFETCH(int, edited);
    QFETCH(int, deleted);
    QFETCH(bool, written);
    UserButtonsFixture f(3);
    const QString shared = QStringLiteral("xterm");
    for (int i = 0; i < 3; ++i) {
        Module1::ButtonCommands[size_t(i)] = shared;
        // The settings must agree with the table changed by hand: the commands sit under the even
        // keys "0", "2" and "4", while the captions under the odd keys stay different.
        f.services.settings.Put(QString::number(2 * i), shared);
    }
    auto& user = DefaultForms::Get<frmuser>();
    user.Show();
    user.cmdmodif_Click();
    user.usic_Click(qint16(edited));
    auto& dialog = DefaultForms::Get<frmmod>();
    // No Show is needed, as the click on the button above has already opened the dialog.
    Retype(dialog.txtcaption, QStringLiteral("typed"));
    const QString picked = UserButtonsFixture::Caption(edited);
    user.cmddel_Click();
    user.usic_Click(qint16(deleted));
    const QStringList before = f.TableCaptions();
    f.services.settings.writes.clear();
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    if (written) {
        QVERIFY(f.services.messages.shown.empty());
        QStringList expected = before;
        // The buttons can be told apart only by caption, so the edited one is looked up by the
        // caption it had. The written row deletes button 2 and edits button 0, so that caption is
        // still in the list.
        expected[expected.indexOf(picked)] = QStringLiteral("typed");
        QCOMPARE(f.TableCaptions(), expected);
        QCOMPARE(f.StoredCaptions(), expected);
        return;
    }
    QCOMPARE(f.services.messages.shown.size(), size_t(1));
    QVERIFY(f.services.messages.shown[0].text.contains(QStringLiteral("Nothing was changed")));
    QCOMPARE(f.TableCaptions(), before);
    QVERIFY(f.services.settings.writes.empty());
    QVERIFY(dialog.IsVisible());
}

void TestButtonDialogs::okKeepsTheIconThatGoesWithTheCommand_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("pickEntry");
    QTest::addColumn<QString>("typedCommand"); // empty: the command box is left as it is
    QTest::addColumn<QString>("icon");
    const QString entryIcon = QStringLiteral("org.example.viewer");
    AddRowsForBothDialogs("picked desktop entry",
                          [&](QTestData& row) { row << true << QString() << entryIcon; });
    // The icon came with the picked entry's command. Once another command is typed it no longer
    // fits, and the made-up program name should yield no icon in its place.
    AddRowsForBothDialogs("picked desktop entry, then another command typed", [&](QTestData& row) {
        row << true << QStringLiteral("zz-no-such-program --x") << QString();
    });
    // The caption is retyped in every row, so this shows that changing the caption alone keeps the
    // icon.
    QTest::newRow("modify: command unchanged")
        << Kind::Modify << false << QString() << QStringLiteral("kept");
    QTest::newRow("modify: command typed anew")
        << Kind::Modify << false << QStringLiteral("zz-no-such-program") << QString();
}

void TestButtonDialogs::okKeepsTheIconThatGoesWithTheCommand()
{
    QFETCH(Kind, kind);
    QFETCH(bool, pickEntry);
    QFETCH(QString, typedCommand);
    QFETCH(QString, icon);
    UserButtonsFixture f(2);
    // Gives button 1 an icon before the dialog opens on it, so the modify rows can tell an icon
    // that was kept from one that was dropped.
    Module1::ButtonIcons[1] = QStringLiteral("kept");
    Module1::EditIndex = 1;
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("viewer.desktop"));
    QVERIFY(WriteTestFile(entry,
                          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %U\n"
                          "Icon=org.example.viewer\n",
                          false));

    ButtonDialog& dialog = Dialog(kind);
    dialog.Show();
    if (pickEntry) {
        f.services.files.answers.push_back(entry);
        QTest::mouseClick(dialog.btnbrowse, Qt::LeftButton);
        // The entry's %U is left out, so the box holds just the program. This also proves that the
        // pick arrived before the icon is judged.
        QCOMPARE(dialog.txtrun->text(), QStringLiteral("viewer"));
    }
    if (!typedCommand.isEmpty())
        Retype(dialog.txtrun, typedCommand);
    Retype(dialog.txtcaption, QStringLiteral("Caption typed"));
    QTest::mouseClick(dialog.btnok, Qt::LeftButton);

    // Adding to two buttons puts the new one at place 2; modifying stays on place 1.
    const int index = kind == Kind::Add ? 2 : 1;
    QCOMPARE(Module1::ButtonIcons[size_t(index)], icon);
    QCOMPARE(f.services.settings.Get(QStringLiteral("icon%1").arg(index)), icon);
    // The command is stored beside the icon it goes with, under the same number, and must be the
    // one now in the table, even when the icon is empty.
    QCOMPARE(f.services.settings.Get(QStringLiteral("iconcommand%1").arg(index)),
             Module1::ButtonCommands[size_t(index)]);
}

QTEST_MAIN(TestButtonDialogs)
#include "tst_buttondialogs.moc"
