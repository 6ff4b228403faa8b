/*
 * Picks an icon for a button from its stored icon name, or else from its command's program file
 * name: "/usr/bin/gedit -s" gives "gedit". A name the icon theme lacks ends in the generic
 * picture.
 */
#include "ProgramIcons.h"
#include "CommandLine.h"
#include "SharpPictures.h"
#include <QFileInfo>
namespace ProgramIcons {
QString NameForCommand(const QString& command)
{
    const auto call = SplitCommandLine(command);
    return call ? QFileInfo(call->program).fileName() : QString();
}
QString ChoiceFor(const QString& entryIcon, const QString& command)
{
    if (!entryIcon.isEmpty())
        return entryIcon;
    const QString name = NameForCommand(command);
    // An empty result means that the theme has no icon for the program.
    return QIcon::hasThemeIcon(name) ? name : QString();
}
QIcon For(const QString& stored, const QString& command)
{
    const QString name = stored.isEmpty() ? NameForCommand(command) : stored;
    QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? Generic() : icon;
}
QIcon Generic()
{
    return SharpIcon(QStringLiteral(":/pictures/bars16.ico"));
}
}
