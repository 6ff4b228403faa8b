/*
 * Grabs the keyboard and the pointer on the X root window, and keeps in `current` which grab the
 * lock uses. CurrentInputGrab() gives the one a ScopedInputGrab has put there, or else the
 * default. TakeInputPatiently() calls a grab's Take() until the answer is something other than
 * "taken" or the time is up.
 */
#include "InputGrab.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace Lock {
namespace {
constexpr int RetryPauseMs = 50;

class X11InputGrab : public InputGrab {
public:
    Result Take(QWidget* window) override;
    void Release() override;
};

InputGrab::Result X11InputGrab::Take([[maybe_unused]] QWidget* window)
{
#ifdef ORVANE_HAS_XCB
    xcb_connection_t* connection = X11::Connection();
    if (!connection)
        return Result::NotSupported;
    const xcb_window_t root = X11::RootOf(connection, xcb_window_t(window->winId()));
    // On the root window, with the program's own windows still served as usual: what is meant for another
    // window ends at the root, where nobody takes it.
    const X11::XcbReply<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!keyboard || keyboard->status != XCB_GRAB_STATUS_SUCCESS)
        return Result::KeyboardTaken;
    const X11::XcbReply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 1, root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS) {
        // The keyboard is already held here and must not stay so alone. Nothing waits for a reply
        // to the ungrab, so the flush sends it.
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return Result::PointerTaken;
    }
    return Result::Held;
#else
    return Result::NotSupported;
#endif
}

void X11InputGrab::Release()
{
#ifdef ORVANE_HAS_XCB
    if (xcb_connection_t* connection = X11::Connection()) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
#endif
}

// Where no test has put another in place, the default one.
InputGrab* current = nullptr;
} // namespace

InputGrab& OwnInputGrab()
{
    static X11InputGrab grab;
    return grab;
}

void PrepareInputSoon(int delayMs)
{
    // The grab is looked up when the timer fires, not now, so one put in place meanwhile is the
    // one prepared.
    QTimer::singleShot(delayMs, qApp, [] { CurrentInputGrab().Prepare(); });
}

InputGrab& CurrentInputGrab()
{
    return current ? *current : DefaultInputGrab();
}

ScopedInputGrab::ScopedInputGrab(InputGrab& grab) : previous_(current)
{
    // previous_ has the old value by now, so scopes can nest, provided they end in reverse order.
    current = &grab;
}

ScopedInputGrab::~ScopedInputGrab()
{
    current = previous_;
}

InputGrab::Result TakeInputPatiently(InputGrab& grab, QWidget* window, int patienceMs)
{
    const QDeadlineTimer deadline(patienceMs);
    for (;;) {
        const InputGrab::Result result = grab.Take(window);
        const bool taken =
            result == InputGrab::Result::KeyboardTaken || result == InputGrab::Result::PointerTaken;
        // Looked at after each try, so a patience of 0 still makes one. With 120 ms and quick
        // answers, tries come at about 0, 50, 100 and 150 ms.
        if (!taken || deadline.hasExpired())
            return result;
        // Blocks the calling thread; no events are handled meanwhile.
        QThread::msleep(RetryPauseMs);
    }
}
} // namespace Lock
