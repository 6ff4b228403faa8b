#pragma once

#include <QPushButton>

// A user button: the button's icon before its caption, the caption ending in "…" where it is too long for the
// button, and the whole caption as its accessible name. A "&" in the caption marks the key that presses the
// button with Alt, as on every button of the window; the key works also when the caption is shortened.
class UserButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int IconSide = 16;

    explicit UserButton(const QString& designCaption, QWidget* parent);

    void SetCaption(const QString& caption, const QIcon& icon = QIcon());
    void SetIcon(const QIcon& icon);
    QString Caption() const { return caption_; }

    // The caption as it reads on the screen, without the marks of its Alt key.
    static QString VisibleText(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowCaption();
    // The room the style leaves the caption beside the icon.
    int TextRoom() const;

    QString caption_;
};
