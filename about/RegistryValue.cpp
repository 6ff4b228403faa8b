#include "RegistryValue.h"

#include <algorithm>
#include <array>

namespace Registry {
ValueText ReadValueText(RegistryApi& registry, Handle root, const char* keyName, const char* valueName)
{
    // Read access is all this needs; a normal user is refused write access to HKEY_LOCAL_MACHINE.
    Handle key = 0;
    if (registry.OpenKeyEx(root, keyName, 0, KeyRead, &key) != Success)
        return {Lookup::NotRead, std::nullopt};

    std::array<unsigned char, ValueBufferSize> buffer{};
    std::uint32_t size = ValueBufferSize;
    std::uint32_t type = TypeNone;
    const Result result = registry.QueryValueEx(key, valueName, &type, buffer.data(), &size);
    registry.CloseKey(key);

    if (result != Success || size > ValueBufferSize)
        return {Lookup::NotRead, std::nullopt};
    if (size == 0)
        return {Lookup::Failed, std::nullopt};
    switch (type) {
    case TypeText: {
        // One terminating NUL goes; a NUL earlier in the data stays part of the text.
        const std::uint32_t length = buffer[size - 1] == 0 ? size - 1 : size;
        return {Lookup::Read, std::string(reinterpret_cast<const char*>(buffer.data()), length)};
    }
    case TypeNumber: {
        // Little-endian data; fewer than four bytes give the smaller number they hold.
        std::uint32_t number = 0;
        for (std::uint32_t byte = std::min<std::uint32_t>(size, 4); byte > 0; --byte)
            number = (number << 8) | buffer[byte - 1];
        return {Lookup::Read, std::to_string(number)};
    }
    default:
        return {Lookup::Read, std::nullopt};
    }
}
} // namespace Registry
