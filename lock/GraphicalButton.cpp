#include "GraphicalButton.h"

#include "TextFit.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace Lock {
namespace {
constexpr int PictureSize = 32;
constexpr int Margin = 2;
// The focus frame lies just inside the button's bevel.
constexpr int FocusInset = 3;
constexpr int CaptionFlags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap | Qt::TextShowMnemonic;
// A caption takes at most this share of the button's height, leaving the rest to the picture.
constexpr qreal CaptionShare = 0.6;
} // namespace

GraphicalButton::GraphicalButton(const QIcon& picture, const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    setIcon(picture);
    setIconSize(QSize(PictureSize, PictureSize));
    setText(caption);
    // A caption may carry soft hyphens, where a long word may break across the button's two lines; what a
    // screen reader says has none.
    QString spoken = caption;
    spoken.remove(QChar(0x00AD));
    setAccessibleName(spoken);
    setFocusPolicy(Qt::StrongFocus);
}

QSize GraphicalButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return {std::max(caption.width(), PictureSize) + 4 * Margin, PictureSize + caption.height() + 4 * Margin};
}

QRect GraphicalButton::CaptionRoom() const
{
    return rect().adjusted(Margin, Margin, -Margin, -Margin);
}

QFont GraphicalButton::CaptionFont() const
{
    const QRect room = CaptionRoom();
    return TextFit::FittingFont(font(), QSize(room.width(), int(room.height() * CaptionShare)), CaptionFlags,
                                text(), this);
}

QRect GraphicalButton::CaptionRect() const
{
    const QRect room = CaptionRoom();
    return QFontMetrics(CaptionFont(), this).boundingRect(room, CaptionFlags, text()) & room;
}

void GraphicalButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // The caption sits at the bottom and the picture is centred in the room left above it, made smaller where
    // a long caption leaves too little; both move by a pixel while the button is held down.
    const int shift = isDown() ? 1 : 0;
    const QRect caption = CaptionRect().translated(shift, shift);
    const QRect above(rect().left(), rect().top() + Margin, width(), caption.top() - rect().top() - Margin);
    const int side = std::max(0, std::min({iconSize().width(), above.height(), above.width() - 2 * Margin}));
    QRect picture(0, 0, side, side);
    picture.moveCenter(above.center());
    picture.translate(shift, shift);
    icon().paint(&painter, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setFont(CaptionFont());
    painter.drawItemText(caption, CaptionFlags, palette(), isEnabled(), text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Shown however the focus came: the lock opens with a button focused, before any key was pressed, and
        // a style draws the frame only after a key moved the focus.
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.rect = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void GraphicalButton::keyPressEvent(QKeyEvent* event)
{
    // Only the plain key presses the button: Alt+Space is the window menu's key, and a key with a modifier is
    // meant for the window manager or a program behind the lock, which the lock swallows.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            break;
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (!plain)
            break;
        QAbstractButton::keyPressEvent(event);
        return;
    default:
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->ignore();
}
} // namespace Lock
