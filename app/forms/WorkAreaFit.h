#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

// Keeps a framed window inside its screen's work area: the screen less the strips that panels reserve. A
// window laid out for 96 dots per inch can be taller than the screen at a large scale factor, or open under a
// task bar; it is then moved in, and made smaller where even that is not enough.
class WorkAreaFit : public QObject {
    Q_OBJECT
public:
    // Watches `window` from now on; it owns the watcher. Frameless windows (the lock, the splash) place
    // themselves and are left alone.
    static void Keep(QWidget* window);

    // Where a window whose client is at `client`, framed by `frame`, goes so the frame lies inside `area`:
    // moved as little as it takes, and shrunk only where the frame is larger than the area.
    static QRect Fitted(const QRect& client, const QMargins& frame, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WorkAreaFit(QWidget* window);
    void Fit();

    QWidget* window_;
    // The window manager frames a window some time after it is shown, moving it as it does; until then its
    // moves are the window manager's, not the user's, and are checked too, as is the frame now and then.
    bool settling_ = false;
    QElapsedTimer settlingFor_;
    QTimer settleChecks_;
};
