#pragma once

#include <QList>

class QWidget;

namespace Lock {
// Keeps a window that the window manager does not manage (the lock) in front of every other window on the
// screen but the few given, which stay in front of it: the program's own dialogs. Where another window shows
// above one of those, the cover goes on top of everything, so it rather hides a dialog than lets anything
// else show. Does nothing where the display is not X11.
void KeepCoverInFront(QWidget* cover, const QList<QWidget*>& inFront);
} // namespace Lock
