#pragma once

#include <QString>

// The edits the user button windows make to the shared table in Module1. None of them writes the store; the
// windows call SaveButtonTable() where the table is to be kept.
namespace ButtonTable {
// The caption kept for a button: the typed caption, or the command when the caption box was left empty. A
// caption of blanks is a caption.
QString CaptionFor(const QString& typedCaption, const QString& command);

// Appends a button; false, and nothing changed, when the table already holds every button it can.
bool Append(const QString& command, const QString& caption);

// Removes button index; the buttons after it move down one place and the freed last place is emptied. False,
// and nothing changed, when index names no button.
bool RemoveAt(int index);

// Whether index names a button of the table.
bool InUse(int index);
} // namespace ButtonTable
