/*
 * Checks what a lock does to the message box, question, menu and file dialog while they are open.
 * The blocking calls do not return until their box closes, so LockWhileOpen() sets timers
 * beforehand, and these fire inside the box's own event loop. The flags they set are read once the
 * call has returned. FakeServices records the message that is shown again later.
 */
#include "Fakes.h"
#include "MessageService.h"
#include "WidgetServices.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The real message boxes, menus and file dialog when the screen locks: none stays open with its modal loop,
// and a message not yet read comes again after the unlock.
class TestWidgetServices : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void anOpenMessageComesAgainAfterTheUnlock();
    void anOpenQuestionTakesItsFirstChoice();
    void openMenusClose();
    void anOpenFileDialogIsCancelled();

private:
    // Locks once a box is open; a box the lock left open is closed later, and said so.
    void LockWhileOpen();
    bool boxWasOpen_ = false;
    bool leftOpen_ = false;
};

void TestWidgetServices::cleanup()
{
    // Some tests finish with the hold still on, and a failed check can leave it on too; it must
    // end here or the next test would start locked.
    if (MessageHold::Holding())
        MessageHold::End();
    QTest::qWait(0);
    boxWasOpen_ = leftOpen_ = false;
}

// Call this right before the blocking call. If no box is open after 50 ms, boxWasOpen_ stays false
// and the test fails.
void TestWidgetServices::LockWhileOpen()
{
    constexpr int OpenMs = 50;
    constexpr int PatienceMs = 3000;
    QTimer::singleShot(OpenMs, this, [this] {
        boxWasOpen_ = QApplication::activeModalWidget() != nullptr;
        MessageHold::Begin();
    });
    // Without this second timer, a box that ignored the lock would block the test inside its modal
    // loop.
    QTimer::singleShot(PatienceMs, this, [this] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            leftOpen_ = true;
            box->close();
        }
    });
}

void TestWidgetServices::anOpenMessageComesAgainAfterTheUnlock()
{
    FakeServices services;
    QtMessageService boxes;
    LockWhileOpen();
    boxes.ShowMessage(u"The program ended at once."_s, u"Orvane"_s);
    QVERIFY(boxWasOpen_);
    QVERIFY(!leftOpen_);
    QVERIFY(services.messages.shown.empty());
    MessageHold::End();
    QTRY_COMPARE(services.messages.shown.size(), size_t(1));
    QCOMPARE(services.messages.shown.front().text, u"The program ended at once."_s);
}

void TestWidgetServices::anOpenQuestionTakesItsFirstChoice()
{
    FakeServices services;
    QtMessageService boxes;
    LockWhileOpen();
    const int choice =
        boxes.Ask(u"The settings could not be saved."_s, u"Orvane"_s, {u"&Retry"_s, u"&Quit"_s});
    QVERIFY(boxWasOpen_);
    QVERIFY(!leftOpen_);
    // Choices are numbered from 0 in the order given, so 0 is "&Retry".
    QCOMPARE(choice, 0);
}

void TestWidgetServices::openMenusClose()
{
    QtMessageService boxes;
    QMenu menu;
    menu.addAction(u"Run"_s);
    menu.popup(QPoint(10, 10));
    QTRY_VERIFY(menu.isVisible());
    MessageHold::Begin();
    QVERIFY(!menu.isVisible());
    QVERIFY(!QApplication::activePopupWidget());
}

void TestWidgetServices::anOpenFileDialogIsCancelled()
{
    QtFileDialogService files;
    LockWhileOpen();
    const auto chosen = files.OpenFile(nullptr, u"Program"_s, {u"Programs"_s}, QDir::tempPath());
    QVERIFY(boxWasOpen_);
    QVERIFY(!leftOpen_);
    QVERIFY(!chosen);
}

QTEST_MAIN(TestWidgetServices)
#include "tst_widget_services.moc"
