/*
 * Turns xkb keysyms into Qt key codes and tells which keysyms are modifiers. A lookup tries the
 * table first, then the run of function keys, then the character that the keysym types. Neither
 * function keeps state, so calls may come in whatever order.
 */
#include "KeyTranslation.h"

#include <QChar>
#include <Qt>

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace {
// The table must come before the character lookup: Return, Tab, Escape and BackSpace have control
// characters in xkb, so Return would otherwise come out as key 13.
constexpr std::array<std::pair<std::uint32_t, int>, 37> NamedKeys = {{
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_KP_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_KP_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_KP_Left, Qt::Key_Left},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_KP_Right, Qt::Key_Right},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_Page_Up, Qt::Key_PageUp},
    {XKB_KEY_Page_Down, Qt::Key_PageDown},
    {XKB_KEY_Menu, Qt::Key_Menu},
    {XKB_KEY_space, Qt::Key_Space},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Super_L, Qt::Key_Meta},
    {XKB_KEY_Super_R, Qt::Key_Meta},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
}};
constexpr int FunctionKeys = 35;
} // namespace

int QtKeyForKeysym(std::uint32_t keysym)
{
    for (const auto& [named, key] : NamedKeys) {
        if (named == keysym)
            return key;
    }
    // Both sides number the function keys in one run, so F5 is F1 + 4 in each.
    if (keysym >= XKB_KEY_F1 && keysym < XKB_KEY_F1 + FunctionKeys)
        return Qt::Key_F1 + int(keysym - XKB_KEY_F1);
    const std::uint32_t character = xkb_keysym_to_utf32(keysym);
    // 0 means that the keysym types no character; above 0xffff it would not fit the one char16_t
    // below. For "a", 0x61 becomes 0x41, which is Qt::Key_A.
    if (character == 0 || character > 0xffff)
        return Qt::Key_unknown;
    return QChar(char16_t(character)).toUpper().unicode();
}

bool IsModifierKeysym(std::uint32_t keysym)
{
    // LockMirror asks this before it starts a key repeat.
    switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
    case XKB_KEY_Caps_Lock:
    case XKB_KEY_Num_Lock:
    case XKB_KEY_Scroll_Lock:
        return true;
    default:
        return false;
    }
}
