#pragma once

#include <QByteArray>
#include <QString>

// The stored form of the lock password: "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>", PBKDF2 with
// HMAC-SHA-256 over the password's UTF-8 bytes, a 16-byte random salt and a 32-byte key.
namespace PasswordHash {
inline constexpr int DefaultIterations = 600'000;
// Counts above this are not taken as a hashed value: checking one would keep the program busy for seconds or
// hours. Ten million rounds take a few seconds on a slow machine.
inline constexpr int MaxIterations = 10'000'000;
inline constexpr int SaltBytes = 16;
inline constexpr int KeyBytes = 32;

// PBKDF2-HMAC-SHA-256; an empty result when the library fails.
QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations,
                  int keyBytes = KeyBytes);

// A hashed value of the password with a fresh salt; an empty text when no random salt could be drawn.
QString Make(const QString& password, int iterations = DefaultIterations);

// What a stored text is. Anything that starts with the scheme's name is a hash, even one this build cannot
// check (a count above the bound, a malformed field): it must never be taken for a clear-text password, or
// hashing it again would lock its owner out.
enum class StoredForm { ClearText, Checkable, Uncheckable };
StoredForm Classify(const QString& stored);

// Whether a stored text is a hashed value this build checks.
bool IsHashed(const QString& stored);

// Whether the typed text is the password a hashed value records (exact, case-sensitive, constant-time).
bool Matches(const QString& typed, const QString& stored);

// Why passwords can be neither hashed nor checked (the hashing module cannot be loaded), or empty. Loads the
// module if it is not yet loaded.
QString Unavailable();
} // namespace PasswordHash
