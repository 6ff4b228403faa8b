/*
 * Runs the INI settings store on real files and checks what it writes, what it refuses to touch
 * and how it words a failure. Before each test and each table row, init makes a new temporary
 * folder and points QSettings at it, which has to happen before a store is made. The tests write
 * through one store, often let it go out of scope, and then look at the result with a second store
 * or directly on disk. Where a write must be refused, they also check that the path still holds
 * what was there before.
 */
#include "AppInfo.h"
#include "Fakes.h"
#include "Module1.h"
#include "ScopedValue.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    void fileIsPrivateToItsUser_data();
    void fileIsPrivateToItsUser();
    void symlinkIsFollowedOnlyToARegularFile_data();
    void symlinkIsFollowedOnlyToARegularFile();
    void unreadableFileIsToldAndNeverWritten_data();
    void unreadableFileIsToldAndNeverWritten();
    void linkToASpecialFileIsNeitherReadNorWritten_data();
    void linkToASpecialFileIsNeitherReadNorWritten();
    void staleTemporariesAreRemoved();

private:
    // Changes one key and commits at once. The result is the commit's alone, and a failure's
    // reason goes to error if one is given.
    bool CommitOne(QSettingsStore& store, const QString& value, QString* error = nullptr)
    {
        store.WriteSetting(AppInfo::Title, u"Settings"_s, u"ind"_s, value);
        return store.Commit(error);
    }
    // Where QSettings puts the file below the folder set in init; absentEmptyAndDefault compares
    // it with the store's own Location.
    QString IniPath() const { return dir_->filePath(u"Orvane/Orvane.ini"_s); }
    void UnreadableFile(bool folder);
    // Held by pointer so that init can replace it for each row and the forked child can let go of
    // it without removing the folder.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSettingsStore::init()
{
    // The assignment destroys the folder of the previous test or row, with its files.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // This setting is global to the process and does not reach QSettings objects that already
    // exist.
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
    // Without a fallback an absent key gives no value at all, which callers can tell from an empty
    // text.
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"never"_s), std::nullopt);
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"never"_s, u"0"_s), u"0"_s);
    const auto empty = fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"empty"_s);
    QVERIFY(empty.has_value());
    QCOMPARE(*empty, QString());
    // The fallback is for absent keys only: a stored empty text wins over it.
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"empty"_s, u"fallback"_s), QString());
}

void TestSettingsStore::textsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Equals") << u"a=b=c"_s;
    // A semicolon starts a comment in an INI file, so unquoted text would be cut there.
    QTest::newRow("Semicolon") << u"run; rm -rf /"_s;
    QTest::newRow("Quotes") << u"\"C:\\Program Files\\x.exe\" 'y'"_s;
    QTest::newRow("Newlines") << u"line one\nline two\r\n"_s;
    QTest::newRow("NonAscii") << u"Grüße, ☃ 日本語"_s;
    // QSettings reads an unquoted comma as a separator and would return a list in place of the
    // text.
    QTest::newRow("Comma") << u"a, b,c"_s;
    // QSettings marks its own encoded values with a leading "@", so a text that begins with one
    // has to be escaped.
    QTest::newRow("LeadingAt") << u"@Variant(junk)"_s;
    QTest::newRow("BlanksAround") << u"  padded  "_s;
    QTest::newRow("Brackets") << u"[Settings]"_s;
    QTest::newRow("Hash") << u"#not a comment"_s;
    // The last backslash must not swallow the end of the line or a closing quote.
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
    // Makes hashing cheap, and sets the count that the check of the file's "pass" line expects
    // below.
    const ScopedValue cheapHashing(Module1::HashIterations, 1000);
    {
        QSettingsStore store;
        // Declared after the store, so it is destroyed before the store it points to.
        ScopedServices services({&store, nullptr, nullptr, nullptr, &installation.Settings()});
        Module1::Reset();
        Module1::LoadSettings();
        Module1::ButtonCount = 3;
        // The empty caption in the middle has to come back in its own place and must not move the
        // third one up.
        Module1::ButtonCaptions = {u"Editor"_s, QString(), u"Ünïcode = ;"_s};
        Module1::ButtonCommands = {u"\"/opt/my editor/ed\" --new"_s, u"xterm"_s, QString()};
        QVERIFY(Module1::SaveButtonTable());
        QVERIFY(Module1::SavePassword());
    }
    // The table lives in global variables. Without this reset the checks below could pass on
    // values left from the first half.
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
    // Looks at the raw file too: reading back through the module would not show whether the
    // password had been stored in clear text.
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("[Settings]"));
    QVERIFY(content.contains("ind=3"));
    QVERIFY(content.contains("pass=pbkdf2-sha256$1000$"));
    QVERIFY(!content.contains("lanterns"));
}

void TestSettingsStore::garbageFileStartsWithWhatCanBeRead()
{
    QVERIFY(QDir().mkpath(dir_->filePath(u"Orvane"_s)));
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Readable entries between broken lines: ind=2 and 1=First follow a proper section header,
    // ind=77 an unclosed one. Key 1 holds the first button's caption and key 0 its command.
    static const char garbage[] =
        "\x00\xff\xfe garbage [[[ \n=\n[Settings]\nind=2\n1=First\n\x01\x02=\x03\n0=cmd\n"
        "pass=\xff\xfe\n[Settings\nind=77\n";
    // The text begins with a NUL byte, so a length found by searching for the end would be 0.
    // sizeof counts it all, and minus one leaves out the terminator.
    file.write(garbage, sizeof garbage - 1);
    file.close();

    // Has to live until the background upgrade of the password has written to it, which is why the
    // test ends by waiting for that work.
    QSettingsStore store;
    InstallationFile installation(u"[Installation]\nInitialPassword=lanterns\n"_s);
    FakeServices fakes; // catches any message; the real store is installed over it
    ScopedServices services({&store, nullptr, nullptr, nullptr, &installation.Settings()});
    const ScopedValue cheapHashing(Module1::HashIterations, 1000);
    Module1::Reset();
    Module1::LoadSettings();
    // Which of the two counts is read is left open; it only has to lie within the table's range.
    QVERIFY(Module1::ButtonCount >= 0 && Module1::ButtonCount <= Module1::MaxButtons);
    QCOMPARE(Module1::ButtonCaptions[0], u"First"_s);
    QVERIFY(Module1::PasswordIsSetUp());
    // The garbled "pass" reads as clear text, upgraded in the background into this test's store.
    QTRY_COMPARE(Module1::PasswordWorkPending(), 0);
}

void TestSettingsStore::failedWriteIsReportedAndRetried()
{
    // A plain file where the store's folder belongs: the folder cannot be made, even by root.
    QFile blocker(dir_->filePath(u"Orvane"_s));
    // Opening for writing creates the file; it stays empty.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSettingsStore store;
    store.WriteSetting(AppInfo::Title, u"Settings"_s, u"ind"_s, u"4"_s);
    QString error;
    QVERIFY(!store.Commit(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(IniPath())), qPrintable(error));
    QVERIFY2(error.contains(u"folder"_s), qPrintable(error));
    // A failed commit keeps the change, and the store goes on answering with it.
    QCOMPARE(store.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::optional<QString>(u"4"_s));

    QVERIFY(blocker.remove());
    // Nothing is written again before this second try: the commit has to save the change left from
    // the first.
    QVERIFY(store.Commit(&error));
    QSettingsStore fresh;
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::optional<QString>(u"4"_s));
}

namespace {
// Permission bits of what the path leads to, links followed, or 0 if it cannot be read, which no
// check here expects.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type: a regular file's 0100600 becomes 0600.
    return info.st_mode & 07777;
}
} // namespace

void TestSettingsStore::fileIsPrivateToItsUser_data()
{
    QTest::addColumn<int>("existingMode"); // 0: no file yet
    QTest::newRow("made by the save") << 0;
    QTest::newRow("found readable by all") << 0644;
    QTest::newRow("found writable by all") << 0666;
}

// The file holds the password's hash: only its user may read it.
void TestSettingsStore::fileIsPrivateToItsUser()
{
    QFETCH(int, existingMode);
    if (existingMode != 0) {
        QVERIFY(QDir().mkpath(dir_->filePath(u"Orvane"_s)));
        QFile file(IniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nind=0\n");
        file.close();
        // Set explicitly because the mode of a newly created file also depends on the umask.
        QCOMPARE(chmod(QFile::encodeName(IniPath()).constData(), mode_t(existingMode)), 0);
    }
    QSettingsStore store;
    QVERIFY(CommitOne(store, u"3"_s));
    QCOMPARE(ModeOf(IniPath()), mode_t(0600));
    // Saves again over the store's own file, since a save that replaces the file has to set the
    // mode anew each time.
    QVERIFY(CommitOne(store, u"4"_s));
    QCOMPARE(ModeOf(IniPath()), mode_t(0600));
    QSettingsStore fresh;
    QCOMPARE(fresh.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::optional<QString>(u"4"_s));
}

void TestSettingsStore::symlinkIsFollowedOnlyToARegularFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the test's folder
    QTest::addColumn<bool>("makeTarget");
    QTest::addColumn<QString>("refusal"); // empty: written through the link
    QTest::newRow("to a regular file") << u"elsewhere/kept.ini"_s << true << QString();
    QTest::newRow("to a folder") << u"elsewhere"_s << true << u"folder"_s;
    QTest::newRow("to nothing") << u"elsewhere/missing.ini"_s << false << u"does not exist"_s;
}

// A store kept elsewhere through a link stays a link; a link to anything but a regular file is never replaced
// by one (as root, a link to /dev/null once was).
void TestSettingsStore::symlinkIsFollowedOnlyToARegularFile()
{
    QFETCH(QString, target);
    QFETCH(bool, makeTarget);
    QFETCH(QString, refusal);
    const QString targetPath = dir_->filePath(target);
    // Made for each row, so in the row "to nothing" only the file is missing and not its folder as
    // well.
    QVERIFY(QDir().mkpath(dir_->filePath(u"elsewhere"_s)));
    if (makeTarget && target.endsWith(u".ini"_s)) {
        QFile file(targetPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nind=1\n");
    }
    QVERIFY(QDir().mkpath(dir_->filePath(u"Orvane"_s)));
    QVERIFY(QFile::link(targetPath, IniPath()));

    QString error;
    // Kept outside the block so that the store is gone before the result is judged: QSettings may
    // still write unsaved changes when it is destroyed.
    bool committed = false;
    {
        QSettingsStore store;
        committed = CommitOne(store, u"2"_s, &error);
        // What QSettings would write of its own accord, on the event loop or at its end.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // Holds for each row: a save that renamed a new file onto this path would have put it in the
    // link's place.
    QVERIFY(QFileInfo(IniPath()).isSymLink());
    if (refusal.isEmpty()) {
        QVERIFY2(committed, qPrintable(error));
        // Reads the target by its own path, which shows that the text went through the link.
        QSettings direct(targetPath, QSettings::IniFormat);
        QCOMPARE(direct.value(u"Settings/ind"_s).toString(), u"2"_s);
        return;
    }
    QVERIFY(!committed);
    QVERIFY2(error.contains(refusal) && error.contains(QDir::toNativeSeparators(IniPath())),
             qPrintable(error));
    // A folder has to be a folder still, and a missing target gives false on both sides; the next
    // check makes sure that nothing was created there.
    QCOMPARE(QFileInfo(targetPath).isDir(), makeTarget);
    QVERIFY(makeTarget || !QFileInfo::exists(targetPath));
}

void TestSettingsStore::unreadableFileIsToldAndNeverWritten_data()
{
    QTest::addColumn<bool>("folder"); // else a file of mode 000, which root reads all the same
    QTest::newRow("a folder where the file belongs") << true;
    QTest::newRow("a file nobody may read") << false;
}

void TestSettingsStore::unreadableFileIsToldAndNeverWritten()
{
    QFETCH(bool, folder);
    // A folder in the file's place stops root too, so only the row with the mode 000 file needs
    // another user.
    if (folder || geteuid() != 0) {
        UnreadableFile(folder);
        return;
    }
    // Root reads a file of mode 000 all the same: the row runs in a child process as an ordinary user, in a
    // folder of that user's own.
    const passwd* nobody = getpwnam("nobody");
    QVERIFY2(nobody, "no user \"nobody\" to run the row as");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // Output still in the buffer would be copied by fork and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Groups go first and the user last, because after setuid the process may no longer change
        // its groups. Exit code 2 is kept for a failure here, apart from a failed check.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0)
            _exit(2);
        dir_.release(); // root's folder: neither reachable nor to be removed from here
        dir_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
        // A failed QVERIFY only returns from UnreadableFile, so the outcome is asked from QTest
        // afterwards.
        if (dir_->isValid())
            UnreadableFile(folder);
        const bool passed = dir_->isValid() && !QTest::currentTestFailed();
        // _exit runs no destructors and flushes no buffers, so the folder is removed and the
        // output flushed by hand.
        dir_.reset();
        std::fflush(stdout);
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) != 2, "could not become an ordinary user");
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the row failed as an ordinary user (see above)");
}

// Puts a folder or a file of mode 000 where the INI file belongs, then checks that the store names
// the path, refuses to save and leaves what it found.
void TestSettingsStore::UnreadableFile(bool folder)
{
    // Root would read the file in spite of its mode, and the row would then test nothing.
    QVERIFY(geteuid() != 0 || folder);
    QVERIFY(QDir().mkpath(dir_->filePath(u"Orvane"_s)));
    const QByteArray content = "[Settings]\nind=1\n0=kept\n1=Kept\n";
    if (folder) {
        QVERIFY(QDir().mkpath(IniPath()));
    } else {
        QFile file(IniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Comes after the write and close, as the file could not be opened again once the mode is
        // 0.
        QCOMPARE(chmod(QFile::encodeName(IniPath()).constData(), 0), 0);
    }

    {
        QSettingsStore store;
        const QString problem = store.ReadProblem(AppInfo::Title);
        QVERIFY2(problem.contains(QDir::toNativeSeparators(IniPath())), qPrintable(problem));
        QString error;
        QVERIFY(!CommitOne(store, u"0"_s, &error));
        QVERIFY2(error.contains(u"could not be read"_s), qPrintable(error));
        QVERIFY(!CommitOne(store, u"0"_s, &error)); // and not on a later try either
        QCoreApplication::processEvents();
    }

    if (folder) {
        QVERIFY(QFileInfo(IniPath()).isDir());
        return;
    }
    // Gives the test itself access again; the store is already gone.
    QCOMPARE(chmod(QFile::encodeName(IniPath()).constData(), 0600), 0);
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: a save that got through would have changed ind from 1 to 0.
    QCOMPARE(file.readAll(), content);
}

namespace {
// Opens and closes a FIFO's other end now and then until stopped, so a reader or writer that blocks on it
// goes on; tells whether it ever had to.
class FifoRelease {
public:
    // How long the store may take before the other end is opened for it. A whole run below this
    // never sets released_, so a true value means that something took longer.
    static constexpr auto Patience = std::chrono::seconds(2);

    explicit FifoRelease(const QByteArray& path)
        : path_(path), thread_([this] {
              std::unique_lock lock(mutex_);
              // Waiting gives the mutex up, so Stop can take it. The predicate ends the loop even
              // if the flag was set before the wait began.
              while (!stop_.wait_for(lock, Patience, [this] { return stopped_; })) {
                  // Opened for both reading and writing, a FIFO does not block on Linux, and it
                  // frees a waiting reader as well as a waiting writer.
                  const int fd = ::open(path_.constData(), O_RDWR | O_NONBLOCK);
                  if (fd >= 0) {
                      released_ = true;
                      ::close(fd);
                  }
              }
          })
    {}
    // Needed when a failed check leaves the test early: destroying a thread that has not been
    // joined ends the program.
    ~FifoRelease() { Stop(); }
    // May be called twice, as the test and then the destructor do: the second call finds nothing
    // to join and returns the same answer.
    bool Stop()
    {
        {
            // Setting the flag under the lock keeps the thread from missing it between its test of
            // the flag and its sleep.
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return released_;
    }

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    std::atomic<bool> released_ = false;
    // Declared last, so the mutex, the condition and the flags exist before the thread starts to
    // use them.
    std::thread thread_;
};

// The file type bits alone, with links followed; 0 if the path cannot be read.
mode_t TypeOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}
} // namespace

void TestSettingsStore::linkToASpecialFileIsNeitherReadNorWritten_data()
{
    QTest::addColumn<bool>("fifo"); // else a device
    QTest::newRow("to a FIFO") << true;
    QTest::newRow("to a device") << false;
}

// Reading a FIFO blocks until someone writes, and a device is no store: a link to either is told at once and
// never written through or replaced.
void TestSettingsStore::linkToASpecialFileIsNeitherReadNorWritten()
{
    QFETCH(bool, fifo);
    QVERIFY(QDir().mkpath(dir_->filePath(u"elsewhere"_s)));
    QVERIFY(QDir().mkpath(dir_->filePath(u"Orvane"_s)));
    QString target = dir_->filePath(u"elsewhere/special"_s);
    const QByteArray encoded = QFile::encodeName(target);
    if (fifo) {
        QCOMPARE(mkfifo(encoded.constData(), 0600), 0);
    } else if (geteuid() == 0) {
        // A null device of the test's own: should it be replaced, nothing of the system's is.
        QVERIFY2(mknod(encoded.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0, "cannot make a device node");
    } else {
        target = u"/dev/null"_s; // which an ordinary user cannot replace
    }
    const mode_t type = TypeOf(target);
    // Guards the test itself: the target has to be a FIFO or a character device before the store
    // meets it.
    QCOMPARE(type, mode_t(fifo ? S_IFIFO : S_IFCHR));
    QVERIFY(QFile::link(target, IniPath()));
    std::signal(SIGPIPE, SIG_IGN); // a write through the link must fail here, not end the test

    // Started before the store is made, since its constructor or first read could be what blocks.
    FifoRelease release(QFile::encodeName(target));
    {
        QSettingsStore store;
        const QString problem = store.ReadProblem(AppInfo::Title);
        QVERIFY2(problem.contains(u"not a regular file"_s) &&
                     problem.contains(QDir::toNativeSeparators(IniPath())),
                 qPrintable(problem));
        // What cannot be read counts as absent, not as empty.
        QCOMPARE(store.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::nullopt);
        QString error;
        QVERIFY(!CommitOne(store, u"2"_s, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(IniPath())), qPrintable(error));
        // What QSettings would write of its own accord, on the event loop or at its end.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // Asked only after the store is destroyed, so a block during its last writes would count as
    // well.
    QVERIFY2(!release.Stop(), "the store blocked on the FIFO");
    QVERIFY(QFileInfo(IniPath()).isSymLink());
    QCOMPARE(TypeOf(target), type);
}

// A save killed before its rename leaves its temporary file; the next start clears such files away and
// nothing else.
void TestSettingsStore::staleTemporariesAreRemoved()
{
    const QString folder = dir_->filePath(u"Orvane"_s);
    QVERIFY(QDir().mkpath(folder));
    // The pattern is the INI file's name, a dot and six letters or digits.
    const QStringList stale = {u"Orvane.ini.AbC123"_s, u"Orvane.ini.x9Y8z7"_s};
    // Near misses that have to stay: the endings lock and bak are too short, AbC1234 has seven
    // characters, and Other.ini is another file's name.
    const QStringList kept = {u"Orvane.ini"_s, u"Orvane.ini.lock"_s, u"Orvane.ini.bak"_s,
                              u"Orvane.ini.AbC1234"_s, u"Other.ini.AbC123"_s};
    for (const QString& name : stale + kept) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nind=1\n");
    }
    QSettingsStore store;
    // Shows too that the INI file itself is still there and readable.
    QCOMPARE(store.ReadSetting(AppInfo::Title, u"Settings"_s, u"ind"_s), std::optional<QString>(u"1"_s));
    QStringList left = QDir(folder).entryList(QDir::Files);
    // Both lists are sorted the same way, because entryList by default ignores case and sort does
    // not.
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
