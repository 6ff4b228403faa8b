/*
 * Runs the loading, saving and password checks of Module1 against an in-memory settings store and
 * recorded message boxes. Module1's state is shared by the whole process, so init() resets it
 * before each test and lowers the hashing rounds. A test usually puts raw keys into the store or
 * fills the button table, loads or saves, and then compares both Module1's values and the store; a
 * further Reset() and LoadSettings() stand in for the next start of the program. Tests that load a
 * clear-text password let the event loop run until PasswordWorkPending() is back to 0.
 */
#include "Fakes.h"
#include "Module1.h"
#include "PasswordHash.h"
#include "PasswordWork.h"
#include "ScopedValue.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

// The shared state's storage rules, against the in-memory store.
class TestModule1 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyStoreGivesNoButtonsAndTheInitialPassword();
    void fullTableWritesEveryKeyInOrder();
    void shrinkingLeavesStaleKeysUnread();
    void emptyTextsStayEmpty();
    // Qt Test calls a "_data" slot first and then runs the slot of the same name once per row,
    // with init() and cleanup() around each row, so rows cannot affect one another through
    // Module1.
    void storedCount_data();
    void storedCount();
    void clearTextPasswordIsUpgradedInTheBackground();
    void hashedPasswordIsKeptAsStored();
    void noInitialPasswordMeansNoneSetUp();
    void failedSaveIsReportedAndRetried();
    void newPasswordsAreHashedWith600000Rounds();
    void firstStartHashesOnlyWhenNeeded_data();
    void firstStartHashesOnlyWhenNeeded();
    void storedHashIsKeptByteForByte_data();
    void storedHashIsKeptByteForByte();
    void exitSaveFailureOffersRetry_data();
    void exitSaveFailureOffersRetry();
    void unreadableStoreIsToldAtLoad();
    void iconsTravelBesideTheOlderLayout();
    void olderStoreReadsAsBefore();
    void iconOfAnotherCommandIsNotShown();
    void stoppedChildAtTheFirstLockIsTold();

private:
    std::unique_ptr<FakeServices> services_;
    // Optional so that the lowered round count can begin in init() and end in cleanup(), not with
    // the test object.
    std::optional<ScopedValue<int>> cheapHashing_;
};

void TestModule1::init()
{
    Module1::Reset();
    // 1000 rounds keep each hash quick; the one test that needs the shipped count sets it for
    // itself.
    cheapHashing_.emplace(Module1::HashIterations, 1000);
    services_ = std::make_unique<FakeServices>();
}

void TestModule1::cleanup()
{
    services_.reset();
    cheapHashing_.reset();
}

// With nothing stored, the password is the installation's, "secret". Saving an empty table writes
// only the count, so with the password there are exactly two writes, "ind" and "pass".
void TestModule1::emptyStoreGivesNoButtonsAndTheInitialPassword()
{
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 0);
    QVERIFY(Module1::PasswordMatches(u"secret"_s));
    QVERIFY(services_->settings.writes.empty()); // nothing is written until the bar closes

    QVERIFY(Module1::SaveButtonTable());
    QVERIFY(Module1::SavePassword());
    QCOMPARE(services_->settings.Get(u"ind"_s), u"0"_s);
    QVERIFY(PasswordHash::IsHashed(services_->settings.Get(u"pass"_s).value_or(QString())));
    QCOMPARE(services_->settings.writes.size(), size_t(2));
}

// Button i keeps its command under the key 2*i and its caption under 2*i+1, and the caption is
// written first. The order of the writes is checked as well as their values.
void TestModule1::fullTableWritesEveryKeyInOrder()
{
    Module1::ButtonCount = 100;
    for (int i = 0; i < 100; ++i) {
        Module1::ButtonCaptions[i] = u"caption %1"_s.arg(i);
        Module1::ButtonCommands[i] = u"command %1"_s.arg(i);
    }
    QVERIFY(Module1::SaveButtonTable());

    // The older layout's keys, in its order; the icon keys of each button come after its pair.
    std::vector<FakeSettingsStore::Write> writes;
    for (const auto& write : services_->settings.writes) {
        if (!write.key.startsWith(u"icon"_s))
            writes.push_back(write);
    }
    // One write for "ind" and four for each of the 100 buttons make 401; without the two icon keys
    // per button, 1 + 2 * 100 = 201 remain.
    QCOMPARE(services_->settings.writes.size(), size_t(401));
    QCOMPARE(writes.size(), size_t(201));
    QCOMPARE(writes[0].key, u"ind"_s);
    QCOMPARE(writes[0].value, u"100"_s);
    // For i = 3, writes[7] must be the key "7" with caption 3 and writes[8] the key "6" with
    // command 3.
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(writes[1 + 2 * i].key, QString::number(2 * i + 1));
        QCOMPARE(writes[1 + 2 * i].value, u"caption %1"_s.arg(i));
        QCOMPARE(writes[2 + 2 * i].key, QString::number(2 * i));
        QCOMPARE(writes[2 + 2 * i].value, u"command %1"_s.arg(i));
    }
    QCOMPARE(services_->settings.commits, 1); // one batch, one atomic write

    // The reset empties the table, so whatever the load brings back can only have come from the
    // store.
    Module1::Reset();
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 100);
    QCOMPARE(Module1::ButtonCaptions[99], u"caption 99"_s);
    QCOMPARE(Module1::ButtonCommands[0], u"command 0"_s);
}

// Saving a shorter table does not delete the keys past its end; "ind" alone decides how many pairs
// are read. Going from 5 buttons to 4 rewrites the keys 0 to 7 and leaves 8 and 9 with their old
// texts, which the next load must ignore.
void TestModule1::shrinkingLeavesStaleKeysUnread()
{
    services_->settings.Put(u"ind"_s, u"5"_s);
    for (int i = 0; i < 10; ++i)
        services_->settings.Put(QString::number(i), u"old %1"_s.arg(i));
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 5);

    Module1::ButtonCount = 4;
    QVERIFY(Module1::SaveButtonTable());
    QCOMPARE(services_->settings.Get(u"ind"_s), u"4"_s);
    QCOMPARE(services_->settings.Get(u"8"_s), u"old 8"_s);
    QCOMPARE(services_->settings.Get(u"9"_s), u"old 9"_s);
    // Keys that are not numbers, such as "ind" and the icon keys, give 0 from toInt() and so pass;
    // only a pair key of 8 or more fails here.
    for (const auto& write : services_->settings.writes)
        QVERIFY2(write.key.toInt() < 8, qPrintable(write.key));

    Module1::Reset();
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 4);
    QVERIFY(Module1::ButtonCaptions[4].isEmpty());
}

// An empty caption or command is a valid value: it is written as an empty text, not left out, and
// it reads back empty without shortening the table.
void TestModule1::emptyTextsStayEmpty()
{
    Module1::ButtonCount = 2;
    Module1::ButtonCommands[1] = u"xterm"_s;
    QVERIFY(Module1::SaveButtonTable());
    QCOMPARE(services_->settings.Get(u"0"_s), QString());
    QVERIFY(services_->settings.Get(u"1"_s).has_value());

    // A pair key that is missing altogether reads as the empty text too.
    services_->settings.committed.erase(u"Orvane/Settings/3"_s);
    Module1::Reset();
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 2);
    QCOMPARE(Module1::ButtonCaptions[1], QString());
    QCOMPARE(Module1::ButtonCommands[1], u"xterm"_s);
}

// The stored count is held to the range 0 to 100, the size of the table. Text that is no whole
// number counts as 0, and blanks around a number are ignored.
void TestModule1::storedCount_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("Zero") << u"0"_s << 0;
    QTest::newRow("Some") << u"7"_s << 7;
    QTest::newRow("Full") << u"100"_s << 100;
    QTest::newRow("PastFullIsFull") << u"101"_s << 100;
    // Too big for an int, yet still a number: it must give the full table like 101, not 0 like
    // unreadable text.
    QTest::newRow("TooManyDigits") << u"99999999999999999999999"_s << 100;
    QTest::newRow("Negative") << u"-3"_s << 0;
    QTest::newRow("Text") << u"many"_s << 0;
    QTest::newRow("Fraction") << u"3.5"_s << 0;
    QTest::newRow("Empty") << QString() << 0;
    QTest::newRow("Blanks around") << u" 12 "_s << 12;
}

void TestModule1::storedCount()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    services_->settings.Put(u"ind"_s, stored);
    Module1::LoadSettings();
    QCOMPARE(int(Module1::ButtonCount), expected);
}

// Start-up does not wait for the hash: the upgrade answers later, and the password holds meanwhile.
void TestModule1::clearTextPasswordIsUpgradedInTheBackground()
{
    services_->settings.Put(u"pass"_s, u"hunter2"_s);
    Module1::LoadSettings();
    // Read before the event loop has had a turn, so the hash is still on its way; the lock must
    // already count as set up.
    QCOMPARE(Module1::PasswordWorkPending(), 1);
    QVERIFY(Module1::PasswordIsSetUp());
    QVERIFY(Module1::PasswordProblem().isEmpty());
    QTRY_COMPARE(Module1::PasswordWorkPending(), 0);
    const auto stored = services_->settings.Get(u"pass"_s);
    QVERIFY(stored && PasswordHash::IsHashed(*stored));
    QVERIFY(!stored->contains(u"hunter2"_s));
    QVERIFY(Module1::PasswordMatches(u"hunter2"_s));
    QVERIFY(!Module1::PasswordMatches(u"Hunter2"_s));
    QVERIFY(!Module1::PasswordMatches(u"secret"_s)); // the installation's password no longer holds
}

void TestModule1::hashedPasswordIsKeptAsStored()
{
    const QString hashed = PasswordHash::Make(u"mine"_s, 1000);
    services_->settings.Put(u"pass"_s, hashed);
    Module1::LoadSettings();
    QCOMPARE(Module1::LockPassword, hashed);
    // A password that is already hashed needs no upgrade, so loading it must not touch the store.
    QVERIFY(services_->settings.writes.empty());

    // The same password set twice is stored twice differently, and both match.
    Module1::SetPassword(u"mine"_s);
    // A copy, because the next SetPassword() replaces LockPassword; the older hash is then checked
    // directly through PasswordHash.
    const QString first = Module1::LockPassword;
    Module1::SetPassword(u"mine"_s);
    QVERIFY(first != Module1::LockPassword);
    QVERIFY(PasswordHash::Matches(u"mine"_s, first));
    QVERIFY(Module1::PasswordMatches(u"mine"_s));
}

void TestModule1::noInitialPasswordMeansNoneSetUp()
{
    // The old services must go before the new ones are made: a plain assignment would construct
    // the second set while the first still exists.
    services_.reset();
    services_ = std::make_unique<FakeServices>(u"[Installation]\nHomeAddress=http://127.0.0.1/\n"_s);
    Module1::LoadSettings();
    QVERIFY(!Module1::PasswordIsSetUp());
    // With no password set up, an empty entry must not count as a match, or the lock would open to
    // a bare Enter.
    QVERIFY(!Module1::PasswordMatches(QString()));
    QVERIFY(Module1::SavePassword());
    // An empty "pass" would read back as the empty password, so nothing is written.
    QVERIFY(!services_->settings.Get(u"pass"_s).has_value());
}

// A failed commit gives false and one message naming the settings file, while the table in memory
// stays as it was. That is what lets a second save succeed without the user entering anything
// again.
void TestModule1::failedSaveIsReportedAndRetried()
{
    Module1::ButtonCount = 1;
    Module1::ButtonCaptions[0] = u"Editor"_s;
    services_->settings.failCommits = true;
    QVERIFY(!Module1::SaveButtonTable());
    QCOMPARE(services_->messages.shown.size(), size_t(1));
    QVERIFY(services_->messages.shown[0].text.contains(u"/fake/Orvane.ini"_s));
    QCOMPARE(services_->messages.shown[0].title, u"Orvane"_s);
    QCOMPARE(Module1::ButtonCaptions[0], u"Editor"_s);

    services_->settings.failCommits = false;
    QVERIFY(Module1::SaveButtonTable());
    QCOMPARE(services_->settings.Get(u"1"_s), u"Editor"_s);
    // Still the one message from the failure: a save that succeeds shows nothing.
    QCOMPARE(services_->messages.shown.size(), size_t(1));
}

// The real path a password takes into the store, with the iteration count the program ships with.
void TestModule1::newPasswordsAreHashedWith600000Rounds()
{
    // Lies over the 1000 rounds from init() and ends with this function, before cleanup() ends the
    // outer value; the two must end in that order.
    const ScopedValue shippedRounds(Module1::HashIterations, PasswordHash::DefaultIterations);
    services_->settings.Put(u"pass"_s, u"hunter2"_s);
    Module1::LoadSettings();
    // The full count can take longer than the usual five seconds of QTRY_COMPARE on a slow
    // machine, hence 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(Module1::PasswordWorkPending(), 0, 20000);
    const QStringList fields = services_->settings.Get(u"pass"_s).value_or(QString()).split(u'$');
    // The stored form has four fields parted by '$': scheme, rounds, salt and key. The rounds are
    // the second.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields[1], u"600000"_s);
    QVERIFY(Module1::PasswordMatches(u"hunter2"_s));
}

void TestModule1::firstStartHashesOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("firstTry");
    QTest::newRow("the right password first") << u"secret"_s;
    QTest::newRow("a wrong password first") << u"Secret"_s;
}

// With nothing stored, start-up does no hashing; the first check and the save at close still hold the
// installation's password, and only its hash reaches the store.
void TestModule1::firstStartHashesOnlyWhenNeeded()
{
    QFETCH(QString, firstTry);
    Module1::LoadSettings();
    // Empty here means not hashed yet, not that there is no password: the next line still finds
    // one set up.
    QVERIFY(Module1::LockPassword.isEmpty());
    QVERIFY(Module1::PasswordIsSetUp());
    QVERIFY(Module1::PasswordProblem().isEmpty());

    // The first check makes the hash whether or not the try is right: "secret" gives true and
    // "Secret" false, and LockPassword is hashed after both.
    QCOMPARE(Module1::PasswordMatches(firstTry), firstTry == u"secret"_s);
    QVERIFY(PasswordHash::IsHashed(Module1::LockPassword));
    QVERIFY(Module1::PasswordMatches(u"secret"_s));
    QVERIFY(!Module1::PasswordMatches(u"secret "_s));

    QVERIFY(Module1::SaveAtExit());
    const QString stored = services_->settings.Get(u"pass"_s).value_or(QString());
    QVERIFY(PasswordHash::Matches(u"secret"_s, stored));
    QVERIFY(!stored.contains(u"secret"_s));
}

void TestModule1::storedHashIsKeptByteForByte_data()
{
    const QString salt = u"00112233445566778899aabbccddeeff"_s;
    // The real key for "mine" with this salt and 1000 rounds, so the one checkable row truly
    // matches that password and the others fail only for the part each one spoils.
    const QByteArray key = PasswordHash::Derive("mine", QByteArray::fromHex(salt.toLatin1()), 1000);
    const QString keyHex = QString::fromLatin1(key.toHex());
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("upper-case hex") << u"pbkdf2-sha256$1000$%1$%2"_s.arg(salt.toUpper(), keyHex.toUpper())
                                    << true;
    QTest::newRow("count above the bound") << u"pbkdf2-sha256$20000001$%1$%2"_s.arg(salt, keyHex) << false;
    QTest::newRow("malformed salt") << u"pbkdf2-sha256$1000$xyz$%1"_s.arg(keyHex) << false;
    QTest::newRow("scheme alone") << u"pbkdf2-sha256$"_s << false;
}

// A stored hash is never taken for clear text: it stays in the store as it was, and one this build cannot
// check opens nothing and says what to do.
void TestModule1::storedHashIsKeptByteForByte()
{
    QFETCH(QString, stored);
    QFETCH(bool, checkable);
    services_->settings.Put(u"pass"_s, stored);
    Module1::LoadSettings();
    QCOMPARE(Module1::LockPassword, stored);
    QVERIFY(services_->settings.writes.empty());
    QCOMPARE(Module1::PasswordMatches(u"mine"_s), checkable);
    // The stored text itself must not open the lock, as it would if an unreadable hash were
    // compared as clear text.
    QVERIFY(!Module1::PasswordMatches(stored));
    const QString problem = Module1::PasswordProblem();
    if (checkable) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        QVERIFY2(problem.contains(u"cannot be checked"_s), qPrintable(problem));
        QVERIFY2(problem.contains(u"\"pass=\""_s), qPrintable(problem));
        QVERIFY2(problem.contains(u"/fake/Orvane.ini"_s), qPrintable(problem));
    }

    // The save at close must not replace the hash either, not even change the case of its hex
    // digits.
    QVERIFY(Module1::SaveAtExit());
    QCOMPARE(services_->settings.Get(u"pass"_s), std::optional<QString>(stored));
}

void TestModule1::exitSaveFailureOffersRetry_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Retry once the disk has room") << 0 << true;
    QTest::newRow("Quit without saving") << 1 << false;
}

// The commit fails once, the question is put, and the commits work again while it is up. Retry
// therefore succeeds at its second try. Quit must leave the store empty although a further save
// would now have worked, which shows that none was made.
void TestModule1::exitSaveFailureOffersRetry()
{
    QFETCH(int, choice);
    QFETCH(bool, saved);
    Module1::LoadSettings();
    Module1::ButtonCount = 1;
    Module1::ButtonCaptions[0] = u"Editor"_s;
    auto& settings = services_->settings;
    settings.failCommits = true;
    // An answer is the index of a choice: 0 is Retry, 1 is Quit without saving.
    services_->messages.answers = {choice};
    // The user makes room while the box is up.
    services_->messages.whileShown = [&settings] { settings.failCommits = false; };

    QCOMPARE(Module1::SaveAtExit(), saved);
    QCOMPARE(services_->messages.asked.size(), size_t(1));
    const auto& question = services_->messages.asked[0];
    QCOMPARE(question.title, u"Orvane"_s);
    QCOMPARE(question.choices, QStringList({u"&Retry"_s, u"&Quit without saving"_s}));
    QVERIFY2(question.text.contains(u"/fake/Orvane.ini"_s), qPrintable(question.text));
    QVERIFY2(question.text.contains(u"disk is full"_s), qPrintable(question.text));
    QVERIFY2(question.text.contains(u"quit without saving"_s) && question.text.contains(u"lost"_s),
             qPrintable(question.text));
    // At exit the question alone tells of the failure; the message that SaveButtonTable() shows by
    // itself must not come on top of it.
    QVERIFY(services_->messages.shown.empty());
    QCOMPARE(settings.Get(u"1"_s), saved ? std::optional<QString>(u"Editor"_s) : std::nullopt);
    QCOMPARE(settings.Get(u"pass"_s).has_value(), saved);
}

void TestModule1::unreadableStoreIsToldAtLoad()
{
    services_->settings.readProblem = u"Orvane could not read its settings from /fake/Orvane.ini."_s;
    Module1::LoadSettings();
    QCOMPARE(services_->messages.shown.size(), size_t(1));
    QCOMPARE(services_->messages.shown[0].text, services_->settings.readProblem);
}

// Icons are saved in the same commit as the pairs but under keys of their own. The middle button
// has no icon, which must come back empty and not take a neighbour's.
void TestModule1::iconsTravelBesideTheOlderLayout()
{
    Module1::ButtonCount = 3;
    const QStringList commands{u"firefox --private-window"_s, u"xterm"_s, u"gimp %f"_s};
    const QStringList icons{u"firefox"_s, QString(), u"/opt/gimp/gimp.png"_s};
    for (int i = 0; i < 3; ++i) {
        Module1::ButtonCaptions[i] = u"caption %1"_s.arg(i);
        Module1::ButtonCommands[i] = commands[i];
        Module1::ButtonIcons[i] = icons[i];
    }
    QVERIFY(Module1::SaveButtonTable());
    QCOMPARE(services_->settings.commits, 1);

    // A reader of the older layout finds the same buttons: "ind" and the pairs are untouched by the icons.
    QCOMPARE(services_->settings.Get(u"ind"_s), u"3"_s);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(services_->settings.Get(QString::number(2 * i)), commands[i]);
        QCOMPARE(services_->settings.Get(QString::number(2 * i + 1)), u"caption %1"_s.arg(i));
    }

    Module1::Reset();
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(Module1::ButtonCommands[i], commands[i]);
        QCOMPARE(Module1::ButtonIcons[i], icons[i]);
    }
}

void TestModule1::olderStoreReadsAsBefore()
{
    // As the older program left it: the pairs and stale keys past "ind", no icon keys.
    services_->settings.Put(u"ind"_s, u"2"_s);
    for (int i = 0; i < 6; ++i)
        services_->settings.Put(QString::number(i), u"old %1"_s.arg(i));
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCount, 2);
    // Button 1 reads its command from the key 2 and its caption from the key 3; the keys 4 and 5
    // lie past the count of 2.
    QCOMPARE(Module1::ButtonCommands[1], u"old 2"_s);
    QCOMPARE(Module1::ButtonCaptions[1], u"old 3"_s);
    QVERIFY(Module1::ButtonIcons[0].isEmpty());
    QVERIFY(Module1::ButtonIcons[1].isEmpty());
    // Loading an older store does not convert it; nothing is written until a save.
    QVERIFY(services_->settings.writes.empty());
}

// An icon belongs to the command it was saved with, not to the button's place. After the swap,
// button 0 runs xterm while its icon keys still speak of firefox, so the load drops the icon; it
// does not move it to the other button.
void TestModule1::iconOfAnotherCommandIsNotShown()
{
    Module1::ButtonCount = 2;
    Module1::ButtonCommands[0] = u"firefox"_s;
    Module1::ButtonIcons[0] = u"firefox"_s;
    Module1::ButtonCommands[1] = u"xterm"_s;
    Module1::ButtonIcons[1] = u"utilities-terminal"_s;
    QVERIFY(Module1::SaveButtonTable());

    // A reader of the older layout swapped the two buttons; it rewrote the pairs only.
    services_->settings.Put(u"0"_s, u"xterm"_s);
    services_->settings.Put(u"2"_s, u"firefox"_s);
    Module1::Reset();
    Module1::LoadSettings();
    QCOMPARE(Module1::ButtonCommands[0], u"xterm"_s);
    QVERIFY(Module1::ButtonIcons[0].isEmpty());
    QVERIFY(Module1::ButtonIcons[1].isEmpty());
}

// The first lock's check of the hashing, with a child that stops itself as soon as it starts: the reason is
// told at once, the events flow meanwhile, and a second lock asked during the wait is told it must wait.
void TestModule1::stoppedChildAtTheFirstLockIsTold()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile child(folder.filePath(u"stopping-child"_s));
    QVERIFY(child.open(QIODevice::WriteOnly));
    // The shell stops itself at the kill, so the line that would answer is never reached unless
    // something continues the process.
    child.write("#!/bin/sh\nkill -STOP $$\necho made -\n");
    // Closing writes out the buffered text; a child started earlier could find an empty script.
    child.close();
    // Execute permission alone is not enough for a script, since the shell has to read it too.
    QVERIFY(child.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    PasswordWork::SetProgram(child.fileName());
    // A failed QVERIFY returns from the function at once, so a guard puts the setting back;
    // otherwise later tests would start the stopping child. It is declared after the folder and so
    // runs before the folder is deleted.
    const auto threadAgain = qScopeGuard([] { PasswordWork::SetProgram(QString()); });
    Module1::LoadSettings();

    QString duringTheWait;
    // Fires only if the call below lets events run while it waits, and so asks a second time from
    // within the first. Were the wait to block the event loop, duringTheWait would still be empty
    // and its check would fail.
    QTimer::singleShot(0, this, [&] { duringTheWait = Module1::PasswordProblem(); });
    const QString problem = Module1::PasswordProblem();
    QVERIFY2(problem.contains(u"stopped by a signal"_s), qPrintable(problem));
    QVERIFY2(problem.contains(u"Try again"_s), qPrintable(problem));
    QVERIFY2(duringTheWait.contains(u"still starting"_s), qPrintable(duringTheWait));

    // The next lock asks again, and with a child that answers it may lock.
    PasswordWork::SetProgram(QString());
    // The earlier failure must not be remembered: an empty text here means that nothing stands in
    // the way of locking.
    QCOMPARE(Module1::PasswordProblem(), QString());
}

// No window is opened, so an application without a GUI is enough; it still supplies the event loop
// that the background hashing and the timer need.
QTEST_GUILESS_MAIN(TestModule1)
#include "tst_module1.moc"
