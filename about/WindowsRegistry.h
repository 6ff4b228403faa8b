/*
 * Keeps no state of its own: handles are the system's HKEY values cast to integers, so a key
 * opened here stays open until it is passed to CloseKey.
 */
#pragma once

#include "RegistryApi.h"

// The Windows registry through advapi32.
class WindowsRegistry : public RegistryApi {
public:
    Registry::Result OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                               std::uint32_t access, Registry::Handle* key) override;
    Registry::Result QueryValueEx(Registry::Handle key, const char* valueName, std::uint32_t* type,
                                  unsigned char* data, std::uint32_t* size) override;
    Registry::Result CloseKey(Registry::Handle key) override;
};
