#pragma once

#include "AppSingleton.h"

#include <QObject>

namespace Lock {
// Says when the lock comes and goes, whatever engaged or ended it.
class LockEvents : public QObject {
    Q_OBJECT
public:
    static LockEvents& Instance();

signals:
    // The lock covers the screens and holds the input.
    void Engaged();
    // The lock window is gone and every window works again.
    void Ended();
    // The lock's change-password dialog has stored a new password.
    void PasswordChanged();

private:
    friend LockEvents& ::AppSingleton<LockEvents>();
    LockEvents() = default;
};
} // namespace Lock
