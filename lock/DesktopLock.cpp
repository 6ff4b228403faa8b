#include "DesktopLock.h"

#include <QCoreApplication>

namespace Lock {
DesktopLock& DesktopLock::Instance()
{
    return AppSingleton<DesktopLock>();
}

QString DesktopLock::Engage()
{
    asked_ = true;
    return QCoreApplication::translate("DesktopLock",
                                       "The screen is not locked: this desktop offers programs no secure "
                                       "screen lock, and its own locker did not answer. Lock with the "
                                       "desktop's own lock.");
}

bool DesktopLock::IsEngaged() const
{
    return false;
}

DesktopLocker* DesktopLock::Locker()
{
    return locker_;
}
} // namespace Lock
