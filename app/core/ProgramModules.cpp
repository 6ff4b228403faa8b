#include "ProgramModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList ProgramModulePaths(const QString& fileName)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.filePath(fileName),
            QDir::cleanPath(programDir.filePath(QStringLiteral("../lib/orvane/") + fileName))};
}

QString FindProgramModule(const QStringList& places)
{
    for (const QString& place : places) {
        if (QFileInfo(place).isFile())
            return place;
    }
    return {};
}
