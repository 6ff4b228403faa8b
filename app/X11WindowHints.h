#pragma once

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
