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
// Empties the box, leaving what was typed neither in its undo history nor in freed memory.
void EmptyPasswordBox(QLineEdit* box);

// Starts the wait before the next try and tells the user a typed password was refused, then gives the box the
// focus with its whole text selected (caret moved to the start, the selection then extended to the end), so
// that what the user types next replaces it. The box is taken by reference and read once the message has
// closed: its dialog may be unloaded meanwhile.
void TellPasswordRefused(QLineEdit* const& box);

// What a password's hashing gives: whether it matched (or was set), and why it could not be done at all.
using Hashed = std::function<void(bool ok, const QString& problem)>;

// Runs a password's hashing off the window's thread (start(context, done) starts it). Meanwhile the dialog
// says so in `notice` and takes no input, but stays the window with the keyboard; then `done` runs with the
// answer, unless the dialog was closed meanwhile. What it shows the user are the lock's own messages.
void WhileHashing(QWidget* dialog, QLabel* notice, const QString& saying,
                  const std::function<void(QObject* context, Hashed done)>& start, Hashed done);

// The check both dialogs make of the current password: `matched` runs when it is the lock password; a refusal
// or a check that could not be made is told.
void CheckTyped(QWidget* dialog, QLabel* notice, QLineEdit* const& box, std::function<void()> matched);
} // namespace Lock
