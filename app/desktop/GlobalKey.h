#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// A key as the settings write it ("Meta+L", "Ctrl+Alt+Delete", "Pause"), without any window system.
namespace KeyText {
enum Modifier : quint8 { Shift = 1u << 0, Control = 1u << 1, Alt = 1u << 2, Super = 1u << 3 };

struct Chord {
    quint32 keysym = 0; // X keysym of the key itself; letters as their lower-case keysym
    quint8 modifiers = 0;
    bool operator==(const Chord&) const = default;
};

// Nothing when the text names no key this program can grab, or a key that types text (a letter, a digit,
// Space, Return...) without Ctrl, Alt or Meta, which would take it from every program.
std::optional<Chord> Parse(const QString& text);
} // namespace KeyText

// The X modifier masks a chord is grabbed with, as the server's modifier map assigns them.
namespace KeyMasks {
inline constexpr quint16 ShiftMask = 1u << 0;
inline constexpr quint16 CapsLockMask = 1u << 1;
inline constexpr quint16 ControlMask = 1u << 2;
inline constexpr int ModifierCount = 8;

struct Masks {
    // Where servers usually put them: Alt on Mod1, NumLock on Mod2, Super on Mod4.
    quint16 alt = 1u << 3;
    quint16 numLock = 1u << 4;
    quint16 super = 1u << 6;
};

// From the modifier map: for each of the eight modifiers, the keysyms its keys produce. A modifier that no
// key gives keeps its usual place.
Masks FromModifierMap(const std::array<QList<quint32>, ModifierCount>& keysymsPerModifier);
quint16 MaskOf(quint8 modifiers, const Masks& masks);
// Every mask to grab so that the chord works whatever NumLock and CapsLock are, the plain one first.
QList<quint16> GrabMasks(quint16 mask, const Masks& masks);
} // namespace KeyMasks

// A key grabbed on the root window of every X screen, so it works whichever program has the focus.
class GlobalKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Outcome {
        Held,
        // Another program grabbed the same key first.
        Taken,
        // No such key on this keyboard.
        NoKey,
        // Not an X11 display (Wayland, offscreen).
        NoDisplay,
    };

    explicit GlobalKey(QObject* parent = nullptr);
    ~GlobalKey() override;

    Outcome Grab(const KeyText::Chord& chord);
    void Release();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Pressed();

private:
    struct Grabbed {
        quint32 root;
        quint8 keycode;
        quint16 mask;
    };
    QList<Grabbed> grabbed_;
    quint16 wanted_ = 0;
    quint16 ignored_ = 0; // NumLock and CapsLock
};
