#pragma once

#include <QIcon>
#include <Qt>

// How the user button windows present themselves: ordinary resizable windows with minimize and maximize boxes
// that stay off the task bar, with the application's icon.
namespace WindowLook {
// A tool window is the one kind the task bars of both platforms leave out (X11 taskbars skip utility windows
// transient for the program; Windows gives tool windows no button). The hints ask for the full set of boxes.
inline constexpr Qt::WindowFlags OffTaskbarWindow = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                                    Qt::WindowCloseButtonHint;

inline QIcon ApplicationIcon()
{
    return QIcon(QStringLiteral(":/pictures/desk.ico"));
}
} // namespace WindowLook
