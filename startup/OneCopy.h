#pragma once

class SingleInstance;

namespace Startup {
// This copy is the one that runs: later starts bring its bar back or lock its screen from now on.
void ServeLaterStarts(SingleInstance& instance);
// What a later start's request to come forward does: the bar comes back, unless the screen is locked, where
// the lock and its dialogs keep the keyboard.
void BringBarBack();
} // namespace Startup
