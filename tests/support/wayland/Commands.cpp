/*
 * Turns one line of text into an action on the test's Wayland server and an answer that starts
 * with "ok" or "error". The line is split into words, and the first word together with the number
 * of arguments picks the branch. That branch parses its arguments, then reads or changes the
 * server's outputs, lock, seat, idle state or clients. The helpers above keep no state of their
 * own, so whatever lasts from one command to the next lives in the server object.
 */
#include "Commands.h"

#include "Server.h"

#include <wayland-server-core.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace {
// A binary PPM of the picture, for a test to look at: a new file of the tester's, never one followed
// through a link.
bool writePicture(const Picture& picture, const std::string& path)
{
    // A relative path would depend on the folder the server was started in, so only absolute ones
    // are taken.
    if (path.empty() || path[0] != '/')
        return false;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. An
    // existing regular file is emptied and keeps its permissions; 0600 applies only to a file
    // created here.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::string data =
        "P6\n" + std::to_string(picture.width) + ' ' + std::to_string(picture.height) + "\n255\n";
    data.reserve(data.size() + picture.pixels.size() * 3);
    // Shifts give red, green, blue whatever the machine's byte order: 0x00112233 becomes the bytes
    // 11 22 33 in hex. The top byte is dropped, as PPM has no place for it.
    for (const uint32_t pixel : picture.pixels) {
        data += char((pixel >> 16) & 0xff);
        data += char((pixel >> 8) & 0xff);
        data += char(pixel & 0xff);
    }
    std::string_view left = data;
    // One write may take fewer bytes than it was offered, so the rest is offered again until
    // nothing is left.
    while (!left.empty()) {
        const ssize_t written = write(fd, left.data(), left.size());
        if (written <= 0) {
            close(fd);
            return false;
        }
        left.remove_prefix(size_t(written));
    }
    // An error that shows up only at closing also counts as a failed dump.
    return close(fd) == 0;
}

constexpr uint32_t leftButton = 0x110; // BTN_LEFT
constexpr size_t maxOutputs = 16;

// The words are views into the line, so they last only as long as its text does. Runs of spaces
// make no empty words: "key  a" with two spaces still gives "key" and "a".
std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start < line.size()) {
        const size_t end = line.find(' ', start);
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > start)
            words.push_back(line.substr(start, stop - start));
        start = stop + 1;
    }
    return words;
}

// Reads decimal, or hexadecimal after "0x", and demands that the whole text is used: "0x110" gives
// 272, while "12a", a bare "0x" and a number too large for the type give nothing. A minus sign is
// accepted only for signed types, so callers that parse an int check for negatives themselves.
template <typename Number> std::optional<Number> parseNumber(std::string_view text)
{
    Number value{};
    int base = 10;
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Unlike the whole numbers "pixel" takes, a click position may have a fraction, as in "10.5". Both
// ends of the range, 0 and 1000000, are accepted.
std::optional<double> parseCoordinate(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > 1e6)
        return std::nullopt;
    return value;
}

const char* lockStateName(SessionLock::State state)
{
    switch (state) {
    case SessionLock::State::None:
        return "none";
    case SessionLock::State::Pending:
        return "pending";
    case SessionLock::State::Locked:
        return "locked";
    case SessionLock::State::Abandoned:
        return "abandoned";
    }
    return "none";
}

// The focus is read after the keys were handled, so the process id is that of the client focused
// by then. Having no focused client is not an error: the answer is "ok focus=none".
std::string keyAnswer(Seat::KeyResult result, const Seat& seat)
{
    switch (result) {
    case Seat::KeyResult::UnknownKeysym:
        return "error unknown-keysym";
    case Seat::KeyResult::NotInKeymap:
        return "error not-in-keymap";
    case Seat::KeyResult::Sent:
        break;
    }
    return seat.keyboardFocus()
               ? std::string("ok focus=") + std::to_string(pidOf(seat.keyboardFocus()->client()))
               : std::string("ok focus=none");
}

// Gives the first match in the display's list; a process with several connections has only that
// one found.
wl_client* clientWithPid(wl_display* display, pid_t pid)
{
    wl_client* client = nullptr;
    wl_client_for_each(client, wl_display_get_client_list(display)) if (pidOf(client) == pid) return client;
    return nullptr;
}
} // namespace

// Every branch checks the argument count before it touches the words, which keeps the indexing
// within bounds.
ControlChannel::Answer Commands::run(std::string_view line)
{
    const auto words = splitWords(line);
    if (words.empty())
        return {"error empty-command"};
    const std::string_view command = words[0];
    const size_t arguments = words.size() - 1;
    // Null stands both for text that is no number and for an id no output has, so callers answer
    // "no-output" to either.
    auto outputArgument = [&](size_t index) -> Output* {
        const auto id = parseNumber<uint32_t>(words[index]);
        return id ? server_.outputs.find(*id) : nullptr;
    };

    if (command == "state" && arguments == 0) {
        SessionLock& lock = server_.lock;
        return {std::string("ok lock=") + lockStateName(lock.state()) +
                " locked=" + (lock.sessionLocked() ? '1' : '0') +
                " owner=" + std::to_string(lock.ownerClient() ? pidOf(lock.ownerClient()) : 0) +
                " outputs=" + std::to_string(server_.outputs.present().size()) +
                " surfaces=" + std::to_string(lock.outputsWithSurface()) + " buffers=" +
                std::to_string(lock.outputsWithBuffer()) + " idle=" + std::to_string(server_.idle.count())};
    }
    if (command == "outputs" && arguments == 0) {
        std::string answer = "ok";
        for (const Output* output : server_.outputs.present()) {
            // The two lookups tell a surface that merely exists from one with a picture: the first
            // alone gives ":surface=1:buffer=none". The buffer size comes from the picture itself,
            // so a test can compare it with the mode.
            const Surface* surface = server_.lock.surfaceOn(*output, false);
            const Surface* withBuffer = server_.lock.surfaceOn(*output, true);
            answer += ' ' + output->name() + ':' + std::to_string(output->mode.width) + 'x' +
                      std::to_string(output->mode.height) + '@' + std::to_string(output->mode.scale) + ':' +
                      std::to_string(output->x) + ',' + std::to_string(output->y) +
                      ":surface=" + (surface ? '1' : '0') + ":buffer=" +
                      (withBuffer ? std::to_string(withBuffer->picture().width) + 'x' +
                                        std::to_string(withBuffer->picture().height)
                                  : std::string("none"));
        }
        return {answer};
    }
    if (command == "pixel" && arguments == 3) {
        const Output* output = outputArgument(1);
        const auto x = parseNumber<int>(words[2]);
        const auto y = parseNumber<int>(words[3]);
        if (!output)
            return {"error no-output"};
        if (!x || !y)
            return {"error usage: pixel OUTPUT X Y"};
        const Surface* surface = server_.lock.surfaceOn(*output, true);
        if (!surface)
            return {"error no-buffer"};
        const Picture& picture = surface->picture();
        // Must come before the lookup below, which uses the position as an index into rows laid
        // end to end: in a picture 800 wide, X 5 and Y 2 is pixel 1605.
        if (*x < 0 || *y < 0 || *x >= picture.width || *y >= picture.height)
            return {"error out-of-range"};
        // Six digits and the closing null need 7 bytes; masking off the top byte keeps the number
        // to six digits.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06x",
                      picture.pixels[static_cast<size_t>(*y) * picture.width + *x] & 0xffffffu);
        return {std::string("ok ") + hex};
    }
    if (command == "dump" && arguments == 2) {
        const Output* output = outputArgument(1);
        if (!output)
            return {"error no-output"};
        const Surface* surface = server_.lock.surfaceOn(*output, true);
        if (!surface)
            return {"error no-buffer"};
        // The path is a single word, so one with a space in it raises the argument count and never
        // gets here.
        return {std::string(writePicture(surface->picture(), std::string(words[2])) ? "ok"
                                                                                    : "error cannot-write")};
    }
    if (command == "key" && arguments == 1)
        return {keyAnswer(server_.seat.tap(words[1]), server_.seat)};
    if ((command == "keydown" || command == "keyup") && arguments == 1)
        return {keyAnswer(server_.seat.hold(words[1], command == "keydown"), server_.seat)};
    // Takes the text from the line because the split words have lost their spacing: "type", two
    // spaces and "a" types a space and then "a".
    if (command == "type" && line.size() > 5) {
        // The text is everything after "type ", spaces included.
        return {keyAnswer(server_.seat.type(line.substr(line.find("type ") + 5)), server_.seat)};
    }
    if (command == "click" && (arguments == 3 || arguments == 4)) {
        Output* output = outputArgument(1);
        const auto x = parseCoordinate(words[2]);
        const auto y = parseCoordinate(words[3]);
        // The button may be given in hexadecimal too, so "0x111" means 273.
        const auto button =
            arguments == 4 ? parseNumber<uint32_t>(words[4]) : std::optional<uint32_t>(leftButton);
        if (!output)
            return {"error no-output"};
        if (!x || !y || !button)
            return {"error usage: click OUTPUT X Y [BUTTON]"};
        // Clicks go only to lock surfaces, and only while the session is locked; a surface without
        // a buffer will do.
        Surface* surface = server_.lock.sessionLocked() ? server_.lock.surfaceOn(*output, false) : nullptr;
        if (!surface)
            return {"error no-surface"};
        server_.lock.focusOutput(*output);
        server_.seat.click(surface, *x, *y, *button);
        return {"ok"};
    }
    if (command == "add-output" && arguments == 1) {
        const auto mode = parseOutputMode(words[1]);
        if (!mode)
            return {"error bad-output"};
        // The limit is on outputs present now, so removing one makes room for another.
        if (server_.outputs.present().size() >= maxOutputs)
            return {"error too-many-outputs"};
        return {"ok " + std::to_string(server_.outputs.add(*mode).id)};
    }
    if (command == "remove-output" && arguments == 1) {
        const auto id = parseNumber<uint32_t>(words[1]);
        return {id && server_.outputs.remove(*id) ? "ok" : "error no-output"};
    }
    if ((command == "idle" || command == "resume") && arguments == 0)
        return {"ok " + std::to_string(server_.idle.setIdle(command == "idle"))};
    if (command == "finish" && arguments == 0) {
        // Fetched before the lock is finished, so the answer can name the client that held it.
        wl_client* owner = server_.lock.ownerClient();
        if (!owner || !server_.lock.finishLocked())
            return {"error no-locked-lock"};
        return {"ok " + std::to_string(pidOf(owner))};
    }
    if (command == "kill-lock-client" && arguments == 0) {
        wl_client* owner = server_.lock.ownerClient();
        if (!owner)
            return {"error no-lock-client"};
        // Read first, because wl_client_destroy frees the client. It cuts the connection and does
        // not itself end the process.
        const pid_t pid = pidOf(owner);
        wl_client_destroy(owner);
        return {"ok " + std::to_string(pid)};
    }
    if (command == "kill-client" && arguments == 1) {
        const auto pid = parseNumber<pid_t>(words[1]);
        wl_client* client = pid ? clientWithPid(server_.display, *pid) : nullptr;
        if (!client)
            return {"error no-client"};
        wl_client_destroy(client);
        return {"ok"};
    }
    // The only answer that sets the second field.
    if (command == "quit" && arguments == 0)
        return {"ok", true};
    // A known command with the wrong number of arguments ends here as well: "pixel 1 5" gets this
    // answer, not the usage text.
    return {"error unknown-command"};
}
