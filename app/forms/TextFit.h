#pragma once

#include <QFont>

class QLabel;
class QPaintDevice;
class QSize;
class QString;

namespace TextFit {
// Controls of fixed sizes are made for the English texts; a translation may run longer. The font in which
// `text`, laid out with `flags`, fits `room`: `font` itself, or made smaller in steps as far as it must, down
// to half its size. A wrap breaks lines between words only, so each word must fit the width.
QFont FittingFont(const QFont& font, const QSize& room, int flags, const QString& text,
                  const QPaintDevice* device);

// Gives a label the font in which its text fits its place: its window's font, or smaller for a long text.
// Called again whenever its text changes.
void FitText(QLabel* label);
} // namespace TextFit
