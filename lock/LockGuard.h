#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class Form;
class QWidget;

namespace Lock {
class CoverPatch;

// What holds while the lock window is up: the keyboard and the pointer stay the program's, the lock stays in
// front of everything but the program's own dialogs and message boxes, and every other window of the program
// (the bar first) takes no input and cannot be closed until the lock goes. Made when the lock window is
// loaded, destroyed when it is unloaded, which gives everything back.
class LockGuard : public QObject {
    Q_OBJECT
public:
    // keepsInput tells the lock's own windows, which stay usable.
    LockGuard(QWidget* cover, std::function<bool(const Form*)> keepsInput);
    ~LockGuard() override;
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

    // Takes the grab again, puts the lock back in front and gives it the keyboard if no window of the lock
    // has it. Runs often while locked: another program's new window, or a popup of our own that let the grab
    // go, is dealt with within moments.
    void Enforce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnforceSoon();
    QList<QWidget*> WindowsInFront() const;
    void LayPatches(const QList<QRect>& devicePlaces);

    QPointer<QWidget> cover_;
    QList<QPointer<QWidget>> disabled_;
    std::vector<std::unique_ptr<CoverPatch>> patches_;
    QTimer keeper_;
    bool enforceQueued_ = false;
};
} // namespace Lock
