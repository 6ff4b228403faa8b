#pragma once

#include <QDialog>

class QPushButton;

namespace Lock {
// A dialog box that is a window of its own: listed in the task bar, with a close box and a fixed size. Enter
// presses its default button and Esc its cancel button, as a click on that button would.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    DialogWindow(const QString& caption, const QSize& clientSize);

    void SetDefaultButton(QPushButton* button);
    void SetCancelButton(QPushButton* button);

    void reject() override;

private:
    QPushButton* cancel_ = nullptr;
};
} // namespace Lock
