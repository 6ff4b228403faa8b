#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

// Hints to an X11 window manager that Qt's window flags cannot give.

// Asks an X11 window manager to offer only closing and minimizing for a window: no moving, no resizing, and
// no minimize or maximize box in its title bar. Qt's window flags always allow moving, and without the
// minimize function some window managers refuse a program's own request to minimize. Does nothing elsewhere.
void OfferOnlyCloseAndMinimize(QWidget* window);

// Asks the window manager to leave a top-level window out of the task bar and the pager. Call it before the
// window is first shown. Qt's tool windows are left out on Windows; X11 window managers differ, and the
// standard window state hint is what they all read. Does nothing elsewhere.
void KeepOffTaskBar(QWidget* window);

// Reserves a strip along the screen's left edge for a shown window, `width` pixels wide from `top` to
// `bottom` (inclusive, in the window's own pixels), through the standard strut hints, so that the window
// manager keeps other windows, maximized ones too, out of it. Window managers that do not read the hints let
// other windows cover the strip. Does nothing elsewhere.
void ReserveLeftStrip(QWidget* window, int width, int top, int bottom);
// Gives the strip back, as for a hidden or minimized window.
void ReleaseStrip(QWidget* window);

// The frame a window manager has put around a top-level window, read from the window tree: the outermost
// window that holds it, on the screen, and how far the window lies inside it. For window managers that
// neither report their frame nor tell the window where they put it (weston's); nothing when the window is not
// framed or not on X11.
struct TreeFrame {
    QRect outer;
    QMargins margins;
};
std::optional<TreeFrame> FrameFromWindowTree(QWidget* window);
