#include "WindowRoles.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char DialogProperty[] = "orvaneDialog";

class WindowInterface : public QAccessibleWidget {
public:
    explicit WindowInterface(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    // Asked each time: a window becomes a dialog when it is given an owner or made modal after it was built.
    QAccessible::Role role() const override
    {
        return WindowRoles::IsDialog(widget()) ? QAccessible::Dialog : QAccessible::Window;
    }
};

// Asked before Qt's own interfaces, with each class name of the object's hierarchy in turn, the object's own
// first. A window class of its own (a dialog, a message box) has been answered for by Qt before its plain
// base class comes up; what reaches a plain widget or frame here has no window role of its own.
QAccessibleInterface* WindowFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget") && className != QLatin1String("QFrame"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow())
        return nullptr;
    // Menus, tooltips and the like are no windows to a screen reader.
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return nullptr;
    return new WindowInterface(widget);
}
} // namespace

namespace WindowRoles {
void Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(WindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void MarkDialog(QWidget* window)
{
    window->setProperty(DialogProperty, true);
}

bool IsDialog(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->property(DialogProperty).toBool() || type == Qt::Dialog || type == Qt::Sheet ||
           window->windowModality() != Qt::NonModal || window->parentWidget() != nullptr;
}
} // namespace WindowRoles
