#pragma once

#include "RegistryApi.h"

#include <optional>
#include <string>

// Reading one registry value as text, the way the About window's lookups need it. No Qt here, so the same
// code runs against the real Windows registry in a Windows build of its own.
namespace Registry {
// What one lookup came to. Failed is an error that ends the caller's search: the value was there but held no
// data at all.
enum class Lookup { Read, NotRead, Failed };

// The value's data is read into a buffer of this many bytes; longer data counts as missing.
inline constexpr std::uint32_t ValueBufferSize = 1024;

struct ValueText {
    Lookup lookup = Lookup::NotRead;
    // For a text value its bytes without one terminating NUL; for a 32-bit number its unsigned decimal
    // digits. Empty for a value of any other type, and when nothing was read.
    std::optional<std::string> text;
};

// Opens keyName below root for reading, reads valueName and closes the key again, whatever the outcome.
ValueText ReadValueText(RegistryApi& registry, Handle root, const char* keyName, const char* valueName);
} // namespace Registry
