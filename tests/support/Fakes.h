#pragma once

#include "CommandRunner.h"
#include "FileDialogService.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "Services.h"
#include "SettingsStore.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <optional>

// Recording fakes of the platform services, for window and state tests that must not touch the user's store,
// start programs or block on a modal box.

// An in-memory store that records every write in order and can be told to fail its commits.
class FakeSettingsStore : public SettingsStore {
public:
    struct Write {
        QString key;
        QString value;
    };

    using SettingsStore::ReadSetting;
    std::optional<QString> ReadSetting(const QString& app, const QString& section,
                                       const QString& key) override;
    void WriteSetting(const QString& app, const QString& section, const QString& key,
                      const QString& value) override;
    bool Commit(QString* error) override;
    QString Location(const QString& app) override;
    QString ReadProblem(const QString& app) override;

    // Values as committed, keyed "app/section/key"; pending writes are not in it until a commit succeeds.
    std::map<QString, QString> committed;
    std::vector<Write> writes; // every write, committed or not, in order
    int commits = 0;
    bool failCommits = false;
    QString readProblem; // what ReadProblem() answers

    // Shortcuts for the program's own application and section.
    void Put(const QString& key, const QString& value);
    std::optional<QString> Get(const QString& key) const;

private:
    std::map<QString, QString> pending_;
};

class RecordingRunner : public CommandRunner {
public:
    struct Call {
        QString commandLine;
        int windowStyle;
    };
    StartOutcome Start(const QString& commandLine, int windowStyle) override;

    std::vector<Call> calls;
    bool succeed = true;
    // What a failed start says to the user; by default a text that names the command line.
    QString failure;
};

class RecordingMessages : public MessageService {
public:
    struct Message {
        QString text;
        QString title;
        MessageKind kind = MessageKind::Information;
    };
    void ShowMessage(const QString& text, const QString& title) override;
    void ShowMessageOfKind(MessageKind kind, const QString& text, const QString& title) override;
    int Ask(const QString& text, const QString& title, const QStringList& choices) override;

    std::vector<Message> shown;
    struct Question {
        QString text;
        QString title;
        QStringList choices;
    };
    std::vector<Question> asked;
    // The choices to make, oldest first; once they are used up the user takes the last choice offered.
    std::deque<int> answers;
    // Runs while the "box" is up, as the user would act before closing it.
    std::function<void()> whileShown;
};

class ScriptedFileDialog : public FileDialogService {
public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QStringList& filters,
                                    const QString& startFolder) override;

    // The answers to give, oldest first; nothing means the user cancels.
    std::deque<std::optional<QString>> answers;
    std::vector<QStringList> filtersSeen;
    std::vector<QString> foldersSeen;
    // Runs while the picker is up, as the user would act elsewhere before picking.
    std::function<void()> whileShown;
};

// Installation settings written from text into a temporary file.
class InstallationFile {
public:
    explicit InstallationFile(const QString& iniText);
    const InstallationSettings& Settings() const { return *settings_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<InstallationSettings> settings_;
};

// Every fake installed for the life of one test.
struct FakeServices {
    explicit FakeServices(
        const QString& installationText = QStringLiteral("[Installation]\nInitialPassword=secret\n"));

    FakeSettingsStore settings;
    RecordingRunner runner;
    RecordingMessages messages;
    ScriptedFileDialog files;
    InstallationFile installation;

private:
    ScopedServices scope_;
};
