#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Each picture is also drawn at twice its size, "name@2x.ext" beside "name.ext", for screens of two device
// pixels to a pixel; these load the pair so such a screen shows the sharp drawing, not an enlarged one.

// "name@2x.ext" for "name.ext".
QString DoubleSizePath(const QString& path);

// The icon with the double-size images added, whatever the screens were when it was made (QIcon adds them
// by itself only when a screen of a higher ratio is already there).
QIcon SharpIcon(const QString& path);

// The picture for a widget of the given device pixel ratio: the double-size drawing at a ratio above 1,
// when there is one.
QPixmap SharpPixmap(const QString& path, qreal devicePixelRatio);
