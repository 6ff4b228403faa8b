#pragma once

#include <QString>
#include <QStringList>

// Where the program's own modules, loaded on first use, are looked for: beside the program (the build tree,
// and Windows), then in ../lib/orvane (installed).
QStringList ProgramModulePaths(const QString& fileName);

// The first of the places (ProgramModulePaths, or those a test gives) that holds the module; empty when none
// does, and the caller says where it looked, in words of its own.
QString FindProgramModule(const QStringList& places);
