#pragma once

class QWidget;

namespace Lock {
// Asks the window manager to leave a top-level window out of the task bar and the pager. Call it before the
// window is first shown. A tool window is already left out on Windows; X11 window managers differ, and the
// standard window state hint is what they all read.
void KeepOffTaskBar(QWidget* window);
} // namespace Lock
