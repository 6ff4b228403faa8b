/*
 * Turns a password into one line of text, made of scheme, iteration count, hex salt and hex key
 * joined by '$', and checks typed passwords against such lines. Make draws a fresh salt and
 * derives the key; Matches derives again with the salt and count read from the stored line, so
 * lines made with different counts stay checkable. Classify, IsHashed and Matches share Parse and
 * so agree on what is well formed. The cryptographic functions come from a module loaded once;
 * without them Make returns an empty string and Matches false.
 */
#include "PasswordHash.h"

#include "PasswordCrypto.h"
#include "ProgramModules.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace {
const QString Scheme = QStringLiteral("pbkdf2-sha256");
const QChar Separator = QLatin1Char('$');
// Built from the two constants above, so it must stay below them: they are initialised in order of
// definition.
const QString SchemePrefix = Scheme + Separator;

// Wipes a buffer that held password bytes before it is freed; volatile, so the compiler keeps the stores.
struct Wiped {
    QByteArray bytes;
    ~Wiped()
    {
        // data() detaches a shared array, and then only the copy would be wiped; `bytes` must be
        // the sole owner, as it is when filled straight from toUtf8().
        volatile char* byte = bytes.isEmpty() ? nullptr : bytes.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            byte[i] = 0;
    }
};

struct CryptoModule {
    OrvaneDeriveKeyFunction deriveKey = nullptr;
    OrvaneRandomBytesFunction randomBytes = nullptr;
    OrvaneSameBytesFunction sameBytes = nullptr;
    QString problem;
};

CryptoModule LoadCryptoModule()
{
    const LoadedModule loaded = LoadProgramModule(
        QStringLiteral(ORVANE_CRYPTO_MODULE),
        {PasswordCrypto::DeriveKeyName, PasswordCrypto::RandomBytesName, PasswordCrypto::SameBytesName});
    CryptoModule module;
    module.problem = loaded.problem;
    // All three functions or none, taken in the order the names were passed above. The callers
    // rely on this: Matches checks only for deriveKey, through Derive, before it uses sameBytes.
    if (loaded.functions.size() == 3) {
        module.deriveKey = reinterpret_cast<OrvaneDeriveKeyFunction>(loaded.functions[0]);
        module.randomBytes = reinterpret_cast<OrvaneRandomBytesFunction>(loaded.functions[1]);
        module.sameBytes = reinterpret_cast<OrvaneSameBytesFunction>(loaded.functions[2]);
    }
    return module;
}

// Loaded on the first hash or check, never at start-up.
const CryptoModule& Crypto()
{
    static const CryptoModule module = LoadCryptoModule();
    return module;
}

// This build writes lower case, but other tools write upper case; both spell the same bytes.
bool IsHex(const QString& text, int length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

// The iteration count of a stored value: plain decimal digits, no sign, no leading zero, within bounds.
int ParseIterations(const QString& text)
{
    // At most nine digits, so toInt() cannot overflow: 999999999 still fits an int. 0 stands for a
    // refused text, which is why "0" itself is refused too.
    if (text.isEmpty() || text.size() > 9 || text.startsWith(QLatin1Char('0')))
        return 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const int count = text.toInt();
    return count <= PasswordHash::MaxIterations ? count : 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parsed> Parse(const QString& stored)
{
    const QStringList fields = stored.split(Separator);
    if (fields.size() != 4 || fields[0] != Scheme)
        return std::nullopt;
    const int iterations = ParseIterations(fields[1]);
    // Two hex digits per byte. The check comes before fromHex(), which skips invalid characters
    // instead of failing.
    if (iterations == 0 || !IsHex(fields[2], 2 * PasswordHash::SaltBytes) ||
        !IsHex(fields[3], 2 * PasswordHash::KeyBytes))
        return std::nullopt;
    return Parsed{iterations, QByteArray::fromHex(fields[2].toLatin1()),
                  QByteArray::fromHex(fields[3].toLatin1())};
}
} // namespace

namespace PasswordHash {
QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations, int keyBytes)
{
    // An empty array means failure, here and below; callers must test for it before using the key.
    if (!Crypto().deriveKey)
        return {};
    QByteArray key(keyBytes, Qt::Uninitialized);
    const int ok = Crypto().deriveKey(
        password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
        int(salt.size()), iterations, reinterpret_cast<unsigned char*>(key.data()), keyBytes);
    return ok == 1 ? key : QByteArray();
}

QString Make(const QString& password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Without good random bytes the salt would be uninitialised memory, so no hash is made at all.
    if (!Crypto().randomBytes ||
        Crypto().randomBytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        return {};
    const Wiped utf8{password.toUtf8()};
    const QByteArray key = Derive(utf8.bytes, salt, iterations);
    if (key.isEmpty())
        return {};
    return Scheme + Separator + QString::number(iterations) + Separator + QString::fromLatin1(salt.toHex()) +
           Separator + QString::fromLatin1(key.toHex());
}

StoredForm Classify(const QString& stored)
{
    if (Parse(stored))
        return StoredForm::Checkable;
    // The right prefix with a malformed rest, such as a count of 0, is Uncheckable rather than
    // ClearText, so a damaged hash is not taken for a password.
    return stored.startsWith(SchemePrefix) ? StoredForm::Uncheckable : StoredForm::ClearText;
}

bool IsHashed(const QString& stored)
{
    return Parse(stored).has_value();
}

bool Matches(const QString& typed, const QString& stored)
{
    const auto parsed = Parse(stored);
    if (!parsed)
        return false;
    const Wiped utf8{typed.toUtf8()};
    const QByteArray key = Derive(utf8.bytes, parsed->salt, parsed->iterations);
    // The size test also catches a failed Derive: its empty key differs in length from the stored
    // one, so sameBytes is not reached when the module is missing.
    return key.size() == parsed->key.size() &&
           Crypto().sameBytes(key.constData(), parsed->key.constData(), size_t(key.size())) == 1;
}

QString Unavailable()
{
    return Crypto().problem;
}
} // namespace PasswordHash
