#include "ButtonTable.h"

#include "Module1.h"

namespace ButtonTable {
QString CaptionFor(const QString& typedCaption, const QString& command)
{
    return typedCaption.isEmpty() ? command : typedCaption;
}

bool Append(const QString& command, const QString& caption)
{
    if (Module1::ButtonCount >= Module1::MaxButtons)
        return false;
    Module1::ButtonCommands[Module1::ButtonCount] = command;
    Module1::ButtonCaptions[Module1::ButtonCount] = caption;
    ++Module1::ButtonCount;
    return true;
}

bool RemoveAt(int index)
{
    if (!InUse(index))
        return false;
    const int last = Module1::ButtonCount - 1;
    for (int i = index; i < last; ++i) {
        Module1::ButtonCaptions[i] = Module1::ButtonCaptions[i + 1];
        Module1::ButtonCommands[i] = Module1::ButtonCommands[i + 1];
    }
    Module1::ButtonCaptions[last].clear();
    Module1::ButtonCommands[last].clear();
    --Module1::ButtonCount;
    return true;
}

bool InUse(int index)
{
    return index >= 0 && index < Module1::ButtonCount;
}
} // namespace ButtonTable
