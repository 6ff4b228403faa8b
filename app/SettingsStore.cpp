#include "SettingsStore.h"

#include "StoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

QString SettingsStore::ReadSetting(const QString& app, const QString& section, const QString& key,
                                   const QString& fallback)
{
    return ReadSetting(app, section, key).value_or(fallback);
}

QSettingsStore::QSettingsStore() = default;
QSettingsStore::~QSettingsStore() = default;

void QSettingsStore::Open(const QString& app)
{
#ifdef Q_OS_WIN
    stores_[app] = std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + app,
        QSettings::NativeFormat);
#else
    stores_[app] = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, app, app);
#endif
}

QSettings& QSettingsStore::For(const QString& app)
{
    if (!stores_[app]) {
        Open(app);
        Prepare(app);
    }
    return *stores_[app];
}

QString QSettingsStore::Location(const QString& app)
{
    return For(app).fileName();
}

std::optional<QString> QSettingsStore::ReadSetting(const QString& app, const QString& section,
                                                   const QString& key)
{
    const QVariant value = For(app).value(section + QLatin1Char('/') + key);
    if (!value.isValid())
        return std::nullopt;
    // A hand-edited INI value with an unquoted comma reads as a list; keep the text the user wrote.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void QSettingsStore::WriteSetting(const QString& app, const QString& section, const QString& key,
                                  const QString& value)
{
    const QString path = section + QLatin1Char('/') + key;
    For(app).setValue(path, value);
    pending_[app][path] = value;
}

QString QSettingsStore::ReadProblem(const QString& app)
{
    For(app);
    const auto it = unreadable_.find(app);
    if (it == unreadable_.end())
        return {};
    return QStringLiteral("%1 could not read its settings from %2: %3. Your buttons and password there are "
                          "not shown, and %1 will not write that file until it can be read at start-up.")
        .arg(app, QDir::toNativeSeparators(stores_[app]->fileName()), it->second);
}

void QSettingsStore::Prepare(const QString& app)
{
#ifndef Q_OS_WIN
    const QString path = stores_[app]->fileName();
    StoreFile::RemoveStaleTemporaries(path);
    if (const QString problem = StoreFile::ReadProblem(path); !problem.isEmpty())
        unreadable_[app] = problem;
#else
    Q_UNUSED(app);
#endif
}

#ifndef Q_OS_WIN
namespace {
// About the size of the file once the values are written, for finding out why a write failed.
qint64 ExpectedSize(const QString& fileName, const std::map<QString, QString>& values)
{
    constexpr int BytesPerEscapedChar = 6; // "\\xNNNN"
    qint64 size = QFileInfo(fileName).size();
    for (const auto& [path, value] : values)
        size += BytesPerEscapedChar * (path.size() + value.size() + 2);
    return size;
}
} // namespace
#endif

// The reason a batch could not be written, or an empty text once it is.
QString QSettingsStore::CommitOne(const QString& app, const std::map<QString, QString>& values)
{
    const QString fileName = For(app).fileName();
    if (const auto it = unreadable_.find(app); it != unreadable_.end())
        return QStringLiteral("the file could not be read at start-up (%1), so it is not written over")
            .arg(it->second);
#ifndef Q_OS_WIN
    if (const QString problem = StoreFile::WriteProblem(fileName); !problem.isEmpty())
        return problem;
    StoreFile::MakePrivate(fileName);
#endif
    if (failed_.erase(app)) {
        // QSettings keeps reporting an error once it has had one, so a retry starts from a fresh object that
        // is given the whole pending batch again.
        Open(app);
        for (const auto& [path, value] : values)
            stores_[app]->setValue(path, value);
    }
    QSettings& store = For(app);
    store.sync(); // QSettings writes a temporary file and renames it over the old one
    if (store.status() != QSettings::AccessError)
        return {};
    failed_.insert(app);
#ifndef Q_OS_WIN
    return StoreFile::WriteFailureReason(fileName, ExpectedSize(fileName, values));
#else
    return QStringLiteral("the registry could not be written");
#endif
}

bool QSettingsStore::Commit(QString* error)
{
    for (auto& [app, values] : pending_) {
        if (values.empty())
            continue;
        if (const QString reason = CommitOne(app, values); !reason.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 could not save its settings to %2: %3.")
                             .arg(app, QDir::toNativeSeparators(For(app).fileName()), reason);
            return false;
        }
        values.clear();
    }
    return true;
}
