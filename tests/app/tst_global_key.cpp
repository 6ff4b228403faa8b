/*
 * Follows a key chord from its text in the settings to the masks it is grabbed with.
 * KeyText::Parse yields a keysym and modifiers, KeyMasks::FromModifierMap finds which X modifier
 * bits carry Alt, Num Lock and Super, MaskOf joins the two, and GrabMasks adds the variants for
 * the lock lights. The tests pass in plain values, modifier maps included, so they run without a
 * GUI application.
 */
#include "GlobalKey.h"

#include <QTest>

#include <X11/keysym.h>

using namespace Qt::StringLiterals;
using KeyText::Chord;

// The lock's key as the settings write it, and the X modifier masks it is grabbed with.
class TestGlobalKey : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void modifierMap_data();
    void modifierMap();
    void grabMasksCoverTheLockLights();
};

void TestGlobalKey::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<int>("modifiers");

    // The keysym is the lower-case one even though the text has a capital L.
    QTest::newRow("MetaLetter") << u"Meta+L"_s << quint32(XK_l) << int(KeyText::Super);
    QTest::newRow("AnyCaseAndBlanks") << u" super + l "_s << quint32(XK_l) << int(KeyText::Super);
    QTest::newRow("WinIsMeta") << u"Win+1"_s << quint32(XK_1) << int(KeyText::Super);
    QTest::newRow("SeveralModifiers")
        << u"Ctrl+Alt+Delete"_s << quint32(XK_Delete) << int(KeyText::Control | KeyText::Alt);
    QTest::newRow("ShiftWithAnother")
        << u"Shift+Meta+F12"_s << quint32(XK_F12) << int(KeyText::Shift | KeyText::Super);
    // Function keys and Pause type no text, so they may stand without a modifier, unlike the
    // letters and the space among the refused rows.
    QTest::newRow("FunctionKeyAlone") << u"F12"_s << quint32(XK_F12) << 0;
    QTest::newRow("PauseAlone") << u"Pause"_s << quint32(XK_Pause) << 0;
    // X calls Page Down "Next".
    QTest::newRow("NamedKey") << u"Control+PgDown"_s << quint32(XK_Next) << int(KeyText::Control);
}

void TestGlobalKey::parse()
{
    QFETCH(QString, text);
    QFETCH(quint32, keysym);
    QFETCH(int, modifiers);
    const auto chord = KeyText::Parse(text);
    QVERIFY2(chord, qPrintable(text));
    QCOMPARE(chord->keysym, keysym);
    QCOMPARE(int(chord->modifiers), modifiers);
}

void TestGlobalKey::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Empty") << QString();
    QTest::newRow("LetterAloneTypesText") << u"L"_s;
    // Shift alone does not make a letter acceptable, since the result is still typed text; with
    // Meta beside it, as in Shift+Meta+F12, it is an ordinary modifier.
    QTest::newRow("ShiftLetterTypesText") << u"Shift+L"_s;
    QTest::newRow("SpaceAloneTypesText") << u"Space"_s;
    QTest::newRow("NoKeyAfterModifier") << u"Meta+"_s;
    QTest::newRow("UnknownModifier") << u"Hyper+L"_s;
    QTest::newRow("UnknownKey") << u"Meta+Lantern"_s;
    QTest::newRow("NoFunctionKeyZero") << u"F0"_s;
    // keysym.h defines function keys up to F35, so F36 is the first number too high.
    QTest::newRow("NoFunctionKeyPastTheLast") << u"F36"_s;
    QTest::newRow("TwoKeys") << u"Meta+L+K"_s;
}

void TestGlobalKey::refused()
{
    QFETCH(QString, text);
    QCOMPARE(KeyText::Parse(text), std::nullopt);
}

void TestGlobalKey::modifierMap_data()
{
    using Map = std::array<QList<quint32>, KeyMasks::ModifierCount>;
    QTest::addColumn<Map>("map");
    QTest::addColumn<quint16>("alt");
    QTest::addColumn<quint16>("numLock");
    QTest::addColumn<quint16>("super");

    // A map entry's index is its bit position: entries 0 to 2 are Shift, Lock and Control, and
    // Mod1 is entry 3, so 1 << 3 = 8.
    constexpr quint16 mod1 = 1u << 3, mod2 = 1u << 4, mod3 = 1u << 5, mod4 = 1u << 6, mod5 = 1u << 7;
    Map usual;
    usual[0] = {XK_Shift_L, XK_Shift_R};
    usual[1] = {XK_Caps_Lock};
    usual[2] = {XK_Control_L};
    usual[3] = {XK_Alt_L, XK_Meta_L};
    usual[4] = {XK_Num_Lock};
    usual[6] = {XK_Super_L, XK_Super_R, XK_Hyper_L};
    QTest::newRow("Usual") << usual << mod1 << mod2 << mod4;

    // Super now sits in entry 5 and Num Lock in entry 7, so their masks become 32 and 128 while
    // Alt stays at 8.
    Map moved = usual;
    moved[6] = {};
    moved[5] = {XK_Super_R};
    moved[4] = {};
    moved[7] = {XK_Num_Lock};
    QTest::newRow("SuperOnMod3NumLockOnMod5") << moved << mod1 << mod5 << mod3;

    // Falling back matters: with a Super mask of 0, Meta+L would turn into a grab of the bare L.
    QTest::newRow("EmptyMapKeepsTheUsualPlaces") << Map() << mod1 << mod2 << mod4;
}

void TestGlobalKey::modifierMap()
{
    using Map = std::array<QList<quint32>, KeyMasks::ModifierCount>;
    QFETCH(Map, map);
    const KeyMasks::Masks masks = KeyMasks::FromModifierMap(map);
    QTEST(masks.alt, "alt");
    QTEST(masks.numLock, "numLock");
    QTEST(masks.super, "super");
    // Super comes from the map just read, while Control has a fixed bit in X.
    QCOMPARE(KeyMasks::MaskOf(KeyText::Super | KeyText::Control, masks),
             quint16(masks.super | KeyMasks::ControlMask));
}

// X matches a grab against the exact modifier state, so the chord needs one grab for each
// combination of Num Lock and Caps Lock, four in all. The comparison also fixes their order.
void TestGlobalKey::grabMasksCoverTheLockLights()
{
    KeyMasks::Masks masks;
    masks.numLock = 1u << 7;
    const quint16 meta = KeyMasks::MaskOf(KeyText::Super, masks);
    const QList<quint16> grabbed = KeyMasks::GrabMasks(meta, masks);
    const QList<quint16> expected{meta, quint16(meta | masks.numLock), quint16(meta | KeyMasks::CapsLockMask),
                                  quint16(meta | masks.numLock | KeyMasks::CapsLockMask)};
    QCOMPARE(grabbed, expected);
}

QTEST_GUILESS_MAIN(TestGlobalKey)
#include "tst_global_key.moc"
