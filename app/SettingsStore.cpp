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

QSettings& QSettingsStore::For(const QString& app)
{
    auto& store = stores_[app];
    if (!store) {
#ifdef Q_OS_WIN
        store = std::make_unique<QSettings>(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + app,
            QSettings::NativeFormat);
#else
        store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, app, app);
#endif
    }
    return *store;
}

QString QSettingsStore::Location(const QString& app) { return For(app).fileName(); }

std::optional<QString> QSettingsStore::ReadSetting(const QString& app, const QString& section, const QString& key)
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
    For(app).setValue(section + QLatin1Char('/') + key, value);
}

namespace {
// QSettings only says "access error"; find the likely reason so the user can act on it.
QString WriteFailureReason(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist and cannot be created").arg(folder.absoluteFilePath());
    if (!folder.isWritable())
        return QStringLiteral("the folder %1 is not writable").arg(folder.absoluteFilePath());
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
    for (auto& [app, store] : stores_) {
        store->sync();
        if (store->status() == QSettings::AccessError) {
            if (error)
                *error = QStringLiteral("%1 could not save its settings to %2: %3.")
                             .arg(app, QDir::toNativeSeparators(store->fileName()),
                                  WriteFailureReason(store->fileName()));
            return false;
        }
    }
    return true;
}
