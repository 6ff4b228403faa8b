/*
 * Answers registry calls from in-memory maps and logs them for a test to inspect. Opening stores
 * the matched key name under a fresh handle, a query turns that handle back into the name to reach
 * the key's values, and closing forgets it, so a query succeeds only between a successful open and
 * its close.
 */
#include "ScriptedRegistry.h"

#include <algorithm>
#include <cstring>

QStringList ScriptedRegistry::OpenedKeys() const
{
    QStringList names;
    for (const Open& open : opens)
        names << open.key;
    return names;
}

Registry::Result ScriptedRegistry::OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                                             std::uint32_t access, Registry::Handle* key)
{
    const QString name = QString::fromLocal8Bit(subKey);
    opens.push_back({root, name, options, access});
    if (root != Registry::LocalMachine)
        return Registry::InvalidHandle;
    // Compares every entry because the map's own lookup is case-sensitive. From here on
    // found->first, the spelling in `keys`, is used, so `refused` must spell the key the same way.
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (found == keys.end())
        return Registry::FileNotFound;
    if (refused.count(found->first))
        return Registry::AccessDenied;
    *key = next_++;
    open_[*key] = found->first;
    return Registry::Success;
}

Registry::Result ScriptedRegistry::QueryValueEx(Registry::Handle key, const char* valueName,
                                                std::uint32_t* type, unsigned char* data, std::uint32_t* size)
{
    const auto open = open_.find(key);
    if (open == open_.end())
        return Registry::InvalidHandle;
    const QString name = QString::fromLocal8Bit(valueName);
    const std::uint32_t sizeIn = size ? *size : 0;
    const bool allNul = data && std::all_of(data, data + sizeIn, [](unsigned char c) { return c == 0; });
    // Noted before *size is overwritten; a query on an unknown handle is not recorded.
    queries.push_back({name, sizeIn, allNul});
    if (const auto fail = queryFails.find(name); fail != queryFails.end())
        return fail->second;
    const auto& values = keys[open->second];
    const auto found = values.find(name);
    if (found == values.end())
        return Registry::FileNotFound;
    if (type)
        *type = found->second.type;
    // A 10-byte value asked for with a 4-byte buffer reports 10 and copies nothing.
    const auto length = std::uint32_t(found->second.data.size());
    *size = length;
    if (length > sizeIn)
        return Registry::MoreData;
    std::memcpy(data, found->second.data.constData(), length);
    return Registry::Success;
}

Registry::Result ScriptedRegistry::CloseKey(Registry::Handle key)
{
    // Counts refused closes too.
    ++closes;
    if (open_.erase(key) == 1)
        return Registry::Success;
    ++badCloses;
    return Registry::InvalidHandle;
}
