/*
 * Turns a key written as text into a chord and grabs it from the X server. Parse() yields a keysym
 * and abstract modifier bits; Grab() translates them through the server's keyboard and modifier
 * maps into keycodes and masks, then requests a grab for each combination of root window, keycode
 * and lock state. The grabs are kept only if none was refused. While they are held, the object
 * filters native events, compares key presses with grabbed_ and wanted_, and emits Pressed().
 * Grab() begins with Release(), so one object holds one chord at a time.
 */
#include "GlobalKey.h"

#include "X11Connection.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QStringList>

#include <X11/keysym.h>

#include <map>
#include <utility>

namespace KeyText {
namespace {
constexpr int HighestFunctionKey = 35;

struct Named {
    quint32 keysym;
    // Whether it may lock without Ctrl, Alt or Meta: it types no text.
    bool alone;
};

const std::map<QString, Named>& NamedKeys()
{
    // Keys are lower case because Parse() lowers each word before the lookup.
    static const std::map<QString, Named> keys{
        {QStringLiteral("space"), {XK_space, false}},
        {QStringLiteral("return"), {XK_Return, false}},
        {QStringLiteral("enter"), {XK_Return, false}},
        {QStringLiteral("tab"), {XK_Tab, false}},
        {QStringLiteral("backspace"), {XK_BackSpace, false}},
        {QStringLiteral("escape"), {XK_Escape, false}},
        {QStringLiteral("esc"), {XK_Escape, false}},
        {QStringLiteral("delete"), {XK_Delete, false}},
        {QStringLiteral("del"), {XK_Delete, false}},
        {QStringLiteral("insert"), {XK_Insert, false}},
        {QStringLiteral("ins"), {XK_Insert, false}},
        {QStringLiteral("home"), {XK_Home, false}},
        {QStringLiteral("end"), {XK_End, false}},
        {QStringLiteral("pgup"), {XK_Prior, false}},
        {QStringLiteral("pageup"), {XK_Prior, false}},
        {QStringLiteral("pgdown"), {XK_Next, false}},
        {QStringLiteral("pagedown"), {XK_Next, false}},
        {QStringLiteral("left"), {XK_Left, false}},
        {QStringLiteral("right"), {XK_Right, false}},
        {QStringLiteral("up"), {XK_Up, false}},
        {QStringLiteral("down"), {XK_Down, false}},
        {QStringLiteral("pause"), {XK_Pause, true}},
        {QStringLiteral("print"), {XK_Print, true}},
        {QStringLiteral("scrolllock"), {XK_Scroll_Lock, true}},
    };
    return keys;
}

std::optional<quint8> ModifierNamed(const QString& word)
{
    if (word == QLatin1String("meta") || word == QLatin1String("super") || word == QLatin1String("win"))
        return Super;
    if (word == QLatin1String("ctrl") || word == QLatin1String("control"))
        return Control;
    if (word == QLatin1String("alt"))
        return Alt;
    if (word == QLatin1String("shift"))
        return Shift;
    return std::nullopt;
}

// The key's keysym and whether it may lock on its own.
std::optional<Named> KeyNamed(const QString& word)
{
    // Letter and digit keysyms run in sequence, so "l" becomes XK_a + 11, which is XK_l. A lone
    // "f" is taken here as a letter and never reaches the function-key test.
    if (word.size() == 1) {
        const QChar c = word.front();
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return Named{quint32(XK_a + (c.unicode() - 'a')), false};
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return Named{quint32(XK_0 + (c.unicode() - '0')), false};
        return std::nullopt;
    }
    // "f5" gives XK_F1 + 4. "f0", "f05" and "f36" fail the test and then find no entry in the
    // table either.
    if (word.startsWith(QLatin1Char('f'))) {
        bool number = false;
        const int n = word.mid(1).toInt(&number);
        if (number && n >= 1 && n <= HighestFunctionKey && !word.mid(1).startsWith(QLatin1Char('0')))
            return Named{quint32(XK_F1 + n - 1), true};
    }
    const auto it = NamedKeys().find(word);
    if (it == NamedKeys().end())
        return std::nullopt;
    return it->second;
}
} // namespace

std::optional<Chord> Parse(const QString& text)
{
    // Splitting gives at least one word, so back() below is valid even for empty text. "Meta+"
    // leaves an empty last word, which names no key and is refused.
    const QStringList words = text.split(QLatin1Char('+'));
    Chord chord;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        const auto modifier = ModifierNamed(words[i].trimmed().toLower());
        if (!modifier)
            return std::nullopt;
        chord.modifiers |= *modifier;
    }
    const auto key = KeyNamed(words.back().trimmed().toLower());
    if (!key)
        return std::nullopt;
    // Shift doesn't count here, since a shifted letter still types text: "Shift+L" is refused,
    // while "Shift+F5" passes because function keys may stand alone.
    if (!key->alone && !(chord.modifiers & (Control | Alt | Super)))
        return std::nullopt;
    chord.keysym = key->keysym;
    return chord;
}
} // namespace KeyText

namespace KeyMasks {
Masks FromModifierMap(const std::array<QList<quint32>, ModifierCount>& keysymsPerModifier)
{
    // The defaults in masks are replaced, not added to: found starts at zero so that a usual place
    // the server doesn't use isn't mixed into the result.
    Masks masks;
    Masks found{0, 0, 0};
    for (int modifier = 0; modifier < ModifierCount; ++modifier) {
        // The index in the modifier map is also the bit number in the mask: index 6 gives 64, the
        // usual Super.
        const quint16 bit = quint16(1u << modifier);
        for (const quint32 keysym : keysymsPerModifier[modifier]) {
            if (keysym == XK_Super_L || keysym == XK_Super_R)
                found.super |= bit;
            else if (keysym == XK_Alt_L || keysym == XK_Alt_R)
                found.alt |= bit;
            else if (keysym == XK_Num_Lock)
                found.numLock |= bit;
        }
    }
    if (found.super)
        masks.super = found.super;
    if (found.alt)
        masks.alt = found.alt;
    if (found.numLock)
        masks.numLock = found.numLock;
    return masks;
}

quint16 MaskOf(quint8 modifiers, const Masks& masks)
{
    // With the usual masks, Ctrl+Alt becomes 4 | 8 = 12 and Meta alone becomes 64.
    quint16 mask = 0;
    if (modifiers & KeyText::Shift)
        mask |= ShiftMask;
    if (modifiers & KeyText::Control)
        mask |= ControlMask;
    if (modifiers & KeyText::Alt)
        mask |= masks.alt;
    if (modifiers & KeyText::Super)
        mask |= masks.super;
    return mask;
}

QList<quint16> GrabMasks(quint16 mask, const Masks& masks)
{
    // X matches a grab's modifiers exactly, so each lock state needs a mask of its own. For Meta
    // with NumLock at 16 these are 64, 80, 66 and 82.
    return {mask, quint16(mask | masks.numLock), quint16(mask | CapsLockMask),
            quint16(mask | masks.numLock | CapsLockMask)};
}
} // namespace KeyMasks

#ifdef ORVANE_HAS_XCB
namespace {
using X11::XcbReply;

// The server's keyboard mapping: the keysyms of every keycode.
class Keymap {
public:
    explicit Keymap(xcb_connection_t* connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        first_ = setup->min_keycode;
        // X keycodes lie between 8 and 255, so the count is at most 248 and fits the quint8 of the
        // request.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        reply_.reset(xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first_, quint8(count)), nullptr));
        // Without a reply the sizes stay zero, and both lookups below return empty lists.
        if (reply_) {
            perKeycode_ = reply_->keysyms_per_keycode;
            syms_ = xcb_get_keyboard_mapping_keysyms(reply_.get());
            length_ = xcb_get_keyboard_mapping_keysyms_length(reply_.get());
        }
    }

    QList<quint32> KeysymsOf(xcb_keycode_t keycode) const
    {
        QList<quint32> keysyms;
        // The mapping is one flat table with perKeycode_ entries for each keycode. With first_ 8
        // and 7 entries each, keycode 38 starts at 30 * 7 = 210.
        const int offset = (keycode - first_) * perKeycode_;
        for (int i = 0; i < perKeycode_ && offset + i < length_; ++i)
            if (syms_[offset + i] != XCB_NO_SYMBOL)
                keysyms.append(syms_[offset + i]);
        return keysyms;
    }

    // Every keycode whose unshifted keysym is the one asked for.
    QList<xcb_keycode_t> KeycodesOf(quint32 keysym) const
    {
        QList<xcb_keycode_t> keycodes;
        // Steps from row to row, looking only at the first column; offset 210 with 7 entries leads
        // back to keycode 8 + 30 = 38. The test of perKeycode_ comes first because a step of zero
        // would never end.
        for (int offset = 0; perKeycode_ > 0 && offset < length_; offset += perKeycode_)
            if (syms_[offset] == keysym)
                keycodes.append(xcb_keycode_t(first_ + offset / perKeycode_));
        return keycodes;
    }

private:
    XcbReply<xcb_get_keyboard_mapping_reply_t> reply_;
    // Points into reply_, so it is valid only as long as that reply is held.
    const xcb_keysym_t* syms_ = nullptr;
    int length_ = 0;
    int perKeycode_ = 0;
    xcb_keycode_t first_ = 0;
};

KeyMasks::Masks ServerMasks(xcb_connection_t* connection, const Keymap& keymap)
{
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    // The default masks stand in when the server doesn't answer.
    if (!reply)
        return {};
    std::array<QList<quint32>, KeyMasks::ModifierCount> keysyms;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    // The reply lists perModifier keycodes for each modifier in turn, with zero for an unused
    // slot. With 4 per modifier, those of modifier 6 start at index 24.
    for (int modifier = 0; modifier < KeyMasks::ModifierCount; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (const xcb_keycode_t keycode = keycodes[modifier * perModifier + i])
                keysyms[modifier] += keymap.KeysymsOf(keycode);
    return KeyMasks::FromModifierMap(keysyms);
}
} // namespace
#endif

GlobalKey::GlobalKey(QObject* parent) : QObject(parent) {}

GlobalKey::~GlobalKey()
{
    Release();
}

GlobalKey::Outcome GlobalKey::Grab([[maybe_unused]] const KeyText::Chord& chord)
{
    // Must come before wanted_ and ignored_ change, and it means that a failed call leaves no
    // earlier key held either.
    Release();
#ifdef ORVANE_HAS_XCB
    xcb_connection_t* connection = X11Desktop::Connection();
    if (!connection)
        return Outcome::NoDisplay;
    const Keymap keymap(connection);
    const QList<xcb_keycode_t> keycodes = keymap.KeycodesOf(chord.keysym);
    if (keycodes.isEmpty())
        return Outcome::NoKey;
    const KeyMasks::Masks masks = ServerMasks(connection, keymap);
    wanted_ = KeyMasks::MaskOf(chord.modifiers, masks);
    // Kept for nativeEventFilter(), which must remove the same lock bits that were added to the
    // grabs.
    ignored_ = quint16(masks.numLock | KeyMasks::CapsLockMask);

    struct Request {
        Grabbed grab;
        xcb_void_cookie_t cookie;
    };
    // All requests go out before the first answer is awaited, which spares a round trip to the
    // server for each grab.
    QList<Request> requests;
    for (const xcb_window_t root : X11Desktop::Roots(connection))
        for (const xcb_keycode_t keycode : keycodes)
            for (const quint16 mask : KeyMasks::GrabMasks(wanted_, masks))
                requests.append({{root, keycode, mask},
                                 xcb_grab_key_checked(connection, 1, root, mask, keycode, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC)});
    bool taken = false;
    // Goes on after a refusal, so that every cookie is checked and every successful grab is listed
    // for Release() to undo.
    for (const Request& request : requests) {
        if (const XcbReply<xcb_generic_error_t> error{xcb_request_check(connection, request.cookie)})
            taken = true;
        else
            grabbed_.append(request.grab);
    }
    if (taken) {
        // Half a key would work with some lock lights and not with others.
        Release();
        return Outcome::Taken;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    return Outcome::Held;
#else
    return Outcome::NoDisplay;
#endif
}

void GlobalKey::Release()
{
#ifdef ORVANE_HAS_XCB
    // The application object may already be gone when this runs from the destructor. The filter is
    // removed before the early return below, whether or not any grab is held.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (grabbed_.isEmpty())
        return;
    if (xcb_connection_t* connection = X11Desktop::Connection()) {
        for (const Grabbed& grab : grabbed_)
            xcb_ungrab_key(connection, grab.keycode, grab.root, grab.mask);
        // Ungrabbing has no reply to wait for, so without the flush the requests could sit in the
        // output buffer and the key stay taken.
        xcb_flush(connection);
    }
    grabbed_.clear();
#endif
}

bool GlobalKey::nativeEventFilter([[maybe_unused]] const QByteArray& eventType,
                                  [[maybe_unused]] void* message, qintptr*)
{
#ifdef ORVANE_HAS_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr quint8 sentBySendEvent = 0x80;
    if ((event->response_type & ~sentBySendEvent) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    constexpr quint16 modifierBits = 0xff;
    // The low eight bits are modifiers, the higher ones mouse buttons. Meta+L pressed with NumLock
    // on arrives as 80; removing the ignored 18 leaves 64, which equals wanted_.
    const quint16 state = press->state & modifierBits & ~ignored_;
    for (const Grabbed& grab : std::as_const(grabbed_)) {
        if (press->event == grab.root && press->detail == grab.keycode && state == wanted_) {
            // Return right after the signal: a slot that calls Release() empties grabbed_ while
            // this loop is reading it. True also keeps Qt from handling the press further.
            emit Pressed();
            return true;
        }
    }
#endif
    return false;
}
