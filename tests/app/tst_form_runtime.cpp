/*
 * Takes forms through load, show, hide, unload and reload, using a probe that counts its own load
 * and unload steps. Loaded forms appear in the shared Forms list in load order, and that list
 * signals when the last one unloads. Unload hides a window at once but leaves its destruction to a
 * deferred delete, so tests that expect the window gone flush those events first. The modal and
 * quit tests run a real event loop, and queue their steps on a timer before entering it.
 * DefaultForms is covered last: one instance per type, made on first request.
 */
#include "Form.h"
#include "UnloadAllForms.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// A small window that counts its load and unload steps and can unload itself from its own button.
class ProbeForm : public Form {
public:
    int loads = 0;
    int unloads = 0;
    bool hideOnCloseBox = false;
    // Set by CreateWindow and nulled by ForgetControls, so tests may use it only while the form is
    // loaded.
    QLineEdit* edit = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    QWidget* CreateWindow() override
    {
        auto* window = new QWidget;
        edit = new QLineEdit(window);
        closeButton = new QPushButton(u"Close"_s, window);
        // Both children start at 0,0; without the move the button would cover the line edit.
        closeButton->move(0, 40);
        connect(closeButton, &QPushButton::clicked, this, [this] {
            Unload();
            // Nothing of the window may be touched after this, but the handler itself returns normally.
        });
        return window;
    }
    // Part of every unload. The controls still exist at this point and die later with their
    // window, so the pointers are only dropped, not deleted.
    void ForgetControls() override
    {
        edit = nullptr;
        closeButton = nullptr;
    }
    void form_load() override { ++loads; }
    void Form_Unload() override { ++unloads; }
    // Reached when the window is closed. Hiding keeps the form loaded and leaves unloads at 0;
    // unloading raises it to 1.
    void CloseBox() override
    {
        if (hideOnCloseBox)
            Hide();
        else
            Unload();
    }
};

// Behaves like its base; a distinct type is needed because DefaultForms keeps its instances by
// type.
class OtherForm : public ProbeForm {};

// Delivers pending deferred deletes for all objects. A test function does not return to the event
// loop between its steps, so without this an unloaded window would still exist when checked.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestFormRuntime : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void loadRunsFormLoadOnceAndShowMakesNoSecondWindow();
    void unloadRunsFormUnloadAndALaterLoadRebuilds();
    void hideKeepsTheWindowLoadedWithItsContents();
    void listKeepsLoadOrder();
    void unloadFromTheFormsOwnHandler();
    void closeBox_data();
    void closeBox();
    void modalShowReturnsWhenHiddenOrUnloaded_data();
    void modalShowReturnsWhenHiddenOrUnloaded();
    void applicationQuitsWhenTheLastFormUnloads();
    void defaultInstancesAreMadeOnceOnFirstUse();
};

// Qt Test calls this after each test function and each data row, so a form left loaded cannot
// disturb the next one's Forms::Count.
void TestFormRuntime::cleanup()
{
    UnloadAllForms();
}

void TestFormRuntime::loadRunsFormLoadOnceAndShowMakesNoSecondWindow()
{
    ProbeForm form;
    // Other top-level widgets may already exist, so only the difference counts: two loads and two
    // shows must add exactly one.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    form.Load();
    form.Load();
    QVERIFY(!form.IsVisible());
    QWidget* window = form.Window();
    form.Show();
    form.Show();
    QCOMPARE(form.loads, 1);
    QCOMPARE(form.Window(), window);
    QVERIFY(form.IsVisible());
    QCOMPARE(Forms::Count(), 1);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore + 1);
}

void TestFormRuntime::unloadRunsFormUnloadAndALaterLoadRebuilds()
{
    ProbeForm form;
    form.Show();
    form.edit->setText(u"typed"_s);
    // Turns null when the window is destroyed, so it can be checked after the flush where a plain
    // pointer would dangle.
    QPointer<QWidget> old = form.Window();

    form.Unload();
    QCOMPARE(form.unloads, 1);
    QVERIFY(!form.IsLoaded());
    QCOMPARE(form.edit, nullptr);
    QCOMPARE(Forms::Count(), 0);
    QVERIFY(!old->isVisible());
    FlushDeletes();
    QVERIFY(old.isNull());

    form.Unload(); // unloading an unloaded form does nothing
    QCOMPARE(form.unloads, 1);

    form.Load();
    QCOMPARE(form.loads, 2);
    QVERIFY(form.edit);
    // The second load built a new line edit, so "typed" is gone; after a mere Hide the text would
    // have stayed.
    QCOMPARE(form.edit->text(), QString());
}

void TestFormRuntime::hideKeepsTheWindowLoadedWithItsContents()
{
    ProbeForm form;
    form.Show();
    form.edit->setText(u"kept"_s);
    form.Hide();
    QVERIFY(form.IsLoaded());
    QVERIFY(!form.IsVisible());
    QCOMPARE(Forms::Count(), 1);
    form.Show();
    QCOMPARE(form.edit->text(), u"kept"_s);
    QCOMPARE(form.loads, 1);
}

void TestFormRuntime::listKeepsLoadOrder()
{
    ProbeForm a, b, c;
    a.Load();
    b.Show();
    c.Load();
    QCOMPARE(Forms::Count(), 3);
    QCOMPARE(Forms::At(0), &a);
    QCOMPARE(Forms::At(1), &b);
    QCOMPARE(Forms::At(2), &c);
    QCOMPARE(Forms::At(3), nullptr);
    QCOMPARE(Forms::At(-1), nullptr);
    b.Unload();
    QCOMPARE(Forms::Count(), 2);
    QCOMPARE(Forms::At(1), &c);
    // A reloaded form goes to the end instead of its old place: a, b, c becomes a, c, then a, c,
    // b.
    b.Load();
    QCOMPARE(Forms::At(2), &b);
}

void TestFormRuntime::unloadFromTheFormsOwnHandler()
{
    ProbeForm form;
    form.Show();
    QPointer<QWidget> window = form.Window();
    // Unload runs inside the button's own clicked signal, so the button and its window must
    // outlive the emission.
    QTest::mouseClick(form.closeButton, Qt::LeftButton);
    QVERIFY(!form.IsLoaded());
    QCOMPARE(form.unloads, 1);
    QVERIFY(window); // still alive until its handler has returned
    FlushDeletes();
    QVERIFY(window.isNull());
}

void TestFormRuntime::closeBox_data()
{
    QTest::addColumn<bool>("hideOnCloseBox");
    QTest::newRow("UnloadsByDefault") << false;
    QTest::newRow("HidesWhereTheWindowSaysSo") << true;
}

void TestFormRuntime::closeBox()
{
    QFETCH(bool, hideOnCloseBox);
    ProbeForm form;
    form.hideOnCloseBox = hideOnCloseBox;
    form.Show();
    form.Window()->close();
    QCOMPARE(form.IsLoaded(), hideOnCloseBox);
    QVERIFY(!form.IsVisible());
    QCOMPARE(form.unloads, hideOnCloseBox ? 0 : 1);
}

void TestFormRuntime::modalShowReturnsWhenHiddenOrUnloaded_data()
{
    QTest::addColumn<bool>("unload");
    QTest::newRow("Hidden") << false;
    QTest::newRow("Unloaded") << true;
}

void TestFormRuntime::modalShowReturnsWhenHiddenOrUnloaded()
{
    QFETCH(bool, unload);
    ProbeForm owner;
    OtherForm dialog;
    owner.Show();
    QWidget* modalSeen = nullptr;
    bool ownerBlocked = false;
    // ShowModal does not return until the dialog is hidden or unloaded, so this is queued
    // beforehand and fires in the dialog's own loop. The findings go into locals because the modal
    // state is over by the time they can be checked.
    QTimer::singleShot(0, &dialog, [&] {
        modalSeen = QApplication::activeModalWidget();
        ownerBlocked =
            QApplication::activeModalWidget() && QApplication::activeModalWidget() != owner.Window();
        if (unload)
            dialog.Unload();
        else
            dialog.Hide();
    });
    dialog.ShowModal(&owner);
    QVERIFY(modalSeen);
    QVERIFY(ownerBlocked);
    QCOMPARE(dialog.IsLoaded(), !unload);
    if (!unload)
        QCOMPARE(dialog.Window()->parentWidget(), owner.Window());
}

void TestFormRuntime::applicationQuitsWhenTheLastFormUnloads()
{
    QSignalSpy lastUnloaded(&Forms::Instance(), &Forms::LastUnloaded);
    ProbeForm a, b;
    // Runs once exec has started, so the quit requested by the last unload has a running loop to
    // end.
    QTimer::singleShot(0, &a, [&] {
        a.Show();
        b.Show();
        a.Unload();
        QCOMPARE(lastUnloaded.count(), 0);
        b.Unload();
    });
    const auto connection = connect(&Forms::Instance(), &Forms::LastUnloaded, qApp, &QCoreApplication::quit,
                                    Qt::QueuedConnection);
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); }); // the program must not hang instead
    QCOMPARE(QCoreApplication::exec(), 0);
    // Forms::Instance outlives this test; a connection left in place would ask the application to
    // quit on a later test's last unload.
    disconnect(connection);
    QCOMPARE(lastUnloaded.count(), 1);
}

void TestFormRuntime::defaultInstancesAreMadeOnceOnFirstUse()
{
    // Declared outside the block to outlive the instances. No flush is needed before its check:
    // destroying a form takes the window along at once, unlike Unload.
    QPointer<QWidget> window;
    {
        DefaultForms instances;
        QCOMPARE(DefaultForms::Find<ProbeForm>(), nullptr);
        ProbeForm& first = DefaultForms::Get<ProbeForm>();
        QCOMPARE(&DefaultForms::Get<ProbeForm>(), &first);
        QCOMPARE(DefaultForms::Find<ProbeForm>(), &first);
        QVERIFY(static_cast<Form*>(&DefaultForms::Get<OtherForm>()) != static_cast<Form*>(&first));
        QCOMPARE(first.loads, 0); // made, not loaded
        first.Show();
        window = first.Window();
    }
    // The instances go with their owner, their windows with them.
    QVERIFY(window.isNull());
    QCOMPARE(Forms::Count(), 0);
}

QTEST_MAIN(TestFormRuntime)
#include "tst_form_runtime.moc"
