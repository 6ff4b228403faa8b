#include "ProgramModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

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

LoadedModule LoadProgramModule(const QString& fileName, const QList<const char*>& names)
{
    LoadedModule module;
    const QStringList paths = ProgramModulePaths(fileName);
    const QString found = FindProgramModule(paths);
    if (found.isEmpty()) {
        //: Joins the paths in "it was looked for as %2"; keep the blanks on either side.
        const QString joiner = QCoreApplication::translate("ProgramModules", " and ");
        //: Why a part of the program cannot be used; %1 is a file name, %2 the paths tried.
        module.problem =
            QCoreApplication::translate("ProgramModules", "the module %1 is missing; it was looked for as %2")
                .arg(fileName, paths.join(joiner));
        return module;
    }
    // Once loaded it stays loaded; the QLibrary object may go.
    QLibrary library(found);
    for (const char* name : names) {
        const QFunctionPointer function = library.resolve(name);
        if (!function) {
            module.functions.clear();
            //: Why a part of the program cannot be used; %1 is the module's path, %2 the system's reason.
            module.problem = QCoreApplication::translate("ProgramModules", "the module %1 cannot be used: %2")
                                 .arg(found, library.errorString());
            return module;
        }
        module.functions.append(function);
    }
    return module;
}
