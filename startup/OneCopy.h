#pragma once

class SingleInstance;

namespace Startup {
// A second start hands over to the running copy, which brings its bar back: the exit code to end with at
// once, or -1 when this is the one copy and goes on starting.
int ClaimTheOneCopy(SingleInstance& instance);
} // namespace Startup
