/*
 * Stands in for the platform services with objects that hold their state in memory and answer from
 * values a test sets. Settings pass through two maps: writes wait in the pending one until a
 * commit copies them into the committed one. The message box and the file picker record the call,
 * run the whileShown hook and only then look for an answer, so the hook may still queue one.
 * FakeServices hands the addresses of all the fakes to one scope object.
 */
#include "Fakes.h"

#include "AppInfo.h"

#include <QFile>

namespace {
// Both maps share this key form, so a commit can copy keys unchanged: "A", "B" and "C" give
// "A/B/C".
QString FullKey(const QString& app, const QString& section, const QString& key)
{
    return app + QLatin1Char('/') + section + QLatin1Char('/') + key;
}
} // namespace

// Pending values win, so a caller reads back its own write before any commit. A stored empty
// string still counts as a value; only a missing key gives nullopt.
std::optional<QString> FakeSettingsStore::ReadSetting(const QString& app, const QString& section,
                                                      const QString& key)
{
    const QString full = FullKey(app, section, key);
    if (const auto it = pending_.find(full); it != pending_.end())
        return it->second;
    if (const auto it = committed.find(full); it != committed.end())
        return it->second;
    return std::nullopt;
}

void FakeSettingsStore::WriteSetting(const QString& app, const QString& section, const QString& key,
                                     const QString& value)
{
    // A second write to the same key replaces the pending value, while the list of writes keeps
    // both, under the bare key.
    pending_[FullKey(app, section, key)] = value;
    writes.push_back({key, value});
}

bool FakeSettingsStore::Commit(QString* error)
{
    // Counts attempts, failed ones included. A failure leaves the pending writes in place, so a
    // later commit can still save them.
    ++commits;
    if (failCommits) {
        if (error)
            *error = QStringLiteral("could not save to /fake/Orvane.ini: the disk is full.");
        return false;
    }
    for (const auto& [key, value] : pending_)
        committed[key] = value;
    pending_.clear();
    return true;
}

QString FakeSettingsStore::Location(const QString&)
{
    return QStringLiteral("/fake/Orvane.ini");
}

QString FakeSettingsStore::ReadProblem(const QString&)
{
    return readProblem;
}

void FakeSettingsStore::Put(const QString& key, const QString& value)
{
    // Goes round the pending map, the write list and the commit count, so seeding a value leaves
    // no trace in them.
    committed[FullKey(AppInfo::Title, AppInfo::SettingsSection, key)] = value;
}

std::optional<QString> FakeSettingsStore::Get(const QString& key) const
{
    const auto it = committed.find(FullKey(AppInfo::Title, AppInfo::SettingsSection, key));
    if (it == committed.end())
        return std::nullopt;
    return it->second;
}

StartOutcome RecordingRunner::Start(const QString& commandLine, int windowStyle)
{
    // Recorded before the outcome is chosen, so failed starts are listed too.
    calls.push_back({commandLine, windowStyle});
    if (!succeed)
        return {std::nullopt,
                failure.isEmpty()
                    ? QStringLiteral("Cannot start \"%1\": the fake launcher fails.").arg(commandLine)
                    : failure};
    return {4242, {}};
}

void RecordingMessages::ShowMessage(const QString& text, const QString& title)
{
    ShowMessageOfKind(MessageKind::Information, text, title);
}

void RecordingMessages::ShowMessageOfKind(MessageKind kind, const QString& text, const QString& title)
{
    shown.push_back({text, title, kind});
    if (whileShown)
        whileShown();
}

int RecordingMessages::Ask(const QString& text, const QString& title, const QStringList& choices)
{
    asked.push_back({text, title, choices});
    if (whileShown)
        whileShown();
    // Three choices with no answer queued give 2, the index of the last one.
    if (answers.empty())
        return int(choices.size()) - 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedFileDialog::OpenFile(QWidget*, const QString&, const QStringList& filters,
                                                    const QString& startFolder)
{
    filtersSeen.push_back(filters);
    foldersSeen.push_back(startFolder);
    if (whileShown)
        whileShown();
    if (answers.empty())
        return std::nullopt;
    // A queued nullopt cancels just as an empty queue does, but uses up its place in the queue.
    const bool picked = answers.front().has_value();
    const QString path = answers.front().value_or(QString());
    answers.pop_front();
    return picked ? std::optional<QString>(path) : std::nullopt;
}

InstallationFile::InstallationFile(const QString& iniText)
{
    const QString path = dir_.filePath(InstallationSettings::FileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(iniText.toUtf8());
    // Closing flushes the text to disk before the settings object is given the path.
    file.close();
    settings_ = std::make_unique<InstallationSettings>(path);
}

// The scope is declared after the fakes, so it is built last and destroyed first, and its pointers
// stay valid throughout.
FakeServices::FakeServices(const QString& installationText)
    : installation(installationText),
      scope_({&settings, &runner, &messages, &files, &installation.Settings()})
{}
