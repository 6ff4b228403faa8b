#pragma once

#include <QObject>

struct wl_display;
class QSocketNotifier;

// Says when the user has left the seat alone for a while, as the Wayland compositor tells it
// (ext-idle-notify-v1): the idle lock of a Wayland session, where the X screen saver sees nothing. A
// connection of its own beside Qt's, since the bar may run through XWayland.
class WaylandIdleWatch : public QObject {
    Q_OBJECT
public:
    explicit WaylandIdleWatch(QObject* parent = nullptr);
    ~WaylandIdleWatch() override;

    // False where there is nothing to watch: no Wayland display, or a compositor without the protocol.
    bool Start(int idleMs);

    struct Objects;

signals:
    void Idle();
    void Resumed();

private:
    void Dispatch();

    wl_display* display_ = nullptr;
    Objects* objects_ = nullptr;
    QSocketNotifier* incoming_ = nullptr;
};
