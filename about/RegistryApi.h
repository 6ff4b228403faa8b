#pragma once

#include <cstdint>

// The three registry operations the program needs, in the shape of advapi32's ANSI functions: the same result
// codes, value types and handles. No Qt here, so the Windows implementation builds with plain Windows
// headers.
namespace Registry {
// A key handle as the registry gives it. The predefined roots are 32-bit values, sign-extended as in
// winreg.h.
using Handle = std::uintptr_t;
// advapi32's LONG result: 0 on success, a system error code otherwise.
using Result = std::int32_t;

inline constexpr Handle LocalMachine =
    static_cast<Handle>(static_cast<std::intptr_t>(std::int32_t(0x80000002u)));

inline constexpr Result Success = 0;           // ERROR_SUCCESS
inline constexpr Result FileNotFound = 2;      // ERROR_FILE_NOT_FOUND: no such key or value
inline constexpr Result AccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr Result InvalidHandle = 6;     // ERROR_INVALID_HANDLE
inline constexpr Result InvalidParameter = 87; // ERROR_INVALID_PARAMETER
inline constexpr Result MoreData = 234;        // ERROR_MORE_DATA: the data does not fit the buffer

// Access rights of a key.
inline constexpr std::uint32_t KeyRead = 0x20019;  // KEY_READ
inline constexpr std::uint32_t KeyWrite = 0x20006; // KEY_WRITE

// Value types.
inline constexpr std::uint32_t TypeNone = 0;       // REG_NONE
inline constexpr std::uint32_t TypeText = 1;       // REG_SZ
inline constexpr std::uint32_t TypeExpandText = 2; // REG_EXPAND_SZ
inline constexpr std::uint32_t TypeBinary = 3;     // REG_BINARY
inline constexpr std::uint32_t TypeNumber = 4;     // REG_DWORD, little-endian
} // namespace Registry

class RegistryApi {
public:
    virtual ~RegistryApi() = default;
    // RegOpenKeyExA: opens subKey below root and gives its handle in *key.
    virtual Registry::Result OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                                       std::uint32_t access, Registry::Handle* key) = 0;
    // RegQueryValueExA: *size is the buffer's size in bytes on the way in and the data's size on the way out,
    // also when the data does not fit (MoreData). A null data pointer asks for type and size alone.
    virtual Registry::Result QueryValueEx(Registry::Handle key, const char* valueName, std::uint32_t* type,
                                          unsigned char* data, std::uint32_t* size) = 0;
    // RegCloseKey.
    virtual Registry::Result CloseKey(Registry::Handle key) = 0;
};
