#pragma once

#include "RegistryApi.h"

#include <QByteArray>
#include <QString>

#include <map>

class InstallationSettings;

// A read-only registry for platforms without one, read from the installation's [Registry] table. Each row
// gives a key (with its root, "HKEY_LOCAL_MACHINE\..."), a value name, a type (REG_SZ, REG_EXPAND_SZ or
// REG_DWORD) and either its data or a "|"-separated list of candidate programs, whose value is the full path
// of the first one installed (no value when none is). Text is stored with its terminating NUL, as Windows
// stores it. Names of keys and values match without regard to case. Asking for more than read access is
// refused: nobody may change this store.
class SubstituteRegistry : public RegistryApi {
public:
    // The table is read from the installed installation settings when a key is opened.
    SubstituteRegistry() = default;

    Registry::Result OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                               std::uint32_t access, Registry::Handle* key) override;
    Registry::Result QueryValueEx(Registry::Handle key, const char* valueName, std::uint32_t* type,
                                  unsigned char* data, std::uint32_t* size) override;
    Registry::Result CloseKey(Registry::Handle key) override;

    int OpenKeyCount() const { return int(open_.size()); }

private:
    struct Value {
        std::uint32_t type = Registry::TypeNone;
        QByteArray data;
    };
    // The values of one open key, by lower-case name.
    using Values = std::map<QString, Value>;

    static bool KeyExists(const InstallationSettings& installation, const QString& path);
    static Values ValuesOf(const InstallationSettings& installation, const QString& path);

    std::map<Registry::Handle, Values> open_;
    Registry::Handle nextHandle_ = 1;
};
