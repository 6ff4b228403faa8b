#include "WrapButton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

WrapButton::WrapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

QFont WrapButton::FittingFont(const QString& caption, const QRect& area, int flags) const
{
    // A caption longer than the button was designed for (a translation, most often) is set smaller until its
    // longest word fits the width and its lines the height, down to a size still readable.
    QFont fitting = font();
    const qreal smallest = std::min(fitting.pointSizeF(), SmallestPointSize);
    while (fitting.pointSizeF() > smallest) {
        const QRect needed = QFontMetrics(fitting).boundingRect(area, flags, caption);
        if (needed.width() <= area.width() && needed.height() <= area.height())
            break;
        fitting.setPointSizeF(std::max(smallest, fitting.pointSizeF() - PointSizeStep));
    }
    return fitting;
}

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // The style's content margins leave too little room in a button this narrow; keep clear of the bevel
    // only.
    const int bevel = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    QRect textArea = rect().marginsRemoved(QMargins(bevel, bevel, bevel, bevel));
    if (isDown() || isChecked())
        textArea.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.setFont(FittingFont(caption, textArea, flags));
    painter.drawItemText(textArea, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}
