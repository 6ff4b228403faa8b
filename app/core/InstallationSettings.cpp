#include "InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// Candidates separated by "|"; no shell ever sees these lines, so "|" never needs to be part of one.
QStringList SplitCandidates(const QString& text)
{
    QStringList candidates;
    for (const QString& line : text.split(QLatin1Char('|'))) {
        if (!line.trimmed().isEmpty())
            candidates << line.trimmed();
    }
    return candidates;
}
} // namespace

InstallationSettings::InstallationSettings(const QString& path) : path_(path)
{
    if (!QFileInfo(path).isFile())
        return;
    QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        const QVariant value = file.value(key);
        values_[key] = value.metaType().id() == QMetaType::QStringList
                           ? value.toStringList().join(QStringLiteral(", "))
                           : value.toString();
    }
    // Each row of the table: the fixed command line, its candidates and what is said when none is installed.
    const int rows = file.beginReadArray(QStringLiteral("Programs"));
    for (int row = 0; row < rows; ++row) {
        file.setArrayIndex(row);
        const QString command = file.value(QStringLiteral("command")).toString();
        programs_[command] = SplitCandidates(file.value(QStringLiteral("candidates")).toString());
        // Names separated by blanks; an unquoted comma in the file makes a list of them.
        const QVariant needs = file.value(QStringLiteral("needs"));
        const QString names = needs.metaType().id() == QMetaType::QStringList
                                  ? needs.toStringList().join(QLatin1Char(' '))
                                  : needs.toString();
        needs_[command] = names.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        missingTexts_[command] = file.value(QStringLiteral("missing")).toString();
    }
    file.endArray();
}

QString InstallationSettings::Locate()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(FileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(programDir.filePath(QStringLiteral("../share/orvane/") + FileName));
}

std::optional<QString> InstallationSettings::Value(const QString& key) const
{
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::optional<QString> InstallationSettings::InitialPassword() const
{
    return Value(QStringLiteral("Installation/InitialPassword"));
}

QString InstallationSettings::HomeAddress() const
{
    return Value(QStringLiteral("Installation/HomeAddress")).value_or(QString());
}

QStringList InstallationSettings::ProgramCandidates(const QString& commandLine) const
{
    const auto it = programs_.find(commandLine);
    return it == programs_.end() ? QStringList() : it->second;
}

QStringList InstallationSettings::ProgramNeeds(const QString& commandLine) const
{
    const auto it = needs_.find(commandLine);
    return it == needs_.end() ? QStringList() : it->second;
}

QString InstallationSettings::MissingProgramText(const QString& commandLine) const
{
    const auto it = missingTexts_.find(commandLine);
    if (it == missingTexts_.end() || it->second.isEmpty())
        //: %1 is one of the bar's fixed command lines; a list of the programs looked for follows.
        return QCoreApplication::translate("InstallationSettings", "No program for \"%1\" was found")
            .arg(commandLine);
    return it->second;
}

QStringList InstallationSettings::TerminalCandidates() const
{
    return SplitCandidates(Value(QStringLiteral("Terminal/candidates")).value_or(QString()));
}
