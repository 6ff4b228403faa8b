/*
 * Turns the command line into Options, stopping at the first mistake with a message. Outputs are
 * parsed by a function of their own that needs no argv. Required options and defaults are settled
 * after the loop, so options may come in any order.
 */
#include "Options.h"

#include <charconv>

namespace {
constexpr int maxOutputPixels = 16384;
constexpr int maxScale = 8;

// The whole text must be the number: "12a", an empty text, a leading plus or space and a value too
// big for int all give nullopt.
std::optional<int> parseNumber(std::string_view text, int lowest, int highest)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<OutputMode> parseOutputMode(std::string_view text)
{
    OutputMode mode;
    // The scale is cut off first, so the rest is plain WxH. Without an @ the scale stays 1, and
    // with nothing after it the text is refused.
    const auto at = text.find('@');
    if (at != std::string_view::npos) {
        const auto scale = parseNumber(text.substr(at + 1), 1, maxScale);
        if (!scale)
            return std::nullopt;
        mode.scale = *scale;
        text = text.substr(0, at);
    }
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = parseNumber(text.substr(0, x), 1, maxOutputPixels);
    const auto height = parseNumber(text.substr(x + 1), 1, maxOutputPixels);
    // "1920x1080@2" passes, with a logical size of 960x540; "1024x768@3" fails, as 1024 leaves a
    // remainder of 1. This keeps the logical size exact.
    if (!width || !height || *width % mode.scale != 0 || *height % mode.scale != 0)
        return std::nullopt;
    mode.width = *width;
    mode.height = *height;
    return mode;
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-relock") {
            options.relock = false;
            continue;
        }
        // From here on each option takes a value, so an unknown word at the very end also lands
        // here, hence the double message.
        if (i + 1 >= argc) {
            error = "unknown option or missing value: " + std::string(arg);
            return false;
        }
        const std::string_view value = argv[++i];
        if (arg == "--socket") {
            options.socketName = value;
        } else if (arg == "--control") {
            options.controlPath = value;
        } else if (arg == "--log") {
            options.logPath = value;
        } else if (arg == "--output") {
            const auto mode = parseOutputMode(value);
            if (!mode) {
                error = "bad output (want WxH or WxH@SCALE, the scale dividing both): " + std::string(value);
                return false;
            }
            options.outputs.push_back(*mode);
        } else {
            error = "unknown option: " + std::string(arg);
            return false;
        }
    }
    if (options.socketName.empty() || options.controlPath.empty() || options.logPath.empty()) {
        error =
            "usage: orvane_test_compositor --socket NAME --control PATH --log PATH [--output WxH[@SCALE]]... "
            "[--no-relock]";
        return false;
    }
    if (options.socketName.find('/') != std::string::npos) {
        error = "the socket name is a name in XDG_RUNTIME_DIR, not a path: " + options.socketName;
        return false;
    }
    // The defaults apply only when no --output was given; they are not added to the caller's list.
    if (options.outputs.empty())
        options.outputs = {{1024, 768, 1}, {800, 600, 1}};
    return true;
}
