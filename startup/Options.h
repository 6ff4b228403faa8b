#pragma once

#include <string>

namespace Startup {
// What the command line asks for.
enum class Action {
    Run,     // start the bar, or bring the running one back
    Lock,    // lock the screen of the running copy, or start one and lock it
    Help,    // say how to use the program and end
    Version, // say which version this is and end
    Misused, // an option the program does not know: say how to use it and end
};

Action ParseOptions(int argc, const char* const argv[]);

std::string UsageLine();
std::string HelpText();
std::string VersionText();
} // namespace Startup
