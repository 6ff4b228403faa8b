/*
 * Runs append, replace, remove and move calls on a table of three buttons, one call per data row.
 * A row carries the call itself as a function, with the result it should return, the captions it
 * should leave and the move it should report. The test body starts listening to the table's
 * events, makes the call, then compares result, table and signals with the row.
 */
#include "ButtonTable.h"
#include "UserButtonsFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
using Operation = std::function<bool()>;
} // namespace
// Lets a test data column hold the function by value, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(Operation)

// The table operations every window edits through: each change is told once, after it is made, and a refused
// one tells nothing, so a window that follows the table never misses or doubles a change.
class TestButtonTable : public QObject {
    Q_OBJECT
private slots:
    void operationsTellTheirChange_data();
    void operationsTellTheirChange();
};

void TestButtonTable::operationsTellTheirChange_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QStringList>("captions"); // the table after it, of "Button 0" to "Button 2"
    QTest::addColumn<QList<int>>("moved");     // from and to, when it moved a button
    const auto caption = [](int i) { return UserButtonsFixture::Caption(i); };
    QTest::newRow("append") << Operation([] { return ButtonTable::Append(u"new"_s, u"New"_s); }) << true
                            << QStringList{caption(0), caption(1), caption(2), u"New"_s} << QList<int>{};
    QTest::newRow("replace") << Operation([] {
        return ButtonTable::Replace(1, {u"Other"_s, u"other"_s, u"icon"_s});
    }) << true << QStringList{caption(0), u"Other"_s, caption(2)}
                             << QList<int>{};
    // Three buttons have the places 0 to 2, so 3 is the first place past the end.
    QTest::newRow("replace past the end") << Operation([] {
        return ButtonTable::Replace(3, {u"Other"_s, u"other"_s, {}});
    }) << false << QStringList{caption(0), caption(1), caption(2)}
                                          << QList<int>{};
    QTest::newRow("remove") << Operation([] { return ButtonTable::RemoveAt(0); }) << true
                            << QStringList{caption(1), caption(2)} << QList<int>{};
    QTest::newRow("remove past the end") << Operation([] { return ButtonTable::RemoveAt(3); }) << false
                                         << QStringList{caption(0), caption(1), caption(2)} << QList<int>{};
    // The button at 2 goes to the front and the other two shift back by one: 0, 1, 2 becomes 2, 0,
    // 1.
    QTest::newRow("move") << Operation([] { return ButtonTable::Move(2, 0); }) << true
                          << QStringList{caption(2), caption(0), caption(1)} << QList<int>{2, 0};
    QTest::newRow("move onto itself") << Operation([] { return ButtonTable::Move(1, 1); }) << false
                                      << QStringList{caption(0), caption(1), caption(2)} << QList<int>{};
}

void TestButtonTable::operationsTellTheirChange()
{
    QFETCH(Operation, operation);
    QFETCH(bool, changes);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, moved);
    UserButtonsFixture f(3);
    QSignalSpy changed(&ButtonTable::TableEvents(), &ButtonTable::Events::Changed);
    QSignalSpy moves(&ButtonTable::TableEvents(), &ButtonTable::Events::Moved);
    // The change is made before it is told.
    QStringList seen;
    // The spy is the context object, so the connection ends with it and no later row can call a
    // lambda that refers to this row's stack.
    connect(&ButtonTable::TableEvents(), &ButtonTable::Events::Changed, &changed,
            [&seen] { seen = UserButtonsFixture::TableCaptions(); });

    QCOMPARE(operation(), changes);
    QCOMPARE(UserButtonsFixture::TableCaptions(), captions);
    QCOMPARE(changed.count(), changes ? 1 : 0);
    if (changes)
        QCOMPARE(seen, captions);
    QCOMPARE(moves.count(), moved.isEmpty() ? 0 : 1);
    // A signal's arguments are kept as a list of variants, here from and then to.
    if (!moved.isEmpty())
        QCOMPARE(moves.first(), (QVariantList{moved[0], moved[1]}));
}

QTEST_MAIN(TestButtonTable)
#include "tst_button_table.moc"
