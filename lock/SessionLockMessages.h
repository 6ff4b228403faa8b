#pragma once

#include <string_view>

// The lock process's lines to the bar, one a line on its standard output. The bar writes one line on its
// standard input, Lock, and then nothing: the lock holds without the bar, and goes only with the password.
namespace SessionLockMessages {
// The option that makes `orvane` the lock process.
inline constexpr char Option[] = "--session-lock";
// From the bar: lock now. Until then the process waits, started ahead so a lock need not wait for it to load;
// its input ending first ends it.
inline constexpr std::string_view Lock = "lock";
// The compositor has locked the session: every output shows the lock, no other window gets input.
inline constexpr std::string_view Locked = "locked";
// The password was given and Unlock pressed: the session is open again; the process ends with 0.
inline constexpr std::string_view Unlocked = "unlocked";
// A new password was stored: the bar reads it from the settings store, so the two never disagree.
inline constexpr std::string_view PasswordChanged = "password";
// The compositor offers programs no session lock; the process ends with UnsupportedExit.
inline constexpr std::string_view Unsupported = "unsupported";
// "failed <why>": the session was not locked; the process ends with 1. The bar says why in the user's words.
inline constexpr std::string_view Failed = "failed";
inline constexpr std::string_view NoCompositor = "no-compositor";
inline constexpr std::string_view NoOutput = "no-output";
inline constexpr std::string_view NoAnswer = "no-answer";
inline constexpr std::string_view Refused = "refused";
inline constexpr int UnsupportedExit = 3;
// The longest line either side keeps; anything longer is not a message of ours.
inline constexpr int LongestLine = 4096;
} // namespace SessionLockMessages
