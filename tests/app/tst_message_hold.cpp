#include "Fakes.h"
#include "MessageService.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Messages held while the screen is locked come once each after the unlock, in order, and only once.
Q_DECLARE_METATYPE(MessageKind)

class TestMessageHold : public QObject {
    Q_OBJECT
private slots:
    void init() { services = std::make_unique<FakeServices>(); }
    void cleanup();

    void heldMessagesComeOnceAfterTheUnlock();
    void aHeldMessageKeepsItsKind_data();
    void aHeldMessageKeepsItsKind();
    void theLocksOwnMessagesPass();
    void aFloodBehindTheLockKeepsTheFirstTwenty();
    void theLockClosesWhatIsOpen_data();
    void theLockClosesWhatIsOpen();

private:
    std::vector<QString> Shown() const;
    std::unique_ptr<FakeServices> services;
};

void TestMessageHold::cleanup()
{
    if (MessageHold::Holding())
        MessageHold::End();
    QTest::qWait(0);
    services.reset();
}

std::vector<QString> TestMessageHold::Shown() const
{
    std::vector<QString> texts;
    for (const auto& message : services->messages.shown)
        texts.push_back(message.text);
    return texts;
}

void TestMessageHold::heldMessagesComeOnceAfterTheUnlock()
{
    MessageHold::Begin();
    // A program that fails twice behind the lock, and another.
    ShowMessage(u"It ended at once."_s);
    ShowMessage(u"It ended at once."_s);
    ShowMessage(u"Another ended."_s);
    QVERIFY(Shown().empty());
    MessageHold::End();
    // Shown once the unlock's handler has returned, not within it.
    QVERIFY(Shown().empty());
    const std::vector<QString> once{u"It ended at once."_s, u"Another ended."_s};
    QTRY_COMPARE(Shown(), once);
    // The next lock and unlock bring nothing again.
    MessageHold::Begin();
    MessageHold::End();
    QTest::qWait(50);
    QCOMPARE(Shown(), once);
    ShowMessage(u"After."_s);
    QCOMPARE(Shown().size(), size_t(3));
}

void TestMessageHold::aHeldMessageKeepsItsKind_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::newRow("information") << MessageKind::Information;
    QTest::newRow("warning") << MessageKind::Warning;
    QTest::newRow("critical") << MessageKind::Critical;
}

void TestMessageHold::aHeldMessageKeepsItsKind()
{
    QFETCH(MessageKind, kind);
    MessageHold::Begin();
    ShowMessage(kind, u"It ended at once."_s);
    MessageHold::End();
    QTRY_COMPARE(services->messages.shown.size(), size_t(1));
    QCOMPARE(services->messages.shown.front().kind, kind);
    QCOMPARE(services->messages.shown.front().title, u"Orvane"_s);
}

void TestMessageHold::theLocksOwnMessagesPass()
{
    MessageHold::Begin();
    {
        const MessageHold::Passing passing;
        ShowMessage(u"Invalid Password, try again!"_s);
    }
    QCOMPARE(Shown(), std::vector<QString>{u"Invalid Password, try again!"_s});
    ShowMessage(u"Held."_s);
    QCOMPARE(Shown().size(), size_t(1));
    MessageHold::End();
    QTRY_COMPARE(Shown().size(), size_t(2));
}

// A program failing again and again behind a long lock: the first few tell what happened, the rest nothing
// new.
void TestMessageHold::aFloodBehindTheLockKeepsTheFirstTwenty()
{
    constexpr int Kept = 20;
    MessageHold::Begin();
    for (int i = 0; i < 100; ++i)
        ShowMessage(u"Failure %1"_s.arg(i));
    MessageHold::End();
    QTRY_COMPARE(Shown().size(), size_t(Kept));
    QTest::qWait(50);
    QCOMPARE(Shown().size(), size_t(Kept));
    QCOMPARE(Shown().front(), u"Failure 0"_s);
    QCOMPARE(Shown().back(), u"Failure %1"_s.arg(Kept - 1));
}

void TestMessageHold::theLockClosesWhatIsOpen_data()
{
    // Where a box was opened, whether it is still open when the lock comes, and how often the lock closes it.
    QTest::addColumn<bool>("lockOwn");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<int>("closed");

    QTest::newRow("the bar's, open") << false << true << 1;
    QTest::newRow("the bar's, closed before") << false << false << 0;
    QTest::newRow("the lock's own") << true << true << 0;
}

void TestMessageHold::theLockClosesWhatIsOpen()
{
    QFETCH(bool, lockOwn);
    QFETCH(bool, stillOpen);
    QFETCH(int, closed);

    int closings = 0;
    std::unique_ptr<MessageHold::Closable> box;
    {
        std::optional<MessageHold::Passing> passing;
        if (lockOwn)
            passing.emplace();
        box = std::make_unique<MessageHold::Closable>([&closings] { ++closings; });
    }
    if (!stillOpen)
        box.reset();
    MessageHold::Begin();
    QCOMPARE(closings, closed);
    // Once closed it is not closed again by the next lock.
    MessageHold::End();
    box.reset();
    MessageHold::Begin();
    QCOMPARE(closings, closed);
    MessageHold::End();
}

QTEST_GUILESS_MAIN(TestMessageHold)
#include "tst_message_hold.moc"
