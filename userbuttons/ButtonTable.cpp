/*
 * Edits three parallel arrays so that a button's caption, command and icon keep the same index,
 * with the used places running from 0 to ButtonCount - 1. Each edit checks its bounds first and
 * returns false without a signal when it refuses. The signals go out only after all columns and
 * the count agree, so a slot that reads the table at once sees the finished edit.
 */
#include "ButtonTable.h"

#include "AppSingleton.h"
#include "Module1.h"

#include <algorithm>

namespace ButtonTable {
namespace {
// The three arrays of the table, which every edit moves alike.
template <typename Edit> void ForEachColumn(Edit edit)
{
    edit(Module1::ButtonCaptions);
    edit(Module1::ButtonCommands);
    edit(Module1::ButtonIcons);
}

void TellChanged()
{
    emit TableEvents().Changed();
}
} // namespace

Events& TableEvents()
{
    return AppSingleton<Events>();
}

QString CaptionFor(const QString& typedCaption, const QString& command)
{
    return typedCaption.isEmpty() ? command : typedCaption;
}

bool Append(const QString& command, const QString& caption, const QString& icon)
{
    if (Module1::ButtonCount >= Module1::MaxButtons)
        return false;
    Module1::ButtonCommands[Module1::ButtonCount] = command;
    Module1::ButtonCaptions[Module1::ButtonCount] = caption;
    Module1::ButtonIcons[Module1::ButtonCount] = icon;
    ++Module1::ButtonCount;
    TellChanged();
    return true;
}

bool Replace(int index, const Entry& entry)
{
    if (!InUse(index))
        return false;
    Module1::ButtonCaptions[size_t(index)] = entry.caption;
    Module1::ButtonCommands[size_t(index)] = entry.command;
    Module1::ButtonIcons[size_t(index)] = entry.icon;
    TellChanged();
    return true;
}

bool RemoveAt(int index)
{
    if (!InUse(index))
        return false;
    const int last = Module1::ButtonCount - 1;
    ForEachColumn([&](auto& column) {
        // With 5 buttons and index 1, places 2 to 4 move to 1 to 3 and place 4 is cleared. For the
        // last button the range is empty and only the clearing remains.
        std::move(column.begin() + index + 1, column.begin() + last + 1, column.begin() + index);
        column[last].clear();
    });
    --Module1::ButtonCount;
    TellChanged();
    return true;
}

bool Move(int from, int to)
{
    if (!InUse(from) || !InUse(to) || from == to)
        return false;
    // Rotating A B C D from 1 to 3 gives A C D B, and from 3 to 1 gives A D B C.
    ForEachColumn([&](auto& column) {
        if (from < to)
            std::rotate(column.begin() + from, column.begin() + from + 1, column.begin() + to + 1);
        else
            std::rotate(column.begin() + to, column.begin() + from, column.begin() + from + 1);
    });
    emit TableEvents().Moved(from, to);
    TellChanged();
    return true;
}

int PlaceAfterMove(int index, int from, int to)
{
    // Must mirror the rotation in Move(): from 1 to 3, index 1 becomes 3, 2 becomes 1, 3 becomes
    // 2, and 0 and 4 stay.
    if (index == from)
        return to;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (to < from && index >= to && index < from)
        return index + 1;
    return index;
}

bool InUse(int index)
{
    return index >= 0 && index < Module1::ButtonCount;
}

Entry At(int index)
{
    if (!InUse(index))
        return {};
    return {Module1::ButtonCaptions[size_t(index)], Module1::ButtonCommands[size_t(index)],
            Module1::ButtonIcons[size_t(index)]};
}
} // namespace ButtonTable
