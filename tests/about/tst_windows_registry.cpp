// The registry lookup against the real Windows registry: a Windows program of its own, without Qt, built with
// MinGW-w64 and run under Wine by tst_windows_registry.sh. It writes each value with the Windows API, reads
// it back through the program's lookup and checks the text, the outcome and that every key opened is closed.
#include "RegistryValue.h"
#include "WindowsRegistry.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
// Parent key of the test's own values. main deletes it with everything below it after the last
// case, so a case that keeps its key under it leaves nothing in the registry.
const char* const TestKey = "SOFTWARE\\Orvane Test";

// The Windows registry, recording how keys are opened and that each is closed once with success.
class RecordingRegistry : public RegistryApi {
public:
    // The methods cannot fail a case themselves, so they note what went wrong here and main adds
    // it to the case's own problems.
    std::vector<std::string> problems;
    // Counts successful opens only, so a case whose key is missing expects 0 although the lookup
    // did try to open it.
    int opens = 0;

    // Wrong options or access are noted but the call still goes through, so the case also shows
    // what the lookup made of the answer.
    Registry::Result OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                               std::uint32_t access, Registry::Handle* key) override
    {
        if (options != 0 || access != KEY_READ)
            problems.push_back("a key was opened with options or access other than 0 and KEY_READ");
        const Registry::Result result = real_.OpenKeyEx(root, subKey, options, access, key);
        // A failed open gives no handle to close, so it must not enter open_, or AllClosed would
        // report a leak that is none.
        if (result == Registry::Success) {
            ++opens;
            open_.insert(*key);
        }
        return result;
    }
    // Passed on without a record: what the query gives shows in the lookup's outcome and text,
    // which main compares.
    Registry::Result QueryValueEx(Registry::Handle key, const char* valueName, std::uint32_t* type,
                                  unsigned char* data, std::uint32_t* size) override
    {
        return real_.QueryValueEx(key, valueName, type, data, size);
    }
    Registry::Result CloseKey(Registry::Handle key) override
    {
        // erase gives 0 both for a handle that was never opened here and for one closed before, so
        // a second close of the same handle is reported too.
        if (open_.erase(key) == 0)
            problems.push_back("a key was closed that was not open");
        const Registry::Result result = real_.CloseKey(key);
        if (result != Registry::Success)
            problems.push_back("RegCloseKey failed with " + std::to_string(result));
        return result;
    }
    bool AllClosed() const { return open_.empty(); }

private:
    WindowsRegistry real_;
    // Handles opened and not yet closed. Windows may give a closed handle's value out again, which
    // works here because CloseKey takes the value out first.
    std::set<Registry::Handle> open_;
};

// One row of the test: what Write puts into the registry under the value name "Name", and what the
// lookup must make of it when it reads through readKey.
struct Case {
    const char* name;
    const char* key;                 // below HKEY_LOCAL_MACHINE; null: the key is never created
    std::optional<DWORD> type;       // no value: the value is not written
    std::string data;                // the exact bytes written
    const char* readKey;             // the key path the lookup is given
    Registry::Lookup lookup;         // expected
    std::optional<std::string> text; // expected
    bool opened;                     // whether the lookup opens the key
};

// Builds the text from a range with a known end, so zero bytes are kept: {0x1f, 0, 0, 0} gives
// four bytes, not one.
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Adds the terminator as a counted byte: "abc" becomes four bytes, the last of them NUL, which is
// then written as part of the data.
std::string WithNul(const char* text)
{
    return std::string(text) + '\0';
}

// Shows missing text as (none) and empty text as two quotes, so the two can be told apart. A NUL
// becomes \0. Long text is cut: 1023 times x is shown as the opening quote, 36 x and "...(1023
// bytes)", where the number counts the real bytes and not the escaped ones.
std::string Printable(const std::optional<std::string>& text)
{
    if (!text)
        return "(none)";
    std::string shown = "\"";
    for (char c : *text)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown.size() > 40 ? shown.substr(0, 37) + "...(" + std::to_string(text->size()) + " bytes)"
                             : shown + "\"";
}

const char* LookupName(Registry::Lookup lookup)
{
    switch (lookup) {
    case Registry::Lookup::Read:
        return "Read";
    case Registry::Lookup::NotRead:
        return "NotRead";
    case Registry::Lookup::Failed:
        return "Failed";
    }
    // Reached only by a value outside the three enumerators. Without a default label the compiler
    // can still warn when an enumerator is added and not handled here.
    return "?";
}

// Creates the case's key, or opens it if it exists, and writes the value. A null key is a success
// with nothing done, since the case wants the key to be missing.
bool Write(const Case& c)
{
    if (!c.key)
        return true;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // Given text without its NUL, the registry counts a NUL that follows the data as its terminator; a byte
    // that is not NUL behind the data keeps a text value stored without one.
    const std::string guarded = c.data + '!';
    // Starts as success so that a case without a type, which wants the key but no value in it,
    // counts as written.
    LONG result = ERROR_SUCCESS;
    // The length is that of c.data, so the guard byte is readable behind the data but not stored:
    // "abc" passes 3 with '!' as the fourth byte.
    if (c.type)
        result = RegSetValueExA(key, "Name", 0, *c.type, reinterpret_cast<const BYTE*>(guarded.data()),
                                DWORD(c.data.size()));
    // Closed before the result is looked at, so a failed write does not leave the key open.
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::vector<Case> Cases()
{
    using L = Registry::Lookup;
    // One byte short of the 1024 that the lookup still reads: with one byte more a row sits on the
    // limit, and with "yz" it has 1025 bytes and must give NotRead.
    const std::string x1023(1023, 'x');
    const char* const k = "SOFTWARE\\Orvane Test\\Values";
    const DWORD text = REG_SZ;
    // Data with a NUL inside is given with its length, as a plain literal would end at the first
    // NUL. Numbers are stored least significant byte first, so 78 56 34 12 is 0x12345678, or
    // 305419896, and four ff bytes give 4294967295 where a signed reading would give -1. Types
    // without text expect Read and no text, which differs from NotRead.
    return {
        {"TextWithNul", "SOFTWARE\\Orvane Test\\TextWithNul", text, std::string("abc\0", 4),
         "SOFTWARE\\Orvane Test\\TextWithNul", L::Read, "abc", true},
        {"TextWithoutNul", "SOFTWARE\\Orvane Test\\TextWithoutNul", text, "abc",
         "SOFTWARE\\Orvane Test\\TextWithoutNul", L::Read, "abc", true},
        {"EarlierNulStays", "SOFTWARE\\Orvane Test\\EarlierNul", text, std::string("ab\0cd\0", 6),
         "SOFTWARE\\Orvane Test\\EarlierNul", L::Read, std::string("ab\0cd", 5), true},
        {"OnlyOneTrailingNulGoes", "SOFTWARE\\Orvane Test\\TwoNuls", text, std::string("abc\0\0", 5),
         "SOFTWARE\\Orvane Test\\TwoNuls", L::Read, std::string("abc\0", 4), true},
        {"OnlyNul", "SOFTWARE\\Orvane Test\\OnlyNul", text, std::string(1, '\0'),
         "SOFTWARE\\Orvane Test\\OnlyNul", L::Read, "", true},
        {"Exactly1024WithNul", "SOFTWARE\\Orvane Test\\Full", text, x1023 + '\0',
         "SOFTWARE\\Orvane Test\\Full", L::Read, x1023, true},
        {"Exactly1024WithoutNul", "SOFTWARE\\Orvane Test\\FullNoNul", text, x1023 + 'y',
         "SOFTWARE\\Orvane Test\\FullNoNul", L::Read, x1023 + 'y', true},
        {"Over1024CountsAsMissing", "SOFTWARE\\Orvane Test\\Over", text, x1023 + "yz",
         "SOFTWARE\\Orvane Test\\Over", L::NotRead, std::nullopt, true},
        {"EmptyDataIsAnError", "SOFTWARE\\Orvane Test\\Empty", text, "", "SOFTWARE\\Orvane Test\\Empty",
         L::Failed, std::nullopt, true},
        {"NumberAsUnsignedDecimal", "SOFTWARE\\Orvane Test\\Number", REG_DWORD, Bytes({0x1f, 0, 0, 0}),
         "SOFTWARE\\Orvane Test\\Number", L::Read, "31", true},
        {"NumberMostSignificantLast", "SOFTWARE\\Orvane Test\\Number2", REG_DWORD,
         Bytes({0x78, 0x56, 0x34, 0x12}), "SOFTWARE\\Orvane Test\\Number2", L::Read, "305419896", true},
        {"NumberAllBits", "SOFTWARE\\Orvane Test\\Number3", REG_DWORD, Bytes({0xff, 0xff, 0xff, 0xff}),
         "SOFTWARE\\Orvane Test\\Number3", L::Read, "4294967295", true},
        {"ExpandTextReadWithoutText", "SOFTWARE\\Orvane Test\\Expand", REG_EXPAND_SZ,
         std::string("%SystemRoot%\\x.exe\0", 19), "SOFTWARE\\Orvane Test\\Expand", L::Read, std::nullopt,
         true},
        {"BinaryReadWithoutText", "SOFTWARE\\Orvane Test\\Binary", REG_BINARY, Bytes({1, 2, 3}),
         "SOFTWARE\\Orvane Test\\Binary", L::Read, std::nullopt, true},
        {"ValueMissing", k, std::nullopt, "", k, L::NotRead, std::nullopt, true},
        {"KeyMissing", nullptr, std::nullopt, "", "SOFTWARE\\Orvane Test\\Nowhere", L::NotRead, std::nullopt,
         false},
        {"KeyNamesIgnoreCase", "SOFTWARE\\Orvane Test\\Mixed Case", text, std::string("found\0", 6),
         "software\\orvane test\\MIXED CASE", L::Read, "found", true},
        {"SystemInformationKey", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", text,
         WithNul("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe"),
         "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", L::Read,
         "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe", true},
    };
}
} // namespace

// Writes, reads and checks one case after the other. A case collects all its mismatches instead of
// stopping at the first, and the exit status is 1 when at least one case failed.
int main()
{
    int failed = 0;
    for (const Case& c : Cases()) {
        std::vector<std::string> problems;
        if (!Write(c)) {
            problems.push_back("the value could not be written");
        } else {
            // A new recorder for each case, so opens and open handles of one case cannot count in
            // the next.
            RecordingRegistry registry;
            const Registry::ValueText value =
                Registry::ReadValueText(registry, Registry::LocalMachine, c.readKey, "Name");
            if (value.lookup != c.lookup)
                problems.push_back(std::string("lookup ") + LookupName(value.lookup) + ", expected " +
                                   LookupName(c.lookup));
            if (value.text != c.text)
                problems.push_back("text " + Printable(value.text) + ", expected " + Printable(c.text));
            if (registry.opens != (c.opened ? 1 : 0))
                problems.push_back("the key was opened " + std::to_string(registry.opens) + " times");
            if (!registry.AllClosed())
                problems.push_back("a key was left open");
            problems.insert(problems.end(), registry.problems.begin(), registry.problems.end());
        }
        std::printf("%s %s", problems.empty() ? "ok  " : "FAIL", c.name);
        // The loop variable refers to the element itself, so comparing addresses finds the first
        // problem, even if a later one has the same text. It follows a colon and the others a
        // semicolon, as in "FAIL Full: a; b".
        for (const std::string& problem : problems)
            std::printf("%s %s", &problem == &problems.front() ? ":" : ";", problem.c_str());
        std::printf("\n");
        failed += problems.empty() ? 0 : 1;
    }
    // Must come after the loop, since the keys of the cases lie below this one.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, TestKey);
    std::printf("%d failed\n", failed);
    return failed == 0 ? 0 : 1;
}
