#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// What the installation gives the program: the initial lock password, the browser's first address, the table
// of stand-ins for the bar's fixed command lines, and the like. One INI file installed with the program.
class InstallationSettings {
public:
    static inline const QString FileName = QStringLiteral("orvane-installation.ini");

    // Reads the file; a missing or unreadable file gives empty settings.
    explicit InstallationSettings(const QString& path);

    // The file beside the executable (the build tree), else in ../share/orvane (an installed program).
    static QString Locate();

    QString Path() const { return path_; }
    // "Group/Key" as written in the file; nothing when the file does not give it.
    std::optional<QString> Value(const QString& key) const;

    std::optional<QString> InitialPassword() const;
    QString HomeAddress() const;
    // The command lines to try, in order, for one of the bar's fixed command lines; empty when the table does
    // not know the line.
    QStringList ProgramCandidates(const QString& commandLine) const;
    // The programs every candidate of a fixed command line needs besides the one it starts (telnet, run in a
    // terminal); empty when the table names none.
    QStringList ProgramNeeds(const QString& commandLine) const;
    // What the user is told when none of a fixed command line's candidates is installed ("No file manager was
    // found"); the programs looked for are added to it.
    QString MissingProgramText(const QString& commandLine) const;
    // The command lines that run a program in a terminal, in order of preference, each to be followed by the
    // program's own words.
    QStringList TerminalCandidates() const;

private:
    QString path_;
    std::map<QString, QString> values_;
    std::map<QString, QStringList> programs_;
    std::map<QString, QStringList> needs_;
    std::map<QString, QString> missingTexts_;
};
