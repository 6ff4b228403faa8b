#include "Module1.h"

#include "AppInfo.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "PasswordHash.h"
#include "PasswordWork.h"
#include "Services.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <algorithm>
#include <optional>

namespace Module1 {
qint16 ButtonCount = 0;
std::array<QString, MaxButtons> ButtonCaptions;
std::array<QString, MaxButtons> ButtonCommands;
std::array<QString, MaxButtons> ButtonIcons;
qint16 EditIndex = 0;
bool Unlocked = false;
QString LockPassword;
int HashIterations = PasswordHash::DefaultIterations;

namespace {
const QString CountKey = QStringLiteral("ind");
const QString PasswordKey = QStringLiteral("pass");

// The password not hashed yet: the installation's while none is stored and it has not been needed, or one
// found in clear text in the store until its upgrade answers.
std::optional<QString> unhashedInitial;
// Counts the loads: the upgrade of a clear text read by an earlier one is not taken.
int loadCount = 0;

QString PasswordNotSetText(const QString& problem)
{
    //: %1 says what went wrong, for instance that a module of the program is missing.
    return QCoreApplication::translate("Module1", "The password could not be set: %1. Install Orvane again.")
        .arg(problem);
}

// Takes the hash of the unhashed password unless another password replaced it meanwhile. False when the work
// failed, which is told.
bool TakeHash(const QString& password, const PasswordWork::Answer& answer)
{
    if (unhashedInitial != password)
        return true;
    if (!answer.problem.isEmpty() || answer.hashed.isEmpty()) {
        ShowMessage(MessageKind::Critical, PasswordNotSetText(answer.problem));
        return false;
    }
    LockPassword = answer.hashed;
    unhashedInitial.reset();
    return true;
}

// Hashed by the password work, never in this process (libcrypto, once mapped, stays), and waited for with
// the events flowing, so that the windows still paint; a click meanwhile waits for the end.
void HashInitialIfPending()
{
    if (!unhashedInitial || !QCoreApplication::instance())
        return;
    QString password = *unhashedInitial;
    std::optional<PasswordWork::Answer> got;
    QEventLoop loop;
    PasswordWork::Run(PasswordWork::MakeRequest(password, HashIterations), &loop,
                      [&](const PasswordWork::Answer& answer) {
                          got = answer;
                          loop.quit();
                      });
    if (!got)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    TakeHash(password, *got);
    PasswordWork::Wipe(password);
}

QString CommandKey(int index)
{
    return QString::number(2 * index);
}
QString CaptionKey(int index)
{
    return QString::number(2 * index + 1);
}
QString IconKey(int index)
{
    return QStringLiteral("icon%1").arg(index);
}
QString IconCommandKey(int index)
{
    return QStringLiteral("iconcommand%1").arg(index);
}

std::optional<QString> Read(const QString& key)
{
    return Services::Settings().ReadSetting(AppInfo::Title, AppInfo::SettingsSection, key);
}

void Write(const QString& key, const QString& value)
{
    Services::Settings().WriteSetting(AppInfo::Title, AppInfo::SettingsSection, key, value);
}

bool Commit()
{
    QString error;
    if (Services::Settings().Commit(&error))
        return true;
    // Kept in memory: the next save, and at the latest the one as the bar closes, writes them again.
    //: %1 is the sentence that says why the settings could not be saved.
    ShowMessage(MessageKind::Warning,
                QCoreApplication::translate("Module1",
                                            "%1 Your changes are kept, and Orvane tries again at the "
                                            "next change and when it closes.")
                    .arg(error));
    return false;
}

void WriteButtonTable()
{
    Write(CountKey, QString::number(ButtonCount));
    for (int i = 0; i < ButtonCount; ++i) {
        Write(CaptionKey(i), ButtonCaptions[i]);
        Write(CommandKey(i), ButtonCommands[i]);
        Write(IconKey(i), ButtonIcons[i]);
        Write(IconCommandKey(i), ButtonCommands[i]);
    }
}

// False when there is no password to keep: an empty "pass" would read back as the empty password.
bool WritePassword()
{
    HashInitialIfPending();
    if (LockPassword.isEmpty())
        return false;
    Write(PasswordKey, LockPassword);
    return true;
}

QString StoreLocation()
{
    return QDir::toNativeSeparators(Services::Settings().Location(AppInfo::Title));
}
} // namespace

qint16 ButtonCountFromText(const QString& text)
{
    bool ok = false;
    const qlonglong count = text.trimmed().toLongLong(&ok);
    if (!ok || count < 0) {
        // More digits than a number holds is still "more than 100".
        const QString digits = text.trimmed();
        const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        return allDigits ? MaxButtons : 0;
    }
    return qint16(std::min<qlonglong>(count, MaxButtons));
}

void LoadSettings()
{
    if (const QString problem = Services::Settings().ReadProblem(AppInfo::Title); !problem.isEmpty())
        ShowMessage(MessageKind::Warning, problem);
    ButtonCount = ButtonCountFromText(Read(CountKey).value_or(QStringLiteral("0")));
    for (int i = 0; i < ButtonCount; ++i) {
        ButtonCaptions[i] = Read(CaptionKey(i)).value_or(QString());
        ButtonCommands[i] = Read(CommandKey(i)).value_or(QString());
        // An icon counts only beside the command it was chosen for.
        const bool iconIsThisButtons = Read(IconCommandKey(i)) == ButtonCommands[i];
        ButtonIcons[i] = iconIsThisButtons ? Read(IconKey(i)).value_or(QString()) : QString();
    }
    LoadPassword();
}

void LoadPassword()
{
    ++loadCount;
    LockPassword.clear();
    unhashedInitial.reset();
    const auto stored = Read(PasswordKey);
    if (!stored)
        unhashedInitial = Services::Installation().InitialPassword();
    else if (PasswordHash::Classify(*stored) == PasswordHash::StoredForm::ClearText) {
        // Upgraded in the background: start-up neither waits for the hash nor maps libcrypto. Until the hash
        // answers, a check hashes the clear text on its way as it does the installation's password.
        unhashedInitial = *stored;
        if (QCoreApplication::instance())
            PasswordWork::Run(PasswordWork::MakeRequest(*stored, HashIterations),
                              QCoreApplication::instance(),
                              [clearText = *stored, load = loadCount](const PasswordWork::Answer& answer) {
                                  if (load == loadCount && TakeHash(clearText, answer))
                                      SavePassword();
                              });
    } else {
        LockPassword = *stored;
    }
}

bool SaveButtonTable()
{
    WriteButtonTable();
    return Commit();
}

bool SavePassword()
{
    if (!WritePassword())
        return true;
    return Commit();
}

bool SaveAtExit()
{
    WriteButtonTable();
    WritePassword();
    QString error;
    while (!Services::Settings().Commit(&error)) {
        const int choice = AskMessage(
            //: %1 is the sentence that says why the settings could not be saved.
            QCoreApplication::translate("Module1",
                                        "%1 Retry once there is room or the file can be written, or "
                                        "quit without saving: the changes since the last save are "
                                        "then lost.")
                .arg(error),
            //: Buttons of that box; "&" marks the letter that presses the button with Alt.
            {QCoreApplication::translate("Module1", "&Retry"),
             //: See "&Retry".
             QCoreApplication::translate("Module1", "&Quit without saving")});
        if (choice != 0)
            return false;
    }
    return true;
}

bool PasswordMatches(const QString& typed)
{
    HashInitialIfPending();
    return PasswordHash::Matches(typed, LockPassword);
}

namespace {
// Asked of the hashing once a run, before the first lock: where it does not work nothing could unlock.
bool hashingWorks = false;
// The same for the login password's check, where the lock takes that.
bool loginWorks = false;
// Whether the password last accepted was the installation's initial one, which anyone can read there.
bool unlockedWithInstalled = false;
const QString LockSection = QStringLiteral("Lock");
const QString LockPasswordKey = QStringLiteral("Password");
const QString LoginValue = QStringLiteral("login");

void CheckLoginAsync(const QString& typed, QObject* context, std::function<void(bool, QString)> done)
{
    PasswordWork::Run(PasswordWork::LoginRequest(typed), context,
                      [done = std::move(done)](const PasswordWork::Answer& answer) {
                          QString problem;
                          //: %1 says what went wrong, for instance that the system's login check is missing.
                          if (!answer.problem.isEmpty())
                              problem = QCoreApplication::translate(
                                            "Module1", "The login password could not be checked: %1.")
                                            .arg(answer.problem);
                          done(answer.problem.isEmpty() && answer.matches, problem);
                      });
}
} // namespace

bool UnlockedWithInstalledPassword()
{
    return unlockedWithInstalled;
}

bool UsesLoginPassword()
{
    std::optional<QString> given =
        Services::Settings().ReadSetting(AppInfo::Title, LockSection, LockPasswordKey);
    if (!given)
        given = Services::Installation().Value(LockSection + QLatin1Char('/') + LockPasswordKey);
    return given && given->trimmed().compare(LoginValue, Qt::CaseInsensitive) == 0;
}

int PasswordWorkPending()
{
    return PasswordWork::Pending();
}

void CheckPasswordAsync(const QString& typed, QObject* context, std::function<void(bool, QString)> done)
{
    if (UsesLoginPassword()) {
        CheckLoginAsync(typed, context, std::move(done));
        return;
    }
    // The installation's password, not needed until now, is hashed on the way.
    const std::optional<QString> initial = unhashedInitial;
    const std::optional<QString> installed = Services::Installation().InitialPassword();
    const bool typedInstalled = installed && !installed->isEmpty() && typed == *installed;
    PasswordWork::Run(PasswordWork::CheckRequest(typed, LockPassword, initial, HashIterations), context,
                      [initial, typedInstalled, done = std::move(done)](const PasswordWork::Answer& answer) {
                          if (initial && unhashedInitial == initial && !answer.hashed.isEmpty()) {
                              LockPassword = answer.hashed;
                              unhashedInitial.reset();
                          }
                          if (answer.problem.isEmpty() && answer.matches)
                              unlockedWithInstalled = typedInstalled;
                          QString problem;
                          //: %1 says what went wrong, for instance that a module of the program is missing.
                          if (!answer.problem.isEmpty())
                              problem = QCoreApplication::translate("Module1",
                                                                    "The password could not be checked: %1.")
                                            .arg(answer.problem);
                          done(answer.problem.isEmpty() && answer.matches, problem);
                      });
}

void SetPasswordAsync(const QString& password, QObject* context, std::function<void(QString)> done)
{
    PasswordWork::Run(PasswordWork::MakeRequest(password, HashIterations), context,
                      [done = std::move(done)](const PasswordWork::Answer& answer) {
                          if (!answer.problem.isEmpty() || answer.hashed.isEmpty()) {
                              done(PasswordNotSetText(answer.problem));
                              return;
                          }
                          LockPassword = answer.hashed;
                          unhashedInitial.reset();
                          done({});
                      });
}

void SetPassword(const QString& password)
{
    const QString hashed = PasswordHash::Make(password, HashIterations);
    if (hashed.isEmpty()) {
        const QString unavailable = PasswordHash::Unavailable();
        ShowMessage(MessageKind::Critical,
                    PasswordNotSetText(
                        //: Completes "The password could not be set: %1."
                        unavailable.isEmpty()
                            ? QCoreApplication::translate("Module1", "the system gave no random numbers")
                            : unavailable));
        return;
    }
    LockPassword = hashed;
    unhashedInitial.reset();
}

bool PasswordIsSetUp()
{
    return unhashedInitial.has_value() || !LockPassword.isEmpty();
}

QString PasswordProblem()
{
    if (UsesLoginPassword()) {
        if (loginWorks)
            return {};
        const PasswordWork::Answer probed = PasswordWork::RunAndWait(PasswordWork::LoginProbeRequest());
        if (!probed.problem.isEmpty())
            //: %1 says why, for instance that a module of the program is missing.
            return QCoreApplication::translate("Module1",
                                               "The screen is not locked: the login password cannot be "
                                               "checked, because %1.")
                .arg(probed.problem);
        loginWorks = true;
        return {};
    }
    if (!PasswordIsSetUp())
        //: "InitialPassword" and "[Installation]" are written in the file as they are; %1 is the file.
        return QCoreApplication::translate("Module1",
                                           "The screen is not locked: no lock password is set up. Give "
                                           "one as InitialPassword in the [Installation] section of %1.")
            .arg(QDir::toNativeSeparators(Services::Installation().Path()));
    if (!hashingWorks) {
        const PasswordWork::Answer probed = PasswordWork::RunAndWait(PasswordWork::ProbeRequest());
        if (probed.stuck)
            //: %1 says why, for instance that its helper process was stopped.
            return QCoreApplication::translate("Module1",
                                               "The screen is not locked: the password check is not ready, "
                                               "because %1. Try again.")
                .arg(probed.problem);
        if (!probed.problem.isEmpty())
            //: %1 says what went wrong, for instance that a module of the program is missing.
            return QCoreApplication::translate("Module1",
                                               "The screen is not locked: no password can be checked, "
                                               "because %1. Install Orvane again.")
                .arg(probed.problem);
        hashingWorks = true;
    }
    if (!unhashedInitial && PasswordHash::Classify(LockPassword) != PasswordHash::StoredForm::Checkable)
        //: "pass=" and "[Settings]" are written in the file as they are; %1 is the file.
        return QCoreApplication::translate(
                   "Module1", "The screen is not locked: the stored lock password cannot be checked "
                              "by this version of Orvane (its hash uses settings this version does "
                              "not accept), so nothing could unlock the screen. To use the initial "
                              "password instead, remove the line starting with \"pass=\" from the "
                              "[Settings] section of %1, then start Orvane again.")
            .arg(StoreLocation());
    return {};
}

void Reset()
{
    ButtonCount = 0;
    ButtonCaptions.fill(QString());
    ButtonCommands.fill(QString());
    ButtonIcons.fill(QString());
    EditIndex = 0;
    Unlocked = false;
    LockPassword.clear();
    unhashedInitial.reset();
    ++loadCount;
    hashingWorks = false;
}
} // namespace Module1
