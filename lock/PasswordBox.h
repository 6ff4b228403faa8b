#pragma once

#include <QString>

#include <functional>

class QLabel;
class QObject;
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

// Runs a password's hashing off the window's thread (start(done) starts it). Meanwhile the dialog says so in
// `notice` and takes no input, but stays the window with the keyboard; then `done` runs with the answer,
// unless the dialog was closed meanwhile.
void WhileHashing(QWidget* dialog, QLabel* notice, const QString& saying,
                  const std::function<void(QObject* context, std::function<void(bool)> done)>& start,
                  std::function<void(bool)> done);
} // namespace Lock
