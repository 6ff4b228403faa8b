#pragma once

#include <QString>
#include <QStringList>

// Where the program's own modules, loaded on first use, are looked for: beside the program (the build tree,
// and Windows), then in ../lib/orvane (installed).
QStringList ProgramModulePaths(const QString& fileName);
