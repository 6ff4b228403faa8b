/*
 * Hides purely decorative widgets from assistive technology. Mark sets a property on the widget,
 * and an accessibility factory checks it to hand out an interface that reports the widget as
 * invisible; for others it returns null and Qt goes on to its own interfaces.
 */
#include "Decoration.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char MarkProperty[] = "orvaneDecoration";

class DecorationInterface : public QAccessibleWidget {
public:
    explicit DecorationInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
};

// Asked before Qt's own interfaces, with each class name of the object's hierarchy in turn.
QAccessibleInterface* DecorationFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && Decoration::IsMarked(widget) ? new DecorationInterface(widget) : nullptr;
}
} // namespace

namespace Decoration {
void Mark(QWidget* widget)
{
    // The static makes the first call install the factory, once per process. Qt keeps an interface
    // once made, so mark a widget before anything asks for its interface.
    static const bool installed = [] {
        QAccessible::installFactory(DecorationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(MarkProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
}

bool IsMarked(const QWidget* widget)
{
    return widget->property(MarkProperty).toBool();
}
} // namespace Decoration
