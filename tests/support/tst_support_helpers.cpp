#include "Form.h"
#include "ScopedValue.h"
#include "ScopedVariable.h"
#include "UnloadAllForms.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {
int knob = 7;
std::chrono::milliseconds deadline = 2s;

// Counts its unloads and, like a bar that closes its own dialog, may unload another window from its own.
class CountingForm : public Form {
public:
    int unloads = 0;
    Form* unloadsAlso = nullptr;
    std::vector<Form*>* unloadOrder = nullptr;

protected:
    QWidget* CreateWindow() override { return new QWidget; }
    void Form_Unload() override
    {
        ++unloads;
        if (unloadOrder)
            unloadOrder->push_back(this);
        if (unloadsAlso)
            unloadsAlso->Unload();
    }
};

// A test body that sets the knob and then gives up early, as a failed QVERIFY returns from a test.
void GiveUpEarly(bool giveUp)
{
    const ScopedValue setting(knob, 99);
    if (giveUp)
        return;
    knob = 100; // reached only when it does not give up
}
} // namespace

// The shared test helpers do what the tests lean on them for.
class TestSupportHelpers : public QObject {
    Q_OBJECT
private slots:
    void scopedValueHoldsItsValueForTheScope();
    void scopedValuePutsBackWhatWasThereAtAnEarlyReturn();
    void nestedScopedValuesUnwindInTurn();
    void scopedValueKeepsTheSettingsOwnType();
    void scopedVariablePutsBackTheOldValue();
    void scopedVariableLeavesAnUnsetVariableUnset();
    void scopedVariableUnsetsForItsScope();
    void unloadAllFormsLeavesNoneLoadedAndNoWidgets();
    void unloadAllFormsCopesWithAnUnloadThatUnloadsAnother();
};

void TestSupportHelpers::scopedValueHoldsItsValueForTheScope()
{
    knob = 7;
    {
        const ScopedValue setting(knob, 1000);
        QCOMPARE(knob, 1000);
    }
    QCOMPARE(knob, 7);
}

void TestSupportHelpers::scopedValuePutsBackWhatWasThereAtAnEarlyReturn()
{
    knob = 7;
    GiveUpEarly(true);
    QCOMPARE(knob, 7);
    // A value the scope set by hand is not kept either.
    GiveUpEarly(false);
    QCOMPARE(knob, 7);
}

void TestSupportHelpers::nestedScopedValuesUnwindInTurn()
{
    knob = 7;
    {
        const ScopedValue outer(knob, 0);
        {
            const ScopedValue inner(knob, 400);
            QCOMPARE(knob, 400);
        }
        QCOMPARE(knob, 0);
    }
    QCOMPARE(knob, 7);
}

void TestSupportHelpers::scopedValueKeepsTheSettingsOwnType()
{
    {
        const ScopedValue setting(deadline, 1s); // seconds, held as the setting's milliseconds
        QCOMPARE(deadline, 1000ms);
    }
    QCOMPARE(deadline, 2000ms);
}

void TestSupportHelpers::scopedVariablePutsBackTheOldValue()
{
    qputenv("ORVANE_TEST_VARIABLE", "before");
    {
        const ScopedVariable variable("ORVANE_TEST_VARIABLE", "during");
        QCOMPARE(qgetenv("ORVANE_TEST_VARIABLE"), QByteArray("during"));
    }
    QCOMPARE(qgetenv("ORVANE_TEST_VARIABLE"), QByteArray("before"));
    qunsetenv("ORVANE_TEST_VARIABLE");
}

void TestSupportHelpers::scopedVariableLeavesAnUnsetVariableUnset()
{
    qunsetenv("ORVANE_TEST_VARIABLE");
    {
        const ScopedVariable variable("ORVANE_TEST_VARIABLE", QByteArray()); // set, to nothing
        QVERIFY(qEnvironmentVariableIsSet("ORVANE_TEST_VARIABLE"));
    }
    QVERIFY(!qEnvironmentVariableIsSet("ORVANE_TEST_VARIABLE"));
}

void TestSupportHelpers::scopedVariableUnsetsForItsScope()
{
    qputenv("ORVANE_TEST_VARIABLE", "before");
    {
        const ScopedVariable variable("ORVANE_TEST_VARIABLE", std::nullopt);
        QVERIFY(!qEnvironmentVariableIsSet("ORVANE_TEST_VARIABLE"));
    }
    QCOMPARE(qgetenv("ORVANE_TEST_VARIABLE"), QByteArray("before"));
    qunsetenv("ORVANE_TEST_VARIABLE");
}

void TestSupportHelpers::unloadAllFormsLeavesNoneLoadedAndNoWidgets()
{
    CountingForm first, second, third;
    std::vector<Form*> order;
    for (CountingForm* form : {&first, &second, &third}) {
        form->unloadOrder = &order;
        form->Show();
    }
    const QPointer<QWidget> window = second.Window();
    QCOMPARE(Forms::Count(), 3);

    UnloadAllForms();

    QCOMPARE(Forms::Count(), 0);
    QVERIFY(!first.IsLoaded() && !second.IsLoaded() && !third.IsLoaded());
    QVERIFY(window.isNull()); // deleted now, not at some later turn of the event loop
    // The last loaded goes first, as at the program's end.
    QCOMPARE(order, (std::vector<Form*>{&third, &second, &first}));
    QCOMPARE(first.unloads + second.unloads + third.unloads, 3);
}

void TestSupportHelpers::unloadAllFormsCopesWithAnUnloadThatUnloadsAnother()
{
    CountingForm owner, dialog, other;
    owner.Show();
    dialog.Show();
    other.Show();
    dialog.unloadsAlso = &owner; // the dialog's unload takes its owner, loaded before it, along

    UnloadAllForms();

    QCOMPARE(Forms::Count(), 0);
    QCOMPARE(owner.unloads, 1);
    QCOMPARE(dialog.unloads, 1);
    QCOMPARE(other.unloads, 1);
}

QTEST_MAIN(TestSupportHelpers)
#include "tst_support_helpers.moc"
