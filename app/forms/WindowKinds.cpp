/*
 * Builds parentless windows that carry the application's icon and stay off the task bar; no parent
 * deletes them.
 */
#include "WindowKinds.h"

#include "SharpPictures.h"
#include "X11WindowHints.h"

#include <QWidget>

QIcon ApplicationIcon()
{
    return SharpIcon(QStringLiteral(":/pictures/desk.ico"));
}

QWidget* NewOffTaskBarWindow()
{
    auto* window = new QWidget(nullptr, OffTaskBarWindowFlags);
    window->setWindowIcon(ApplicationIcon());
    KeepOffTaskBar(window);
    return window;
}
