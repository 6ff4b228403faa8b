#pragma once

namespace Lock {
// How long the lock waits for another program to let go of the keyboard or the mouse before it gives up.
inline int GrabPatienceMs = 2000;
} // namespace Lock

// The bar's lock button: shows the lock window, made and cleared to locked if it is not open yet. With no
// password set up there would be no way back, and where another program keeps the keyboard or the mouse the
// lock would not hold, so the user is told instead.
void LockScreen();
