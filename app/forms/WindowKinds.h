#pragma once

#include <QIcon>
#include <Qt>

class QWidget;

// The application's icon: the desk that every window of the program carries.
QIcon ApplicationIcon();

// An ordinary resizable window with minimize and maximize boxes that stays off the task bar. Windows gives a
// tool window no task bar button; X11 window managers differ, so they are also asked by the standard hint.
inline constexpr Qt::WindowFlags OffTaskBarWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
QWidget* NewOffTaskBarWindow();
