#pragma once

#include <cstddef>

// What the password hash needs of OpenSSL, in a module of its own (orvane_crypto) that the program loads on
// the first hash or check. The bar starts and idles without mapping libcrypto, whose relocations alone cost
// it more resident memory than all its pictures.
extern "C" {
// PBKDF2-HMAC-SHA-256 of the password with the salt into `key`; 1 on success.
using OrvaneDeriveKeyFunction = int (*)(const char* password, int passwordLength, const unsigned char* salt,
                                        int saltLength, int iterations, unsigned char* key, int keyLength);
// Cryptographically strong random bytes; 1 on success.
using OrvaneRandomBytesFunction = int (*)(unsigned char* bytes, int count);
// 1 when the two buffers hold the same bytes, in time that does not depend on where they differ.
using OrvaneSameBytesFunction = int (*)(const void* left, const void* right, std::size_t length);
}

namespace PasswordCrypto {
inline constexpr char DeriveKeyName[] = "orvane_derive_key";
inline constexpr char RandomBytesName[] = "orvane_random_bytes";
inline constexpr char SameBytesName[] = "orvane_same_bytes";
} // namespace PasswordCrypto
