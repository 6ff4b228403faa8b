/*
 * Makes parentless, still hidden windows with the program's icon, kept off the task bar; the
 * caller owns them.
 */
#include "WindowKinds.h"

#include "X11WindowHints.h"

#include <QWidget>

QIcon ApplicationIcon()
{
    return QIcon(QStringLiteral(":/pictures/desk.ico"));
}

QWidget* NewOffTaskBarWindow()
{
    auto* window = new QWidget(nullptr, OffTaskBarWindowFlags);
    window->setWindowIcon(ApplicationIcon());
    KeepOffTaskBar(window);
    return window;
}
