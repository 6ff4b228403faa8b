/*
 * Paints this process's offscreen windows into the buffers of the session lock's outputs and feeds
 * the seat's keys and clicks back to them. An event filter on the application notices changes in
 * the windows and starts a short timer, whose timeout draws the outputs; the lock's own requests
 * to draw take the same way. Input arrives through the listeners set in the constructor, is queued
 * to the event loop and then goes to the window with the focus or under the pointer. The
 * QApplication must exist first, as the constructor uses it and its event dispatcher.
 */
#include "LockMirror.h"

#include "KeyTranslation.h"
#include "WaylandSessionLock.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// Qt Gui's entries for input from a platform, the ones Qt's own test library feeds; declared in Qt's public
// QtTest headers, which this program does not otherwise need.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace Lock {
namespace {
// At most one picture a screen frame; a blinking caret or a typed character costs one redraw.
constexpr int DrawDelayMs = 16;
// Linux's numbers for the pointer's buttons (linux/input-event-codes.h).
constexpr std::uint32_t LeftButton = 0x110;
constexpr std::uint32_t RightButton = 0x111;
constexpr std::uint32_t MiddleButton = 0x112;

// Other buttons become NoButton, which DeliverButton drops.
Qt::MouseButton QtButton(std::uint32_t button)
{
    switch (button) {
    case LeftButton:
        return Qt::LeftButton;
    case RightButton:
        return Qt::RightButton;
    case MiddleButton:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

// Drawing and hit testing both take the height from here, so a click finds the title bar where it
// was painted.
int TitleHeight()
{
    constexpr int TitlePadding = 8;
    return QFontMetrics(QApplication::font()).height() + TitlePadding;
}

ulong Now()
{
    return ulong(QDateTime::currentMSecsSinceEpoch());
}
} // namespace

// The lock is kept by reference and its listeners point back here, so it must outlive the event
// loop's use of this object.
LockMirror::LockMirror(WaylandSessionLock& lock, std::function<QWidget*()> cover)
    : lock_(lock), cover_(std::move(cover))
{
    // Requests made while the timer runs share its one drawing: asked at 0, 5 and 12 ms, the
    // windows are drawn once, at 16 ms.
    drawTimer_.setSingleShot(true);
    drawTimer_.setInterval(DrawDelayMs);
    connect(&drawTimer_, &QTimer::timeout, this, [this] {
        for (int output : lock_.Outputs())
            Draw(output);
    });
    connect(&repeatTimer_, &QTimer::timeout, this, [this] { Repeat(); });

    // Queued: a listener runs inside the Wayland dispatch, which a modal dialog's event loop must not be in.
    WaylandSessionLock::Listeners listeners = lock_.CurrentListeners();
    // The copy of the current listeners keeps those set earlier, such as `finished`. This one
    // needs no queue, since it only starts a timer.
    listeners.needsDrawing = [this](int) { DrawSoon(); };
    listeners.key = [this](std::uint32_t keysym, const std::string& text, bool pressed) {
        const Key key{keysym, QString::fromStdString(text), pressed};
        QMetaObject::invokeMethod(
            this, [this, key] { DeliverKey(key, false); }, Qt::QueuedConnection);
    };
    // The output's number is dropped: every output shows the windows at the same place, so the
    // position alone finds the window.
    listeners.button = [this](int, double x, double y, std::uint32_t button, bool pressed) {
        QMetaObject::invokeMethod(
            this, [this, x, y, button, pressed] { DeliverButton(x, y, button, pressed); },
            Qt::QueuedConnection);
    };
    lock_.SetListeners(std::move(listeners));

    auto* incoming = new QSocketNotifier(lock_.Descriptor(), QSocketNotifier::Read, this);
    // A broken connection ends the event loop with 1; nothing here asks for an unlock.
    connect(incoming, &QSocketNotifier::activated, this, [this] {
        if (!lock_.Dispatch())
            QCoreApplication::exit(1);
    });
    // Whatever the windows' answers asked of the compositor goes out before the thread sleeps.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { lock_.Flush(); });
    // On the application the filter also sees dialogs made later, without their having to
    // register.
    qApp->installEventFilter(this);
}

LockMirror::~LockMirror()
{
    qApp->removeEventFilter(this);
}

// Watches only: false lets the event go on to its widget. While drawing_ is set, events are passed
// over, because render() makes the widgets paint and that would ask for the next drawing without
// end.
bool LockMirror::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || drawing_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
        if (widget->isWindow()) {
            // Taken out and put at the end, a window stands in the list once, the last shown or
            // activated in front. Destroyed windows leave null pointers, which WindowsBottomUp
            // skips.
            stacking_.removeAll(widget);
            stacking_.append(widget);
        }
        DrawSoon();
        break;
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        DrawSoon();
        break;
    default:
        break;
    }
    return false;
}

void LockMirror::DrawSoon()
{
    // A running timer is not started anew: a steady flow of events would otherwise put the drawing
    // off again and again.
    if (!drawTimer_.isActive())
        drawTimer_.start();
}

void LockMirror::DrawAll()
{
    for (int output : lock_.Outputs())
        Draw(output);
}

// The cover goes first wherever it stands in stacking_. With dialogs A and B shown in that order,
// activating A gives cover, B, A.
QList<QWidget*> LockMirror::WindowsBottomUp() const
{
    QWidget* cover = cover_();
    QList<QWidget*> windows;
    if (cover && cover->isVisible())
        windows.append(cover);
    for (const QPointer<QWidget>& window : stacking_) {
        if (window && window != cover && window->isVisible() && window->isWindow())
            windows.append(window);
    }
    // A modal message stays in front of what it blocks, whichever was touched last.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && windows.removeAll(modal) > 0)
        windows.append(modal);
    return windows;
}

void LockMirror::Draw(int output)
{
    int width = 0;
    int height = 0;
    int stride = 0;
    int scale = 1;
    // Null when the output has no size yet or no free buffer; in the second case the lock asks for
    // a drawing again once a buffer comes back.
    std::uint32_t* pixels = lock_.BeginDrawing(output, &width, &height, &stride, &scale);
    if (!pixels)
        return;
    // The image wraps the lock's memory without a copy, so painting writes straight into the
    // buffer that Present hands over.
    QImage image(reinterpret_cast<uchar*>(pixels), width, height, stride, QImage::Format_RGB32);
    // Lets the windows paint in their own units: at scale 2 a window at (100, 50) starts at pixel
    // (200, 100).
    image.setDevicePixelRatio(scale);
    const QList<QWidget*> windows = WindowsBottomUp();
    drawing_ = true;
    {
        // The block ends the painter before Present gives the pixels away.
        QPainter painter(&image);
        const QWidget* cover = cover_();
        // A reused buffer still holds an older picture, so all of it is filled. Width and height
        // are pixels here; at scale 2 the rectangle is larger than the picture and is clipped.
        painter.fillRect(QRect(0, 0, width, height),
                         cover ? cover->palette().color(cover->backgroundRole()) : QColor(Qt::black));
        for (QWidget* window : windows) {
            DrawTitleBar(painter, window);
            window->render(&painter, window->geometry().topLeft(), QRegion(),
                           QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    drawing_ = false;
    lock_.Present(output);
}

// With a title height of 24, a window of 300x200 at (100, 100) has a frame of 300x224 at (100,
// 76).
QRect LockMirror::FrameOf(const QWidget* window) const
{
    if (window == cover_())
        return window->geometry();
    return window->geometry().adjusted(0, -TitleHeight(), 0, 0);
}

QRect LockMirror::CloseBoxOf(const QWidget* window) const
{
    const QRect frame = FrameOf(window);
    const int side = TitleHeight();
    // QRect::right() is the last column inside, hence the + 1: for a frame from 100 to 399 and a
    // side of 24 the box covers 376 to 399.
    return QRect(frame.right() - side + 1, frame.top(), side, side);
}

void LockMirror::DrawTitleBar(QPainter& painter, const QWidget* window) const
{
    if (window == cover_())
        return;
    const QRect frame = FrameOf(window);
    const QRect title(frame.topLeft(), QSize(frame.width(), TitleHeight()));
    const bool active = window == QApplication::activeWindow();
    const QPalette& palette = window->palette();
    painter.fillRect(title, palette.color(active ? QPalette::Highlight : QPalette::Mid));
    painter.setPen(palette.color(active ? QPalette::HighlightedText : QPalette::WindowText));
    painter.setFont(QApplication::font());
    constexpr int TitleIndent = 6;
    const QRect closeBox = CloseBoxOf(window);
    painter.drawText(title.adjusted(TitleIndent, 0, -closeBox.width(), 0), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    if (window->windowFlags() & Qt::WindowCloseButtonHint ||
        !(window->windowFlags() & Qt::CustomizeWindowHint))
        painter.drawText(closeBox, Qt::AlignCenter, QStringLiteral("\u2715"));
    painter.setPen(palette.color(QPalette::Dark));
    // drawRect paints its right and bottom lines one unit beyond the rectangle's size, so it is
    // made smaller by one to stay in the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

// Searches from the front, so the window seen at that place wins; the frame counts, which lets a
// click on a title bar find its window.
QWidget* LockMirror::WindowAt(const QPoint& place) const
{
    const QList<QWidget*> windows = WindowsBottomUp();
    for (auto window = windows.crbegin(); window != windows.crend(); ++window) {
        if (FrameOf(*window).contains(place))
            return *window;
    }
    return nullptr;
}

// Read at the time of delivery, so a repeated key carries the modifiers held by then.
Qt::KeyboardModifiers LockMirror::Modifiers() const
{
    const WaylandSessionLock::Modifiers held = lock_.CurrentModifiers();
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, held.shift);
    modifiers.setFlag(Qt::ControlModifier, held.control);
    modifiers.setFlag(Qt::AltModifier, held.alt);
    modifiers.setFlag(Qt::MetaModifier, held.meta);
    return modifiers;
}

// An event from the seat, be it a release or a modifier, stops the running repeat; a press of
// another kind of key then starts its own. A repeat rate of 0 means no repeating.
void LockMirror::DeliverKey(const Key& key, bool repeated)
{
    if (!repeated) {
        repeatTimer_.stop();
        if (key.pressed && !IsModifierKeysym(key.keysym) && lock_.RepeatRate() > 0) {
            repeating_ = key;
            repeatTimer_.start(lock_.RepeatDelayMs());
        }
    }
    // Without a focus window the front one gets the key.
    QWindow* target = QGuiApplication::focusWindow();
    if (!target) {
        const QList<QWidget*> windows = WindowsBottomUp();
        target = windows.isEmpty() ? nullptr : windows.last()->windowHandle();
    }
    if (!target)
        return;
    const int qtKey = QtKeyForKeysym(key.keysym);
    const Qt::KeyboardModifiers modifiers = Modifiers();
    // Shortcuts have the first say; a press that one of them took is not delivered as a key as
    // well.
    if (key.pressed && qt_sendShortcutOverrideEvent(target, Now(), qtKey, modifiers, key.text, repeated))
        return;
    qt_handleKeyEvent(target, key.pressed ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers, key.text,
                      repeated);
}

void LockMirror::Repeat()
{
    constexpr int MsPerSecond = 1000;
    // The first wait was the delay; from here on the rate counts, so 25 a second gives 40 ms. The
    // rate can become 0 while a key is held, and max keeps that from dividing by zero.
    repeatTimer_.setInterval(MsPerSecond / std::max(1, lock_.RepeatRate()));
    DeliverKey(repeating_, true);
}

void LockMirror::DeliverButton(double x, double y, std::uint32_t button, bool pressed)
{
    const Qt::MouseButton which = QtButton(button);
    if (which == Qt::NoButton)
        return;
    const QPointF global(x, y);
    QWidget* window = WindowAt(global.toPoint());
    if (!window || !window->windowHandle())
        return;
    // Qt is given the buttons as they are after the event: a left press includes the left button,
    // its release no longer does.
    buttons_.setFlag(which, pressed);
    // The window manager's part: a press raises the window it lands on and gives it the keyboard, unless a
    // modal message blocks it.
    if (pressed && window != cover_() &&
        (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == window))
        window->activateWindow();
    // The title bar is this process's own: its close box closes the window, as the box of a window manager's.
    if (!window->geometry().contains(global.toPoint())) {
        // Acts on the release, and not while another window's modal message is up.
        if (!pressed && window != cover_() && CloseBoxOf(window).contains(global.toPoint()) &&
            (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == window))
            window->close();
        DrawSoon();
        return;
    }
    // Qt wants the place within the window too: (410, 330) on a window at (400, 300) is (10, 30).
    const QPointF local = global - window->geometry().topLeft();
    qt_handleMouseEvent(window->windowHandle(), local, global, buttons_, which,
                        pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, Modifiers(),
                        int(Now()));
}
} // namespace Lock
