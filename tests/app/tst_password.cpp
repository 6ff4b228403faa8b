/*
 * Checks password hashing from the derived key up to the yes or no for a typed password. Make
 * turns a password into one text of scheme, rounds, salt and key with dollar signs between them,
 * and Matches reads rounds and salt back from that text to judge what was typed. Classify sorts
 * such texts by form alone. The tests share no state; they mostly hash with 1000 rounds, which
 * costs far less than the default of 600000.
 */
#include "PasswordHash.h"

#include <QRegularExpression>
#include <QTest>

// QTest keeps column values by meta-type, and the classify table has a column of this enum.
Q_DECLARE_METATYPE(PasswordHash::StoredForm)

using namespace Qt::StringLiterals;

// QTest finds its tests through the meta-object, so a function not declared under private slots
// would not run. A slot ending in _data fills the table for the slot of the same name, which then
// runs once for each row.
class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void deriveMatchesPublishedVector();
    void storedFormHasItsFourFields();
    void freshSaltEachTime();
    void matches_data();
    void matches();
    void otherIterationCountsStillVerify();
    void classify_data();
    void classify();
    void upperCaseHexVerifies();
};

// RFC 7914, section 11: PBKDF2-HMAC-SHA256 with P = "passwd", S = "salt", c = 1, dkLen = 64.
void TestPassword::deriveMatchesPublishedVector()
{
    // The 128 hex digits are 64 bytes, two SHA-256 blocks of 32, so the comparison also covers the
    // second block and not just the first.
    const QByteArray expected =
        QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QCOMPARE(PasswordHash::Derive("passwd", "salt", 1, 64), expected);
}

void TestPassword::storedFormHasItsFourFields()
{
    const QString stored = PasswordHash::Make(QStringLiteral("lanterns"), 1000);
    // The dollar signs are escaped because a bare one is the end anchor. 32 digits are a salt of
    // 16 bytes, 64 digits a key of 32 bytes, both in lower case.
    static const QRegularExpression form(
        QStringLiteral("^pbkdf2-sha256\\$1000\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"));
    QVERIFY2(form.match(stored).hasMatch(), qPrintable(stored));
    QVERIFY(PasswordHash::IsHashed(stored));
    QVERIFY(!stored.contains(QStringLiteral("lanterns")));
    // Without a count Make uses its default. The split gives scheme, rounds, salt and key as
    // fields 0 to 3, so field 1 is the count.
    QCOMPARE(PasswordHash::Make(QStringLiteral("x")).split(QLatin1Char('$')).at(1), u"600000"_s);
}

void TestPassword::freshSaltEachTime()
{
    const QString first = PasswordHash::Make(QStringLiteral("same"), 1000);
    const QString second = PasswordHash::Make(QStringLiteral("same"), 1000);
    QVERIFY(first != second);
    // Field 2 is the salt: the texts have to differ there, not just in the key.
    QVERIFY(first.split(QLatin1Char('$')).at(2) != second.split(QLatin1Char('$')).at(2));
    QVERIFY(PasswordHash::Matches(QStringLiteral("same"), first));
    QVERIFY(PasswordHash::Matches(QStringLiteral("same"), second));
}

void TestPassword::matches_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Exact") << u"lanterns"_s << u"lanterns"_s << true;
    QTest::newRow("OtherCase") << u"lanterns"_s << u"Lanterns"_s << false;
    // Typed text is not trimmed before it is compared.
    QTest::newRow("TrailingBlankCounts") << u"lanterns"_s << u"lanterns "_s << false;
    // An empty password is hashed like another one; it is no wildcard and no error.
    QTest::newRow("EmptyMatchesEmpty") << u""_s << u""_s << true;
    QTest::newRow("EmptyIsNotAnyPassword") << u"lanterns"_s << u""_s << false;
    QTest::newRow("NonAsciiAsUtf8") << QStringLiteral("smørrebrød€") << QStringLiteral("smørrebrød€") << true;
    QTest::newRow("NonAsciiOtherForm")
        << QStringLiteral("smørrebrød") << QStringLiteral("smorrebrod") << false;
    // The password itself never enters the stored text, so its dollar signs cannot add fields to
    // it.
    QTest::newRow("DollarInside") << u"a$b$c$d"_s << u"a$b$c$d"_s << true;
}

void TestPassword::matches()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, expected);
    // The typed password comes first and the stored text second; both are strings, so the compiler
    // would not notice a swap.
    QCOMPARE(PasswordHash::Matches(typed, PasswordHash::Make(password, 1000)), expected);
}

void TestPassword::otherIterationCountsStillVerify()
{
    // A value written with another count verifies with the count it records.
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // No length is given here, so Derive's default has to be the 32 bytes that the stored form
    // spells as 64 digits.
    const QByteArray key = PasswordHash::Derive("open sesame", salt, 4321);
    // The count in the text has to be the one the key was derived with; with another number the
    // right password would no longer match.
    const QString stored = QStringLiteral("pbkdf2-sha256$4321$") + QString::fromLatin1(salt.toHex()) +
                           QLatin1Char('$') + QString::fromLatin1(key.toHex());
    QVERIFY(PasswordHash::Matches(QStringLiteral("open sesame"), stored));
    QVERIFY(!PasswordHash::Matches(QStringLiteral("open sesame!"), stored));
}

void TestPassword::classify_data()
{
    using PasswordHash::StoredForm;
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    // Classify looks at form only, so the key need not belong to a password: 64 hex digits are
    // enough.
    const QString key = QString(64, QLatin1Char('a'));
    QTest::addColumn<QString>("stored");
    QTest::addColumn<StoredForm>("expected");
    QTest::newRow("Valid") << QStringLiteral("pbkdf2-sha256$600000$%1$%2").arg(salt, key)
                           << StoredForm::Checkable;
    QTest::newRow("UpperCaseHex")
        << QStringLiteral("pbkdf2-sha256$600000$%1$%2").arg(salt.toUpper(), key.toUpper())
        << StoredForm::Checkable;
    // The bound is inclusive: 10000000 rounds are still checked, 10000001 are not.
    QTest::newRow("AtTheBound") << QStringLiteral("pbkdf2-sha256$10000000$%1$%2").arg(salt, key)
                                << StoredForm::Checkable;
    // Hashes this build will not check are still hashes: never clear text.
    QTest::newRow("AboveTheBound") << QStringLiteral("pbkdf2-sha256$10000001$%1$%2").arg(salt, key)
                                   << StoredForm::Uncheckable;
    // This count does not fit into 32 bits, and a number too large to hold must not turn the hash
    // into clear text.
    QTest::newRow("HugeRounds") << QStringLiteral("pbkdf2-sha256$99999999999999$%1$%2").arg(salt, key)
                                << StoredForm::Uncheckable;
    QTest::newRow("ThreeFields") << QStringLiteral("pbkdf2-sha256$600000$%1").arg(salt)
                                 << StoredForm::Uncheckable;
    // The dollar sign at the end opens a fifth field, and an empty field counts too.
    QTest::newRow("FiveFields") << QStringLiteral("pbkdf2-sha256$600000$%1$%2$").arg(salt, key)
                                << StoredForm::Uncheckable;
    // 30 digits are still whole bytes, 15 of them, so it is the length that is refused and not the
    // hex.
    QTest::newRow("ShortSalt") << QStringLiteral("pbkdf2-sha256$600000$%1$%2").arg(salt.left(30), key)
                               << StoredForm::Uncheckable;
    QTest::newRow("ShortKey") << QStringLiteral("pbkdf2-sha256$600000$%1$%2").arg(salt, key.left(63))
                              << StoredForm::Uncheckable;
    QTest::newRow("NotHex")
        << QStringLiteral("pbkdf2-sha256$600000$%1$%2").arg(salt, QString(64, QLatin1Char('g')))
        << StoredForm::Uncheckable;
    QTest::newRow("ZeroRounds") << QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(salt, key)
                                << StoredForm::Uncheckable;
    QTest::newRow("RoundsNotANumber")
        << QStringLiteral("pbkdf2-sha256$many$%1$%2").arg(salt, key) << StoredForm::Uncheckable;
    QTest::newRow("NegativeRounds") << QStringLiteral("pbkdf2-sha256$-5$%1$%2").arg(salt, key)
                                    << StoredForm::Uncheckable;
    // 0600 would read as 600, but a count has to be spelled without leading zeros.
    QTest::newRow("LeadingZero") << QStringLiteral("pbkdf2-sha256$0600$%1$%2").arg(salt, key)
                                 << StoredForm::Uncheckable;
    // The scheme together with its dollar sign decides whether a text is taken for a hash at all.
    // Another scheme, or the scheme's name standing alone as in the next row, is clear text.
    QTest::newRow("OtherScheme") << QStringLiteral("pbkdf2-sha1$600000$%1$%2").arg(salt, key)
                                 << StoredForm::ClearText;
    QTest::newRow("SchemeWithoutSeparator") << QStringLiteral("pbkdf2-sha256") << StoredForm::ClearText;
    QTest::newRow("ClearText") << QStringLiteral("hunter2") << StoredForm::ClearText;
    QTest::newRow("Empty") << QString() << StoredForm::ClearText;
}

void TestPassword::classify()
{
    QFETCH(QString, stored);
    QFETCH(PasswordHash::StoredForm, expected);
    QCOMPARE(PasswordHash::Classify(stored), expected);
    // IsHashed is true for checkable texts only and false for uncheckable hashes as well, so code
    // that must tell a hash from clear text has to ask Classify.
    QCOMPARE(PasswordHash::IsHashed(stored), expected == PasswordHash::StoredForm::Checkable);
    // Whatever the stored text, checking a password against it returns at once and never matches a
    // value this build does not check.
    if (expected != PasswordHash::StoredForm::Checkable)
        QVERIFY(!PasswordHash::Matches(stored, stored));
}

// Another tool's upper-case spelling of the same salt and key verifies like this build's own.
void TestPassword::upperCaseHexVerifies()
{
    const QString stored = PasswordHash::Make(QStringLiteral("lanterns"), 1000);
    const QStringList fields = stored.split(QLatin1Char('$'));
    // Only the hex fields change case; scheme and count stay as Make wrote them.
    const QString upper =
        QStringList{fields[0], fields[1], fields[2].toUpper(), fields[3].toUpper()}.join(QLatin1Char('$'));
    // Guards the test itself: without a letter among the 96 hex digits the two texts would be
    // equal and the check below would show nothing new.
    QVERIFY(upper != stored);
    QVERIFY(PasswordHash::Matches(QStringLiteral("lanterns"), upper));
    QVERIFY(!PasswordHash::Matches(QStringLiteral("Lanterns"), upper));
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
