#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// Keeps a top-level window's outer rectangle, the window manager's frame included, at one place and size.
// The frame is known only once the window is on screen, so the client is sized again whenever the window
// moves or changes size; a window moved away is put back. Where the window manager refuses the place (a panel
// in the corner), its answer is kept instead of asking again and again.
class PinnedWindow : public QObject {
    Q_OBJECT
public:
    PinnedWindow(QWidget* window, const QRect& outer);

    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QRect outer_;
    std::optional<QPoint> correctedFrom_;
    std::optional<QPoint> managerPlace_;
};
