#pragma once

#include <QPointer>
#include <QWidget>

namespace Lock {
// A piece of the lock laid over a window that the window manager keeps above the lock's dialogs (a panel): it
// shows what the lock shows at that place, and takes the clicks meant for the window below it.
class CoverPatch : public QWidget {
    Q_OBJECT
public:
    explicit CoverPatch(QWidget* cover);

    // Lays the patch over a place of the screen, in front of everything.
    void Cover(const QRect& place);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> cover_;
};
} // namespace Lock
