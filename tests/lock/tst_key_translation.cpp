// The keys the Wayland lock process hands to Qt: what the compositor's keymap gives as keysyms becomes the
// key Qt's own platforms would report, so shortcuts, default buttons and Tab work in the lock's dialogs.
#include "KeyTranslation.h"

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

// Each row of the data method is one run of the test, which asks two things of a keysym: the Qt
// key and whether it is a modifier.
class TestKeyTranslation : public QObject {
    Q_OBJECT

private slots:
    void keysymsBecomeQtKeys_data()
    {
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("modifier");
        QTest::newRow("a") << uint(XKB_KEY_a) << int(Qt::Key_A) << false;
        // Qt names the key and not the character, so a and A both give Key_A; the shift state is
        // not part of the key.
        QTest::newRow("A, shifted") << uint(XKB_KEY_A) << int(Qt::Key_A) << false;
        QTest::newRow("a digit") << uint(XKB_KEY_7) << int(Qt::Key_7) << false;
        QTest::newRow("punctuation") << uint(XKB_KEY_exclam) << int(Qt::Key_Exclam) << false;
        // The keysym is the small letter, 0xe4, while Qt's key carries the capital's code, 0xc4,
        // so passing the number through would be wrong.
        QTest::newRow("a letter beyond ASCII")
            << uint(XKB_KEY_adiaeresis) << int(Qt::Key_Adiaeresis) << false;
        QTest::newRow("space") << uint(XKB_KEY_space) << int(Qt::Key_Space) << false;
        QTest::newRow("Return") << uint(XKB_KEY_Return) << int(Qt::Key_Return) << false;
        // Qt keeps the keypad's Enter apart from Return, and code that handles only one of them
        // would miss the other.
        QTest::newRow("Enter of the keypad") << uint(XKB_KEY_KP_Enter) << int(Qt::Key_Enter) << false;
        QTest::newRow("Escape") << uint(XKB_KEY_Escape) << int(Qt::Key_Escape) << false;
        QTest::newRow("Tab") << uint(XKB_KEY_Tab) << int(Qt::Key_Tab) << false;
        // With Shift held, the keymap gives Tab a keysym of its own; Qt moves the focus backwards
        // on Key_Backtab.
        QTest::newRow("Shift+Tab") << uint(XKB_KEY_ISO_Left_Tab) << int(Qt::Key_Backtab) << false;
        QTest::newRow("BackSpace") << uint(XKB_KEY_BackSpace) << int(Qt::Key_Backspace) << false;
        QTest::newRow("Left") << uint(XKB_KEY_Left) << int(Qt::Key_Left) << false;
        QTest::newRow("F1") << uint(XKB_KEY_F1) << int(Qt::Key_F1) << false;
        QTest::newRow("F12") << uint(XKB_KEY_F12) << int(Qt::Key_F12) << false;
        QTest::newRow("Alt") << uint(XKB_KEY_Alt_L) << int(Qt::Key_Alt) << true;
        QTest::newRow("Shift") << uint(XKB_KEY_Shift_R) << int(Qt::Key_Shift) << true;
        QTest::newRow("the logo key") << uint(XKB_KEY_Super_L) << int(Qt::Key_Meta) << true;
        // A lock key counts as a modifier too, although it is not held down.
        QTest::newRow("CapsLock") << uint(XKB_KEY_Caps_Lock) << int(Qt::Key_CapsLock) << true;
        // A key without a Qt name is still answered, with Key_unknown, and is not taken for a
        // modifier.
        QTest::newRow("a key Qt has no name for")
            << uint(XKB_KEY_XF86AudioPlay) << int(Qt::Key_unknown) << false;
        QTest::newRow("no key") << uint(XKB_KEY_NoSymbol) << int(Qt::Key_unknown) << false;
    }
    void keysymsBecomeQtKeys()
    {
        QFETCH(uint, keysym);
        QFETCH(int, key);
        QFETCH(bool, modifier);
        QCOMPARE(QtKeyForKeysym(keysym), key);
        QCOMPARE(IsModifierKeysym(keysym), modifier);
    }
};

// Only functions on numbers are tested, so no display is needed.
QTEST_GUILESS_MAIN(TestKeyTranslation)
#include "tst_key_translation.moc"
