#pragma once

namespace Module1 {
// The start-up sequence: splash, the launcher bar, and the program runs on window events from then on.
void Main();
} // namespace Module1
