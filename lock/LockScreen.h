#pragma once

// The bar's lock button: shows the lock window, made and cleared to locked if it is not open yet. With no
// password set up there would be no way back, so the user is told instead.
void LockScreen();
