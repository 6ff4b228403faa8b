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

// Whether a stored text has the hashed form; anything else is a password kept in clear text.
bool IsHashed(const QString& stored);

// Whether the typed text is the password a hashed value records (exact, case-sensitive, constant-time).
bool Matches(const QString& typed, const QString& stored);
} // namespace PasswordHash
