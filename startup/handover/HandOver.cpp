// orvane: the command a user, a key binding or a sleep hook runs. It answers --help and --version, and hands
// a start or a lock request to the running bar over the one-copy socket, all without loading Qt, so that
// `orvane --lock` ends as soon as the screen is locked. Where no bar runs it starts one: by becoming it for a
// plain start, and in the background for --lock, which then waits for the new bar's answer.
#include "BarProgram.h"
#include "OneCopyChannel.h"
#include "Options.h"
#include "StartGate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <sys/wait.h>

namespace {
namespace Channel = OneCopyChannel;
using Startup::Action;

// How long a start waits for another one under way; the bar takes a fraction of a second to come up, more on
// a loaded machine.
constexpr int GateWaitMs = 20000;
// How long the running copy may take to come forward, and to lock: it may wait for another program to let go
// of the keyboard, then for the lock to show.
constexpr int ActivateWaitMs = 2000;
constexpr int LockWaitMs = 10000;
// How long a bar started for a lock may take to come up before it answers.
constexpr std::chrono::milliseconds StartWait(20000);
constexpr std::chrono::milliseconds RetryPause(10);

bool HasDisplay()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

int NotLocked(const char* reason)
{
    std::fprintf(stderr, "orvane: the screen is not locked: %s\n", reason);
    return 1;
}

// The running copy's answer to a lock request, as this program's end.
int LockAnswer(Channel::Answer answer, const std::string& reply)
{
    if (answer == Channel::Answer::Answered && reply == Channel::LockedReply)
        return 0;
    const std::string_view notLocked = Channel::NotLockedReply;
    if (answer == Channel::Answer::Answered &&
        std::string_view(reply).substr(0, notLocked.size()) == notLocked) {
        const std::size_t start = reply.find_first_not_of(' ', notLocked.size());
        const std::string reason = start == std::string::npos ? std::string() : reply.substr(start);
        std::fprintf(stderr, "orvane: %s\n", reason.c_str());
        return 1;
    }
    return NotLocked("Orvane is already running but does not answer");
}

// Whether the bar started for this lock has ended; its status is said.
bool Ended(pid_t bar)
{
    int status = 0;
    if (::waitpid(bar, &status, WNOHANG) != bar)
        return false;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "orvane: the screen is not locked: Orvane ended while starting (signal %d)\n",
                     WTERMSIG(status));
    else
        std::fprintf(stderr, "orvane: the screen is not locked: Orvane ended while starting (status %d)\n",
                     WEXITSTATUS(status));
    return true;
}

// No bar ran: one is started for the lock, and asked once it listens.
int LockWithNewBar(const std::string& barProgram, StartGate& gate, const std::string& socket)
{
    gate.HandOn();
    const pid_t bar = BarProgram::StartInBackground(barProgram);
    gate.Close();
    if (bar < 0)
        return NotLocked("Orvane could not be started");
    const auto deadline = std::chrono::steady_clock::now() + StartWait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string reply;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const Channel::Answer answer =
            Channel::Ask(socket, Channel::LockRequest, int(waited.count()) + LockWaitMs, &reply);
        if (answer != Channel::Answer::NoOneListening)
            return LockAnswer(answer, reply);
        if (Ended(bar))
            return 1;
        std::this_thread::sleep_for(RetryPause);
    }
    return NotLocked("Orvane did not come up in time");
}
} // namespace

int main(int argc, char* argv[])
{
    const Action action = Startup::ParseOptions(argc, argv);
    switch (action) {
    case Action::Help:
        std::fputs(Startup::HelpText().c_str(), stdout);
        return 0;
    case Action::Version:
        std::fputs(Startup::VersionText().c_str(), stdout);
        return 0;
    case Action::Misused:
    case Action::Run:
    case Action::Lock:
        break;
    }
    const std::string barProgram = BarProgram::Find();
    if (barProgram.empty()) {
        std::fprintf(stderr, "orvane: cannot start: %s is not installed beside this program\n",
                     BarProgram::FileName);
        return 1;
    }
    // The bar's own options (its helper processes), a misuse, no display or no private folder: the bar
    // itself deals with them, in the user's language where it shows a message.
    const Channel::UserFolder folder = Channel::FindUserFolder();
    if (action == Action::Misused || !HasDisplay() || folder.folder.empty())
        return BarProgram::Become(barProgram, argc, argv);

    const std::string key = Channel::DisplayKey();
    const std::string socket = Channel::SocketPath(folder.folder, key);
    const bool locking = action == Action::Lock;
    StartGate gate(Channel::StartGatePath(folder.folder, key));
    if (!gate.Enter(GateWaitMs)) {
        if (locking)
            return NotLocked("another start of Orvane is under way and does not finish");
        // The bar tells of a copy that does not answer in a message.
        gate.Close();
        return BarProgram::Become(barProgram, argc, argv);
    }
    std::string reply;
    const Channel::Answer answer =
        Channel::Ask(socket, locking ? Channel::LockRequest : Channel::ActivateRequest,
                     locking ? LockWaitMs : ActivateWaitMs, &reply);
    if (locking)
        return answer == Channel::Answer::NoOneListening ? LockWithNewBar(barProgram, gate, socket)
                                                         : LockAnswer(answer, reply);
    if (answer == Channel::Answer::Answered && reply == Channel::ActivateReply)
        return 0;
    if (answer == Channel::Answer::NoOneListening)
        gate.HandOn();
    else
        gate.Close();
    return BarProgram::Become(barProgram, argc, argv);
}
