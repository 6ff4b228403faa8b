/*
 * Keeps the full caption in caption_ and derives the displayed text from it again whenever the
 * caption, icon, size, font or style changes. Shortening therefore never loses anything, and a
 * wider button shows the whole caption again.
 */
#include "UserButton.h"

#include <QEvent>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// What Qt's styles put between a button's icon and its text.
constexpr int IconTextGap = 4;
} // namespace

UserButton::UserButton(const QString& designCaption, QWidget* parent) : QPushButton(parent)
{
    setIconSize(QSize(IconSide, IconSide));
    SetCaption(designCaption);
}

void UserButton::SetCaption(const QString& caption, const QIcon& icon)
{
    // The icon goes first, because ShowCaption() measures the room left beside it.
    setIcon(icon);
    caption_ = caption;
    ShowCaption();
}

void UserButton::SetIcon(const QIcon& icon)
{
    setIcon(icon);
    ShowCaption();
}

QString UserButton::VisibleText(const QString& caption)
{
    QString visible;
    visible.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips a mark and takes the next character as it is: "Save && E&xit" reads "Save & Exit".
        // A lone "&" at the end is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        visible += caption[i];
    }
    return visible;
}

int UserButton::TextRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Contents 100 wide leave 80 for the text beside a 16 pixel icon.
    const int iconRoom = icon().isNull() ? 0 : iconSize().width() + IconTextGap;
    return std::max(0, contents.width() - iconRoom);
}

void UserButton::ShowCaption()
{
    const QString visible = VisibleText(caption_);
    setAccessibleName(visible);
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(visible) <= TextRoom()) {
        setText(caption_);
        return;
    }
    QString shortened = metrics.elidedText(visible, Qt::ElideRight, TextRoom());
    // The marks are already resolved in this text, so a remaining "&" is doubled to show as
    // itself. setText() also resets the shortcut, which is why the caption's key is set after it.
    setText(shortened.replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The shortened text marks no key; the caption's own still presses the button.
    setShortcut(QKeySequence::mnemonic(caption_));
}

void UserButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    ShowCaption();
}

void UserButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ShowCaption();
}
