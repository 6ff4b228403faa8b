#include "Form.h"
#include "WindowKinds.h"
#include "WindowRoles.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {
QAccessible::Role RoleOf(QWidget* widget)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
    return access ? access->role() : QAccessible::NoRole;
}

// A form whose window is a plain widget, as every window of the program is built.
class PlainForm : public Form {
protected:
    QWidget* CreateWindow() override { return NewOffTaskBarWindow(); }
};
} // namespace

// What a window of the program tells assistive technology it is: a frame, or a dialog, never a filler.
class TestWindowRoles : public QObject {
    Q_OBJECT
private slots:
    void formWindowIsAFrame()
    {
        PlainForm form;
        form.Load();
        QCOMPARE(RoleOf(form.Window()), QAccessible::Window);
        form.Unload();
    }

    void plainWindowsAreFrames()
    {
        WindowRoles::Install();
        QWidget window;
        QCOMPARE(RoleOf(&window), QAccessible::Window);
        QFrame frame(nullptr, Qt::SplashScreen);
        QCOMPARE(RoleOf(&frame), QAccessible::Window);
    }

    void ownedModalOrMarkedWindowsAreDialogs()
    {
        WindowRoles::Install();
        QWidget owner;
        auto* owned = new QWidget(&owner, Qt::Tool);
        QCOMPARE(RoleOf(owned), QAccessible::Dialog);

        QWidget modal(nullptr, Qt::Tool);
        QCOMPARE(RoleOf(&modal), QAccessible::Window);
        // Asked again each time: a window made modal after it was built becomes a dialog.
        modal.setWindowModality(Qt::ApplicationModal);
        QCOMPARE(RoleOf(&modal), QAccessible::Dialog);

        std::unique_ptr<QWidget> marked(NewOffTaskBarWindow());
        WindowRoles::MarkDialog(marked.get());
        QCOMPARE(RoleOf(marked.get()), QAccessible::Dialog);
    }

    void qtsOwnClassesKeepTheirRoles()
    {
        WindowRoles::Install();
        QDialog dialog;
        QCOMPARE(RoleOf(&dialog), QAccessible::Dialog);
        QMenu menu;
        QCOMPARE(RoleOf(&menu), QAccessible::PopupMenu);
        QWidget window;
        auto* label = new QLabel(QStringLiteral("text"), &window);
        QCOMPARE(RoleOf(label), QAccessible::StaticText);
        auto* inner = new QWidget(&window);
        QCOMPARE(RoleOf(inner), QAccessible::Client);
    }
};

QTEST_MAIN(TestWindowRoles)
#include "tst_window_roles.moc"
