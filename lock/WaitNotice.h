#pragma once

class QLabel;
class QPushButton;
class QRect;
class QWidget;

namespace Lock {
// A line in a password dialog that says how long to wait after a refused password; meanwhile the dialog's OK
// button is disabled. Empty while there is no wait.
QLabel* NewWaitNotice(QWidget* dialog, const QRect& place, QPushButton* ok);
} // namespace Lock
