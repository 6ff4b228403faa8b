#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One output as the command line and the control channel give it: its mode in pixels and its integer scale.
// The logical size (what a lock surface is configured to) is the mode divided by the scale.
struct OutputMode {
    int width = 0;
    int height = 0;
    int scale = 1;
};

struct Options {
    std::string socketName;
    std::string controlPath;
    std::string logPath;
    std::vector<OutputMode> outputs;
    bool relock = true;
};

// "WxH" or "WxH@S"; nullopt for anything else, a size out of range or a mode the scale does not divide.
std::optional<OutputMode> parseOutputMode(std::string_view text);

// Fills options from argv, or returns false with a message in error.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
