#pragma once

#include <cstdint>

// The Qt key for an xkb keysym, as Qt's own platform plugins give it: named keys by name, a key that types a
// character by that character in upper case (Qt::Key_A for "a" and "A"). Qt::Key_unknown where Qt has none.
int QtKeyForKeysym(std::uint32_t keysym);
// Shift, Control, Alt, the logo key and the locks: they change other keys and repeat never.
bool IsModifierKeysym(std::uint32_t keysym);
