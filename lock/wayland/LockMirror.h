#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>

class QPainter;
class QWidget;

namespace Lock {
class WaylandSessionLock;

// Shows the lock's windows, which this process makes on Qt's offscreen platform, on every lock surface of the
// session lock, and gives them what the seat types and clicks. Each output shows the windows as the primary
// screen of the X11 lock shows them: the lock picture at the top-left with its buttons, the dialogs and their
// messages in front of it. The same windows and the same code as on X11, so the lock looks and behaves alike.
// Keys and clicks go in through Qt's own routing (shortcuts, default buttons, modality), as a platform
// plugin's would.
class LockMirror : public QObject {
    Q_OBJECT
public:
    // `cover` gives the lock window, which lies under every other window.
    LockMirror(WaylandSessionLock& lock, std::function<QWidget*()> cover);
    ~LockMirror() override;

    // Draws every output now, e.g. once the windows exist.
    void DrawAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        std::uint32_t keysym = 0;
        QString text;
        bool pressed = false;
    };

    void DrawSoon();
    void Draw(int output);
    QList<QWidget*> WindowsBottomUp() const;
    // Where a window lies with its title bar, which this process draws as a window manager would: the lock
    // window has none, every dialog and message its title and a close box.
    QRect FrameOf(const QWidget* window) const;
    QRect CloseBoxOf(const QWidget* window) const;
    void DrawTitleBar(QPainter& painter, const QWidget* window) const;
    QWidget* WindowAt(const QPoint& place) const;
    void DeliverKey(const Key& key, bool repeated);
    void DeliverButton(double x, double y, std::uint32_t button, bool pressed);
    void Repeat();
    Qt::KeyboardModifiers Modifiers() const;

    WaylandSessionLock& lock_;
    std::function<QWidget*()> cover_;
    QList<QPointer<QWidget>> stacking_; // bottom first
    QTimer drawTimer_;
    QTimer repeatTimer_;
    Key repeating_;
    Qt::MouseButtons buttons_;
    bool drawing_ = false;
};
} // namespace Lock
