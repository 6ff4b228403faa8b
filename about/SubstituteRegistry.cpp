/*
 * Answers the registry calls from numbered rows in the installation settings. Opening a key parses
 * the whole table and stores that key's values in open_ under a new handle; queries read only this
 * snapshot, and closing erases it. A change to the settings therefore shows only in keys opened
 * afterwards. Rows and requests are matched as full paths in one form: the root's long name, a
 * separator and the normalized rest, all in lower case.
 */
#include "SubstituteRegistry.h"

#include "CommandRunner.h"
#include "InstallationSettings.h"
#include "Services.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <optional>

namespace {
struct Root {
    const char* name;
    const char* shortName;
    Registry::Handle handle;
};

constexpr Registry::Handle RootHandle(std::uint32_t value)
{
    // The step through a signed 32-bit value extends the top bit, as for Registry::LocalMachine:
    // with 64-bit handles 0x80000001 becomes 0xFFFFFFFF80000001.
    return static_cast<Registry::Handle>(static_cast<std::intptr_t>(std::int32_t(value)));
}

constexpr std::array<Root, 5> Roots{{
    {"HKEY_CLASSES_ROOT", "HKCR", RootHandle(0x80000000u)},
    {"HKEY_CURRENT_USER", "HKCU", RootHandle(0x80000001u)},
    {"HKEY_LOCAL_MACHINE", "HKLM", Registry::LocalMachine},
    {"HKEY_USERS", "HKU", RootHandle(0x80000003u)},
    {"HKEY_CURRENT_CONFIG", "HKCC", RootHandle(0x80000005u)},
}};

const QLatin1Char Separator('\\');

// A key path as compared: lower case, without separators at either end.
QString Normalized(const QString& path)
{
    QString text = path.toLower();
    while (text.startsWith(Separator))
        text.remove(0, 1);
    while (text.endsWith(Separator))
        text.chop(1);
    return text;
}

// "HKEY_LOCAL_MACHINE\SOFTWARE\x" as the root's name and the normalized path below it.
QString FullPath(const char* rootName, const QString& path)
{
    const QString below = Normalized(path);
    const QString root = QString::fromLatin1(rootName).toLower();
    return below.isEmpty() ? root : root + Separator + below;
}

std::optional<QString> RowPath(const QString& key)
{
    const qsizetype cut = key.indexOf(Separator);
    const QString rootName = cut < 0 ? key : key.left(cut);
    for (const Root& root : Roots) {
        if (rootName.compare(QLatin1String(root.name), Qt::CaseInsensitive) == 0 ||
            rootName.compare(QLatin1String(root.shortName), Qt::CaseInsensitive) == 0)
            return FullPath(root.name, cut < 0 ? QString() : key.mid(cut + 1));
    }
    return std::nullopt;
}

// A type that is given but not listed here, REG_BINARY included, gives nullopt, and Rows drops the
// row.
std::optional<std::uint32_t> TypeFrom(const QString& text)
{
    const QString type = text.trimmed().toUpper();
    if (type == QLatin1String("REG_SZ"))
        return Registry::TypeText;
    if (type == QLatin1String("REG_EXPAND_SZ"))
        return Registry::TypeExpandText;
    if (type == QLatin1String("REG_DWORD"))
        return Registry::TypeNumber;
    return std::nullopt;
}

// The full path of the first candidate program that is installed.
std::optional<QString> FirstInstalled(const QString& candidates)
{
    for (const QString& candidate : candidates.split(QLatin1Char('|'))) {
        if (auto path = FindProgram(candidate.trimmed()))
            return path;
    }
    return std::nullopt;
}

struct Row {
    QString path;
    QString name;
    std::uint32_t type;
    QByteArray data;
};

// The rows of the table in order; a row whose root, type or number cannot be read, or whose candidates are
// none of them installed, gives no value.
std::vector<Row> Rows(const InstallationSettings& installation)
{
    std::vector<Row> rows;
    // A missing or non-numeric size gives 0 and so an empty table. Row numbers start at 1.
    const int count = installation.Value(QStringLiteral("Registry/size")).value_or(QString()).toInt();
    for (int index = 1; index <= count; ++index) {
        const auto field = [&](const char* name) {
            return installation.Value(QStringLiteral("Registry/%1/%2").arg(index).arg(QLatin1String(name)));
        };
        const auto path = RowPath(field("key").value_or(QString()));
        const auto type = TypeFrom(field("type").value_or(QStringLiteral("REG_SZ")));
        if (!path || !type)
            continue;
        std::optional<QString> text = field("data");
        // A candidates field overrides data: when none of its programs is installed, the row is
        // dropped even if it has data too.
        if (const auto candidates = field("candidates"))
            text = FirstInstalled(*candidates);
        if (!text)
            continue;
        // A row without a value name gets the empty name, which is also what QueryValueEx looks up
        // for a null valueName.
        Row row{*path, field("value").value_or(QString()).toLower(), *type, {}};
        if (*type == Registry::TypeNumber) {
            bool ok = false;
            // Base 0 goes by the prefix: 0x10 reads as 16, 010 as 8 and 10 as 10. A number that
            // does not fit 32 bits clears ok, and the row is skipped.
            const quint32 number = text->trimmed().toUInt(&ok, 0);
            if (!ok)
                continue;
            row.data.resize(sizeof number);
            qToLittleEndian(number, row.data.data());
        } else {
            row.data = text->toLocal8Bit();
            // The NUL counts towards the size reported, so "abc" takes 4 bytes and an empty text
            // 1.
            row.data.append('\0');
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace

bool SubstituteRegistry::KeyExists(const InstallationSettings& installation, const QString& path)
{
    for (const Row& row : Rows(installation)) {
        // A key also exists when only something below it has a row. The added separator keeps
        // software\foo from matching software\foobar.
        if (row.path == path || row.path.startsWith(path + Separator))
            return true;
    }
    return false;
}

SubstituteRegistry::Values SubstituteRegistry::ValuesOf(const InstallationSettings& installation,
                                                        const QString& path)
{
    Values values;
    for (Row& row : Rows(installation)) {
        // When two rows give the same key and name, the later row wins.
        if (row.path == path)
            values.insert_or_assign(row.name, Value{row.type, std::move(row.data)});
    }
    return values;
}

Registry::Result SubstituteRegistry::OpenKeyEx(Registry::Handle root, const char* subKey, std::uint32_t,
                                               std::uint32_t access, Registry::Handle* key)
{
    if (!key)
        return Registry::InvalidParameter;
    const Root* known = nullptr;
    for (const Root& candidate : Roots) {
        if (candidate.handle == root)
            known = &candidate;
    }
    // Only predefined roots match, so a handle from an earlier open cannot serve as root; callers
    // give the whole path each time.
    if (!known)
        return Registry::InvalidHandle;
    // KeyWrite, 0x20006, leaves 0x6 after the mask and is refused. This comes before the lookup,
    // so asking to write to a missing key gives AccessDenied, not FileNotFound.
    if ((access & ~Registry::KeyRead) != 0)
        return Registry::AccessDenied;
    const QString path = FullPath(known->name, subKey ? QString::fromLocal8Bit(subKey) : QString());
    const InstallationSettings& installation = Services::Installation();
    // A root itself opens even when no row lies below it.
    if (path != QString::fromLatin1(known->name).toLower() && !KeyExists(installation, path))
        return Registry::FileNotFound;
    const Registry::Handle handle = nextHandle_++;
    open_[handle] = ValuesOf(installation, path);
    *key = handle;
    return Registry::Success;
}

Registry::Result SubstituteRegistry::QueryValueEx(Registry::Handle key, const char* valueName,
                                                  std::uint32_t* type, unsigned char* data,
                                                  std::uint32_t* size)
{
    const auto open = open_.find(key);
    if (open == open_.end())
        return Registry::InvalidHandle;
    // Without a size there is no telling how much the buffer holds.
    if (data && !size)
        return Registry::InvalidParameter;
    const QString name = valueName ? QString::fromLocal8Bit(valueName).toLower() : QString();
    const auto found = open->second.find(name);
    if (found == open->second.end())
        return Registry::FileNotFound;
    const Value& value = found->second;
    const auto length = std::uint32_t(value.data.size());
    if (type)
        *type = value.type;
    if (!size)
        return Registry::Success;
    // The room must be saved before the data's length overwrites it. With room for 4 bytes and 10
    // bytes of data, *size becomes 10, nothing is copied and the result is MoreData.
    const std::uint32_t room = *size;
    *size = length;
    if (!data)
        return Registry::Success;
    if (length > room)
        return Registry::MoreData;
    std::memcpy(data, value.data.constData(), length);
    return Registry::Success;
}

Registry::Result SubstituteRegistry::CloseKey(Registry::Handle key)
{
    // Closing a handle a second time finds nothing to erase and gives InvalidHandle.
    return open_.erase(key) == 1 ? Registry::Success : Registry::InvalidHandle;
}
