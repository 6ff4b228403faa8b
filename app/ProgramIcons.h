#pragma once
#include <QIcon>
#include <QString>
// Provisional: replaced by the real lookup.
namespace ProgramIcons {
QString NameForCommand(const QString& command);
QString ChoiceFor(const QString& entryIcon, const QString& command);
QIcon For(const QString& stored, const QString& command);
QIcon Generic();
}
