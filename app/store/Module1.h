#pragma once

#include <QString>

#include <array>
#include <functional>

class QObject;

// The state the windows share for the whole run, and the rules by which it is kept in the settings store:
// "ind" holds the number of user buttons, key 2i the command and key 2i+1 the caption of button i, "pass" the
// lock password in hashed form. A button's icon is kept under "icon<i>", beside the command it was chosen for
// under "iconcommand<i>": keys a reader of the older layout never looks at, and a table that such a reader
// reordered shows no icon under another button's command.
namespace Module1 {
inline constexpr int MaxButtons = 100;

extern qint16 ButtonCount;
extern std::array<QString, MaxButtons> ButtonCaptions;
extern std::array<QString, MaxButtons> ButtonCommands;
// The icon chosen for button i (an icon theme name or a picture file); empty: found from its command.
extern std::array<QString, MaxButtons> ButtonIcons;
extern qint16 EditIndex;
extern bool Unlocked;
extern QString LockPassword;
// The iteration count given to passwords hashed from now on.
extern int HashIterations;

// Fills the table and the password from the store; upgrades a password found in clear text at once. A stored
// hash is kept as it is, also one this build cannot check. With no password stored, the installation's
// initial password is hashed only when first needed, so start-up does no hashing.
void LoadSettings();
// The password alone, read again: another process of the program's (the Wayland lock) has stored a new one.
void LoadPassword();
// Write the table ("ind" and every pair in use) or the password in one atomic step. A failure is reported to
// the user; the state in memory stays, and the next save writes it again.
bool SaveButtonTable();
bool SavePassword();
// The save as the bar closes: the table, then the password, in one batch. When it fails the user is offered
// Retry until it succeeds or they choose to quit without saving, the one way the changes are dropped. False
// when they were dropped.
bool SaveAtExit();

bool PasswordMatches(const QString& typed);
// Replaces the password in memory; SavePassword() writes it.
void SetPassword(const QString& password);
// The same two on a thread of their own, so that the windows stay live for the second a hash takes. `done`
// runs on the caller's thread with the answer (for the second: why the password could not be set, for the
// user, or empty when it was), unless `context` is gone by then.
// A check that could not be done at all gives false with the reason for the user.
void CheckPasswordAsync(const QString& typed, QObject* context, std::function<void(bool, QString)> done);
void SetPasswordAsync(const QString& password, QObject* context, std::function<void(QString)> done);
// How many of those are still hashing.
int PasswordWorkPending();
// False when the installation gave no initial password and none was ever stored: there is nothing to unlock
// with.
bool PasswordIsSetUp();
// Whether the lock takes the user's login password, checked through the system's PAM, instead of a password
// of its own: [Lock] Password=login, in the user's store or else the installation file.
bool UsesLoginPassword();
// Whether the password the lock last accepted was the installation's initial password, which every user of the
// machine can read in the installation file: still in force.
bool UnlockedWithInstalledPassword();
// Why the screen must not be locked, for the user: no password set up, or a stored one this build cannot
// check, which would leave no way to unlock. Empty when the lock can be used.
QString PasswordProblem();

// The values of a freshly started process.
void Reset();

// The stored text of "ind" as a button count. A stored value that is not a whole number from 0 to 100 never
// makes more than 100 buttons: a larger number is 100, anything else no buttons.
qint16 ButtonCountFromText(const QString& text);
} // namespace Module1
