#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// Keeps a top-level window's outer rectangle, the window manager's frame included, at one place and size.
// The frame is known only once the window is on screen, so the client is sized again whenever the window
// moves or changes size; a window moved away is put back. Where the window manager refuses the place (a panel
// in the corner), its answer is kept instead of asking again and again.
// The client never gets smaller than the window's minimum size hint, what its controls need: under a frame
// thicker than the outer size allows, the outer rectangle grows instead.
// While the window is shown it reserves the strip of the screen's left edge that it covers, so maximized
// windows stay beside it; hidden or minimized, it gives the strip back.
class PinnedWindow : public QObject {
    Q_OBJECT
public:
    PinnedWindow(QWidget* window, const QRect& outer);

    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window manager's frame around the window: as Qt knows it, else as the window tree shows it.
    QMargins Frame() const;
    QMargins ReportedFrame() const;
    // Sizes the window again once the window tree shows its frame, for window managers that frame a window
    // without telling it.
    void CheckFrameInTree(int triesLeft);
    void ReserveStrip();
    void GiveStripBack();

    QWidget* window_;
    std::optional<QRect> reserved_;
    QRect outer_;
    std::optional<QPoint> correctedFrom_;
    std::optional<QPoint> managerPlace_;
};
