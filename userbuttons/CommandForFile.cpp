/*
 * Tests the file from the most particular kind to the most general, and the first match decides. A
 * desktop entry that cannot be read falls through to the later tests.
 */
#include "CommandForFile.h"

#include "CommandLine.h"
#include "DesktopEntry.h"

#include <QCoreApplication>
#include <QFileInfo>

ButtonFill CommandForFile(const QString& path, const QStringList& terminals)
{
    const QFileInfo file(path);
    // A name that cannot be looked at is taken as written.
    if (!file.exists())
        return {path, {}, {}, {}};
    if (file.isFile() && file.suffix() == QLatin1String("desktop")) {
        if (const auto entry = ReadDesktopEntry(path)) {
            const QString command = CommandLineFor(*entry, terminals);
            if (command.isEmpty())
                return {{},
                        {},
                        {},
                        QCoreApplication::translate("CommandForFile", "\"%1\" names no program to start.")
                            .arg(file.fileName())};
            return {command, entry->name, entry->icon, {}};
        }
    }
    // Folders usually carry the execute permission too, so without isFile() they would be taken
    // for programs.
    if (file.isFile() && file.isExecutable())
        return {path, {}, {}, {}};
    return {QStringLiteral("xdg-open ") + DoubleQuoted(path), {}, {}, {}};
}
