/*
 * Gets the shared LockEvents through AppSingleton, befriended for its private constructor.
 */
#include "LockEvents.h"

namespace Lock {
LockEvents& LockEvents::Instance()
{
    return AppSingleton<LockEvents>();
}
} // namespace Lock
