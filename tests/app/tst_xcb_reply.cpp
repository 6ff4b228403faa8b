#include "X11Connection.h"

#include <QTest>

#include <cstdlib>
#include <malloc.h>

// xcb hands its replies over to be freed; the reply type frees them when it goes.
class TestXcbReply : public QObject {
    Q_OBJECT
private slots:
    void freesWhatItHolds();
};

namespace {
// Large enough to show in the heap's count, small enough to come from the heap rather than its own mapping.
constexpr size_t ReplyBytes = 64 * 1024;

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Where the compiler must assume each new reply is read, so that it cannot leave the allocation out.
void* volatile lastReply = nullptr;

xcb_generic_error_t* NewReply()
{
    void* reply = std::malloc(ReplyBytes);
    lastReply = reply;
    return static_cast<xcb_generic_error_t*>(reply);
}
} // namespace

void TestXcbReply::freesWhatItHolds()
{
    const size_t before = HeapInUse();
    size_t held = 0;
    {
        const X11::XcbReply<xcb_generic_error_t> reply(NewReply());
        held = HeapInUse();
    }
    const size_t after = HeapInUse();
    QVERIFY2(held >= before + ReplyBytes, qPrintable(QString::number(held - before)));
    QCOMPARE(after, before);
}

QTEST_APPLESS_MAIN(TestXcbReply)
#include "tst_xcb_reply.moc"
