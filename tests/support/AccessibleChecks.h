#pragma once

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// What the keyboard and assistive technology make of a window's controls, for every window's tests.

// Whether Tab, pressed in `window` as a user presses it, brings the focus to `target` before the focus comes
// round to where it started or stops moving.
inline bool ReachedByTab(QWidget* window, QWidget* target)
{
    QWidget* const first = QApplication::focusWidget();
    for (QWidget* focused = first; focused;) {
        if (focused == target)
            return true;
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        if (QApplication::focusWidget() == focused || QApplication::focusWidget() == first)
            return false;
        focused = QApplication::focusWidget();
    }
    return false;
}

// Why assistive technology does not see `widget` as a push button called `name` that it can press; empty
// when it does.
inline QString NotANamedPushButton(QWidget* widget, const QString& name)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
    if (!access)
        return QStringLiteral("it has no accessible interface");
    if (access->role() != QAccessible::PushButton)
        return QStringLiteral("its role is %1, not a push button").arg(int(access->role()));
    if (access->text(QAccessible::Name) != name)
        return QStringLiteral("it is named \"%1\", not \"%2\"").arg(access->text(QAccessible::Name), name);
    if (!access->actionInterface() ||
        !access->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return QStringLiteral("it has no press action");
    return {};
}
