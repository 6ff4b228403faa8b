#include "SettingsStore.h"

#include "StoreFile.h"

#include <QCoreApplication>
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

QString QSettingsStore::PathOf(const QString& app)
{
    const auto known = paths_.find(app);
    if (known != paths_.end())
        return known->second;
#ifdef Q_OS_WIN
    Open(app);
    const QString path = stores_[app]->fileName();
#else
    // QSettings reads its file as it is made, and a FIFO there would hold it for good: the folder comes from
    // one made for a name no file has, whose file it would find beside ours.
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, app,
                          QStringLiteral(".%1-location").arg(app));
    const QString path = QFileInfo(probe.fileName()).absoluteDir().filePath(app + QStringLiteral(".ini"));
#endif
    paths_[app] = path;
    return path;
}

QSettings* QSettingsStore::For(const QString& app)
{
    if (prepared_.insert(app).second) {
        Prepare(app);
        // A file that cannot be read is not opened: what QSettings read of it would only be written back.
        if (!unreadable_.count(app) && !stores_[app])
            Open(app);
    }
    return stores_[app].get();
}

QString QSettingsStore::Location(const QString& app)
{
    return PathOf(app);
}

std::optional<QString> QSettingsStore::ReadSetting(const QString& app, const QString& section,
                                                   const QString& key)
{
    const QString path = section + QLatin1Char('/') + key;
    QSettings* store = For(app);
    if (const auto written = pending_[app].find(path); written != pending_[app].end())
        return written->second;
    if (!store)
        return std::nullopt;
    const QVariant value = store->value(path);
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
    For(app);
    pending_[app][section + QLatin1Char('/') + key] = value;
}

QString QSettingsStore::ReadProblem(const QString& app)
{
    For(app);
    const auto it = unreadable_.find(app);
    if (it == unreadable_.end())
        return {};
    //: %1 is the program's name, %2 the settings file, %3 why it could not be read.
    return QCoreApplication::translate(
               "SettingsStore", "%1 could not read its settings from %2: %3. Your buttons and password "
                                "there are not shown, and %1 will not write that file until it can be "
                                "read at start-up.")
        .arg(app, QDir::toNativeSeparators(PathOf(app)), it->second);
}

void QSettingsStore::Prepare(const QString& app)
{
#ifndef Q_OS_WIN
    const QString path = PathOf(app);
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
    const QString fileName = PathOf(app);
    For(app);
    if (const auto it = unreadable_.find(app); it != unreadable_.end())
        //: Completes "%1 could not save its settings to %2: %3."; %1 here is why the file could not be read.
        return QCoreApplication::translate(
                   "SettingsStore", "the file could not be read at start-up (%1), so it is not written over")
            .arg(it->second);
#ifndef Q_OS_WIN
    if (const QString problem = StoreFile::WriteProblem(fileName); !problem.isEmpty())
        return problem;
    StoreFile::MakePrivate(fileName);
#endif
    // QSettings keeps reporting an error once it has had one, so a retry starts from a fresh object.
    if (failed_.erase(app))
        Open(app);
    QSettings& store = *stores_[app];
    for (const auto& [path, value] : values)
        store.setValue(path, value);
    store.sync(); // QSettings writes a temporary file and renames it over the old one
    if (store.status() != QSettings::AccessError)
        return {};
    failed_.insert(app);
#ifndef Q_OS_WIN
    return StoreFile::WriteFailureReason(fileName, ExpectedSize(fileName, values));
#else
    //: Completes "%1 could not save its settings to %2: %3.".
    return QCoreApplication::translate("SettingsStore", "the registry could not be written");
#endif
}

bool QSettingsStore::Commit(QString* error)
{
    for (auto& [app, values] : pending_) {
        if (values.empty())
            continue;
        if (const QString reason = CommitOne(app, values); !reason.isEmpty()) {
            if (error)
                //: %1 is the program's name, %2 the settings file, %3 why it could not be written.
                *error =
                    QCoreApplication::translate("SettingsStore", "%1 could not save its settings to %2: %3.")
                        .arg(app, QDir::toNativeSeparators(PathOf(app)), reason);
            return false;
        }
        values.clear();
    }
    return true;
}
