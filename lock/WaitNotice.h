#pragma once

#include <QLabel>

#include <functional>

class QRect;
class QWidget;

namespace Lock {
// A line in a password dialog that says how long to wait after a refused password; empty while there is no
// wait. A try made during the wait (OK, Enter) is held and made as the wait ends, and the line says so: what
// was typed is neither lost nor checked any sooner.
class WaitNotice : public QLabel {
    Q_OBJECT
public:
    WaitNotice(QWidget* dialog, const QRect& place);

    // Makes the try at once, or holds it until the wait ends; a later try takes the place of a held one.
    void TryAfterWait(std::function<void()> attempt);
    // Forgets a held try: its dialog was closed.
    void Forget();
    bool HoldsTry() const { return bool(held_); }

private:
    void Update();

    std::function<void()> held_;
};
} // namespace Lock
