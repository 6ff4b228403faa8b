#pragma once

#include "AppSingleton.h"

#include <QObject>
#include <QString>

// The edits the user button windows make to the shared table in Module1, which owns it. Every change goes
// through these, and each one that changed the table tells TableEvents(), so a window showing the table
// follows it without the editing window knowing of it. None of them writes the store; the windows call
// SaveButtonTable() where the table is to be kept.
namespace ButtonTable {
// One button as the table holds it.
struct Entry {
    QString caption;
    QString command;
    QString icon;
    bool operator==(const Entry&) const = default;
};

// What the operations below tell, after the table has changed.
class Events : public QObject {
    Q_OBJECT
signals:
    // Any change: a button added, removed, replaced or moved.
    void Changed();
    // Button `from` moved to place `to` (sent before Changed()), for a window that holds a place in the
    // table.
    void Moved(int from, int to);

private:
    friend Events& AppSingleton<Events>();
    Events() = default;
};

// The one Events object of the run.
Events& TableEvents();

// The caption kept for a button: the typed caption, or the command when the caption box was left empty. A
// caption of blanks is a caption.
QString CaptionFor(const QString& typedCaption, const QString& command);

// Appends a button; false, and nothing changed, when the table already holds every button it can.
bool Append(const QString& command, const QString& caption, const QString& icon = QString());

// Puts `entry` in place of button index; false, and nothing changed, when index names no button.
bool Replace(int index, const Entry& entry);

// Removes button index; the buttons after it move down one place and the freed last place is emptied. False,
// and nothing changed, when index names no button.
bool RemoveAt(int index);

// Moves button `from` to place `to`; the buttons between shift by one place towards `from`. False, and
// nothing changed, when either names no button or both name the same.
bool Move(int from, int to);

// Where the button at `index` is after Move(from, to).
int PlaceAfterMove(int index, int from, int to);

// Whether index names a button of the table.
bool InUse(int index);

// Button index as the table holds it now; an empty entry when index names no button.
Entry At(int index);
} // namespace ButtonTable
