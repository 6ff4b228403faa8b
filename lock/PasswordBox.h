#pragma once

class QLineEdit;
class QWidget;

namespace Lock {
// A text box that shows every character typed into it as "*", whatever the style's own mask character.
QLineEdit* NewPasswordBox(QWidget* parent);

// Gives the box the focus with its whole text selected, caret moved to the start and the selection then
// extended to the end, so that what the user types next replaces it.
void SelectWholeText(QLineEdit* box);
} // namespace Lock
