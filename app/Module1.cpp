/*
 * Holds the button table and the lock password in memory and moves them to and from the settings
 * store. LoadSettings fills the shared variables; SaveButtonTable and SavePassword write them
 * back, each ending in a commit that tells the user of a failure. SetPassword changes memory
 * alone, so SavePassword must follow it for the change to last.
 */
#include "Module1.h"

#include "AppInfo.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "PasswordHash.h"
#include "Services.h"
#include "SettingsStore.h"

#include <algorithm>

namespace Module1 {
qint16 ButtonCount = 0;
std::array<QString, MaxButtons> ButtonCaptions;
std::array<QString, MaxButtons> ButtonCommands;
qint16 EditIndex = 0;
bool Unlocked = false;
QString LockPassword;
int HashIterations = PasswordHash::DefaultIterations;

namespace {
const QString CountKey = QStringLiteral("ind");
const QString PasswordKey = QStringLiteral("pass");

QString CommandKey(int index)
{
    // Commands take the even keys and captions the odd ones, so button 3 uses "6" and "7".
    // Changing this would misread tables already stored.
    return QString::number(2 * index);
}
QString CaptionKey(int index)
{
    return QString::number(2 * index + 1);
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
    ShowMessage(error + QStringLiteral(" Your changes are kept and will be saved again at the next change."));
    return false;
}
} // namespace

// Bounds the stored count so that it can index the fixed arrays: " 12 " gives 12, "-3" and "abc"
// give 0, and a number above MaxButtons gives MaxButtons.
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
    ButtonCount = ButtonCountFromText(Read(CountKey).value_or(QStringLiteral("0")));
    // Entries from ButtonCount upward keep whatever they held before.
    for (int i = 0; i < ButtonCount; ++i) {
        ButtonCaptions[i] = Read(CaptionKey(i)).value_or(QString());
        ButtonCommands[i] = Read(CommandKey(i)).value_or(QString());
    }
    const auto stored = Read(PasswordKey);
    if (!stored) {
        // The initial password is hashed into memory but not written to the store here.
        if (const auto initial = Services::Installation().InitialPassword())
            SetPassword(*initial);
        else
            LockPassword.clear();
    } else if (PasswordHash::IsHashed(*stored)) {
        LockPassword = *stored;
    } else {
        // A password found in clear text is hashed and saved at once, so the hash takes its place
        // in the store.
        SetPassword(*stored);
        SavePassword();
    }
}

bool SaveButtonTable()
{
    // Keys of buttons beyond the count are not removed; loading stops at the count and so passes
    // over them.
    Write(CountKey, QString::number(ButtonCount));
    for (int i = 0; i < ButtonCount; ++i) {
        Write(CaptionKey(i), ButtonCaptions[i]);
        Write(CommandKey(i), ButtonCommands[i]);
    }
    return Commit();
}

bool SavePassword()
{
    // With no password set up there is nothing to keep; an empty "pass" would read back as the empty
    // password.
    if (LockPassword.isEmpty())
        return true;
    Write(PasswordKey, LockPassword);
    return Commit();
}

bool PasswordMatches(const QString& typed)
{
    return PasswordHash::Matches(typed, LockPassword);
}

void SetPassword(const QString& password)
{
    const QString hashed = PasswordHash::Make(password, HashIterations);
    // On failure the previous LockPassword stays in force.
    if (hashed.isEmpty()) {
        ShowMessage(QStringLiteral("The password could not be set: the system gave no random numbers."));
        return;
    }
    LockPassword = hashed;
}

bool PasswordIsSetUp()
{
    return !LockPassword.isEmpty();
}

void Reset()
{
    ButtonCount = 0;
    ButtonCaptions.fill(QString());
    ButtonCommands.fill(QString());
    EditIndex = 0;
    Unlocked = false;
    LockPassword.clear();
}
} // namespace Module1
