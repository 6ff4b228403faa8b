#include "ProgramModules.h"

#include <QCoreApplication>
#include <QDir>

QStringList ProgramModulePaths(const QString& fileName)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.filePath(fileName),
            QDir::cleanPath(programDir.filePath(QStringLiteral("../lib/orvane/") + fileName))};
}
