#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>

class QSettings;

// A per-user store of text values addressed by application, section and key. Writes are collected and made
// lasting by Commit(), which writes one batch in one atomic step.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or nothing when the key holds no value. A stored empty text is a value.
    virtual std::optional<QString> ReadSetting(const QString& app, const QString& section,
                                               const QString& key) = 0;
    QString ReadSetting(const QString& app, const QString& section, const QString& key,
                        const QString& fallback);

    virtual void WriteSetting(const QString& app, const QString& section, const QString& key,
                              const QString& value) = 0;

    // Writes every value given since the last commit. On failure returns false with a sentence for the user
    // that names the file and the reason; the values stay pending and the next commit tries again.
    virtual bool Commit(QString* error) = 0;

    // Where the values of an application live, for messages.
    virtual QString Location(const QString& app) = 0;
    // A sentence for the user when the application's store exists but could not be read. Such a store is
    // never written by this object: a save would replace what the user cannot see with an empty table.
    virtual QString ReadProblem(const QString& app) = 0;
};

// The real store: QSettings, an INI file in the user's configuration folder on Linux and the registry key
// "HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>" on Windows, where the earlier version of the
// program kept the same keys.
class QSettingsStore : public SettingsStore {
public:
    using SettingsStore::ReadSetting;
    QSettingsStore();
    ~QSettingsStore() override;

    std::optional<QString> ReadSetting(const QString& app, const QString& section,
                                       const QString& key) override;
    void WriteSetting(const QString& app, const QString& section, const QString& key,
                      const QString& value) override;
    bool Commit(QString* error) override;
    QString Location(const QString& app) override;
    QString ReadProblem(const QString& app) override;

private:
    // The application's settings, or null when its file must not be read (see ReadProblem).
    QSettings* For(const QString& app);
    void Open(const QString& app);
    // Where the application's file is, found without reading it.
    QString PathOf(const QString& app);
    // Once per application, before its first read: what a killed save left behind goes, and a store that
    // exists but cannot be read is noted.
    void Prepare(const QString& app);
    QString CommitOne(const QString& app, const std::map<QString, QString>& values);

    std::map<QString, std::unique_ptr<QSettings>> stores_;
    std::set<QString> prepared_;
    std::map<QString, QString> paths_;
    // Values written since the last successful commit, per application. They reach QSettings only in a
    // commit: QSettings saves what it is given on its own, on the event loop and at its end, past every
    // check of the file.
    std::map<QString, std::map<QString, QString>> pending_;
    std::set<QString> failed_;
    std::map<QString, QString> unreadable_;
};
