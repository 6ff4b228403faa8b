#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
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
    if (!stores_[app])
        Open(app);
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

namespace {
// QSettings only says "access error"; find the likely reason so the user can act on it.
QString WriteFailureReason(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("the folder %1 cannot be created")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (!folder.isWritable())
        return QStringLiteral("the folder %1 is not writable")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file is read-only");
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
        return QStringLiteral("the disk is full");
    return QStringLiteral("the file could not be written");
}
} // namespace

bool QSettingsStore::Commit(QString* error)
{
    for (auto& [app, values] : pending_) {
        if (failed_.erase(app)) {
            // QSettings keeps reporting an error once it has had one, so a retry starts from a fresh object
            // that is given the whole pending batch again.
            Open(app);
            for (const auto& [path, value] : values)
                stores_[app]->setValue(path, value);
        }
        QSettings& store = For(app);
        store.sync(); // QSettings writes a temporary file and renames it over the old one
        if (store.status() == QSettings::AccessError) {
            failed_.insert(app);
            if (error)
                *error = QStringLiteral("%1 could not save its settings to %2: %3.")
                             .arg(app, QDir::toNativeSeparators(store.fileName()),
                                  WriteFailureReason(store.fileName()));
            return false;
        }
        values.clear();
    }
    return true;
}
