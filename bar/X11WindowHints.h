#pragma once

class QWidget;

// Asks an X11 window manager to offer only closing and minimizing for a window: no moving, no resizing, and
// no minimize or maximize box in its title bar. Qt's window flags always allow moving, and without the
// minimize function some window managers refuse a program's own request to minimize. Does nothing elsewhere.
void OfferOnlyCloseAndMinimize(QWidget* window);
