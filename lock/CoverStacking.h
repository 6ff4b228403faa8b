#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

class QWidget;

namespace Lock {
// Keeps a window that the window manager does not manage (the lock) in front of every other window on the
// screen but the few given, which stay in front of it: the program's own dialogs. A window manager may keep
// some windows (a panel) above any dialog; those show above the cover too, and their places on the screen are
// returned, so that patches (the caller's own unmanaged windows, left out of the reckoning) can be laid over
// them. A window of the lock's own from outside the program (`underCover`, the lock guard's cover; 0 for
// none) is kept right below the cover. Does nothing where the display is not X11.
QList<QRect> KeepCoverInFront(QWidget* cover, const QList<QWidget*>& inFront, const QList<QWidget*>& patches,
                              quint32 underCover = 0);
} // namespace Lock
