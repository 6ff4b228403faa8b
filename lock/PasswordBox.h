#pragma once

class QLineEdit;
class QWidget;

namespace Lock {
// A text box that shows every character typed into it as "*", whatever the style's own mask character.
QLineEdit* NewPasswordBox(QWidget* parent);

// Starts the wait before the next try and tells the user a typed password was refused, then gives the box the
// focus with its whole text selected (caret moved to the start, the selection then extended to the end), so
// that what the user types next replaces it. The box is taken by reference and read once the message has
// closed: its dialog may be unloaded meanwhile.
void TellPasswordRefused(QLineEdit* const& box);
} // namespace Lock
