#pragma once

#include "RegistryApi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <vector>

// A registry scripted by a test that records every call and keeps advapi32's rules: the data size comes back
// also when it does not fit, and a closed or unknown handle is refused.
class ScriptedRegistry : public RegistryApi {
public:
    struct Value {
        std::uint32_t type = Registry::TypeText;
        QByteArray data;
    };
    struct Open {
        Registry::Handle root;
        QString key;
        std::uint32_t options;
        std::uint32_t access;
    };
    struct Query {
        QString value;
        std::uint32_t sizeIn;
        bool bufferAllNul;
    };

    // Keys below HKEY_LOCAL_MACHINE as given (matched without regard to case), each with its values.
    std::map<QString, std::map<QString, Value>> keys;
    // Keys that exist but may not be opened.
    std::set<QString> refused;
    // A result to give for every query of a value, instead of reading it.
    std::map<QString, Registry::Result> queryFails;

    std::vector<Open> opens;
    std::vector<Query> queries;
    int closes = 0;
    int badCloses = 0;

    // Keys still open.
    int OpenCount() const { return int(open_.size()); }
    QStringList OpenedKeys() const;

    Registry::Result OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t options,
                               std::uint32_t access, Registry::Handle* key) override;
    Registry::Result QueryValueEx(Registry::Handle key, const char* valueName, std::uint32_t* type,
                                  unsigned char* data, std::uint32_t* size) override;
    Registry::Result CloseKey(Registry::Handle key) override;

private:
    std::map<Registry::Handle, QString> open_;
    Registry::Handle next_ = 0x100;
};
