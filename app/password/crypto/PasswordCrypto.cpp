#include "PasswordCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <type_traits>

// No Qt here: the module needs nothing but OpenSSL.
#ifdef _WIN32
#define ORVANE_EXPORT __declspec(dllexport)
#else
#define ORVANE_EXPORT __attribute__((visibility("default")))
#endif

// The types are checked against the loader's: a mismatch fails the build, not a password check.
extern "C" {
ORVANE_EXPORT int orvane_derive_key(const char* password, int passwordLength, const unsigned char* salt,
                                    int saltLength, int iterations, unsigned char* key, int keyLength)
{
    return PKCS5_PBKDF2_HMAC(password, passwordLength, salt, saltLength, iterations, EVP_sha256(), keyLength,
                             key);
}

ORVANE_EXPORT int orvane_random_bytes(unsigned char* bytes, int count)
{
    return RAND_bytes(bytes, count);
}

ORVANE_EXPORT int orvane_same_bytes(const void* left, const void* right, std::size_t length)
{
    return CRYPTO_memcmp(left, right, length) == 0 ? 1 : 0;
}
}

static_assert(std::is_same_v<decltype(&orvane_derive_key), OrvaneDeriveKeyFunction>);
static_assert(std::is_same_v<decltype(&orvane_random_bytes), OrvaneRandomBytesFunction>);
static_assert(std::is_same_v<decltype(&orvane_same_bytes), OrvaneSameBytesFunction>);
