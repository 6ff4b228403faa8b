#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the program's own modules, loaded on first use, are looked for: beside the program (the build tree,
// and Windows), then in ../lib/orvane (installed).
QStringList ProgramModulePaths(const QString& fileName);

// The first of the places (ProgramModulePaths, or those a test gives) that holds the module; empty when none
// does, and the caller says where it looked, in words of its own.
QString FindProgramModule(const QStringList& places);

// A module of the program's, loaded once and kept: the functions it was asked for, or why it cannot be used.
struct LoadedModule {
    QList<QFunctionPointer> functions; // in the order of the names asked for; all set, or the problem is
    QString problem; // why not, for the user: missing (with where it was looked for) or unusable
};
// Finds `fileName` where the program's modules are and resolves the names in it.
LoadedModule LoadProgramModule(const QString& fileName, const QList<const char*>& names);
