#include "TextFit.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace TextFit {
namespace {
// The smallest a text is drawn, against the font it was given: a translation half as long again as the
// English text fits well above it.
constexpr qreal Smallest = 0.5;
constexpr qreal Step = 0.05;

QFont Scaled(QFont font, qreal factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    return font;
}
} // namespace

QFont FittingFont(const QFont& font, const QSize& room, int flags, const QString& text,
                  const QPaintDevice* device)
{
    const QRect place(QPoint(0, 0), room);
    for (qreal factor = 1; factor > Smallest; factor -= Step) {
        const QFont tried = Scaled(font, factor);
        // A word wider than the place sticks out of the rectangle needed.
        const QSize needed = QFontMetrics(tried, device).boundingRect(place, flags, text).size();
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return tried;
    }
    return Scaled(font, Smallest);
}

void FitText(QLabel* label)
{
    const QFont base = label->window()->font();
    const int flags =
        int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextShowMnemonic;
    label->setFont(FittingFont(base, label->contentsRect().size(), flags, label->text(), label));
}
} // namespace TextFit
