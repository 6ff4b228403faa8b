#pragma once

#include <QPushButton>

// A push button whose caption wraps onto more lines when the button is too narrow for it, as the bar's
// narrow buttons need, and is set smaller where even that does not fit. The "&" access key works as on any
// push button.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrapButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
