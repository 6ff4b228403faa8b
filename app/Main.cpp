/*
 * Zeroes the shared button count; stored captions and commands stay untouched.
 */
#include "Startup.h"

#include "Module1.h"

namespace Module1 {
void Main()
{
    ButtonCount = 0;
}
} // namespace Module1
