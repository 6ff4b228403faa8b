/*
 * Passes each registry call on to advapi32's ANSI function, converting only handles and integer
 * types; result codes go back unchanged. The compile-time checks make this possible, since they
 * stop the build if a constant or a size in RegistryApi.h differs from the Windows headers.
 */
#include "WindowsRegistry.h"

#include <windows.h>

// Our constants stand in for winreg.h's on other platforms; they must be the same numbers.
static_assert(Registry::Success == ERROR_SUCCESS);
static_assert(Registry::FileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(Registry::AccessDenied == ERROR_ACCESS_DENIED);
static_assert(Registry::InvalidHandle == ERROR_INVALID_HANDLE);
static_assert(Registry::InvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(Registry::MoreData == ERROR_MORE_DATA);
static_assert(Registry::KeyRead == KEY_READ);
static_assert(Registry::KeyWrite == KEY_WRITE);
static_assert(Registry::TypeNone == REG_NONE && Registry::TypeText == REG_SZ &&
              Registry::TypeExpandText == REG_EXPAND_SZ && Registry::TypeBinary == REG_BINARY &&
              Registry::TypeNumber == REG_DWORD);
static_assert(Registry::LocalMachine ==
              static_cast<Registry::Handle>(static_cast<ULONG_PTR>(LONG(0x80000002))));
// Handles are cast to HKEY and back, so a difference in width could lose bits.
static_assert(sizeof(Registry::Handle) == sizeof(HKEY));
static_assert(sizeof(DWORD) == sizeof(std::uint32_t) && sizeof(LONG) == sizeof(Registry::Result));

Registry::Result WindowsRegistry::OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                                            std::uint32_t access, Registry::Handle* key)
{
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExA(reinterpret_cast<HKEY>(root), subKey, options, access, &opened);
    // On failure the caller's handle keeps the value it had.
    if (result == ERROR_SUCCESS)
        *key = reinterpret_cast<Registry::Handle>(opened);
    return result;
}

Registry::Result WindowsRegistry::QueryValueEx(Registry::Handle key, const char* valueName,
                                               std::uint32_t* type, unsigned char* data, std::uint32_t* size)
{
    DWORD valueType = REG_NONE;
    // DWORD is a different type from std::uint32_t even at the same size, so the values go through
    // locals, which also lets the caller leave out type or size.
    DWORD dataSize = size ? *size : 0;
    const LONG result = RegQueryValueExA(reinterpret_cast<HKEY>(key), valueName, nullptr, &valueType, data,
                                         size ? &dataSize : nullptr);
    if (type)
        *type = valueType;
    // Copied back whatever the result, because with MoreData it tells the size needed.
    if (size)
        *size = dataSize;
    return result;
}

Registry::Result WindowsRegistry::CloseKey(Registry::Handle key)
{
    return RegCloseKey(reinterpret_cast<HKEY>(key));
}
