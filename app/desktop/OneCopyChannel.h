#pragma once

// What a later start and the running copy say to each other, and where they find each other. Plain C++: the
// small `orvane` program that hands a request over loads no Qt, and the bar's SingleInstance speaks the same.
//
// A later start connects to the running copy's socket, sends one request line and reads one reply line:
//   activate  -> ok
//   lock      -> locked | not-locked REASON
// Starts are taken one at a time through the start gate, a file the starting program holds an exclusive
// lock on from before it asks until the bar it started listens: a second start waits at the gate rather than
// starting a second bar, and a request never reaches a bar that is not up yet.

#include <cstddef>
#include <string>

namespace OneCopyChannel {

inline constexpr char ActivateRequest[] = "activate";
inline constexpr char LockRequest[] = "lock";
inline constexpr char ActivateReply[] = "ok";
inline constexpr char LockedReply[] = "locked";
// Followed by a blank and the reason, on the one line.
inline constexpr char NotLockedReply[] = "not-locked";
// The longest line either side sends but a reason; a peer that sends more is not one of ours.
inline constexpr std::size_t LongestRequest = 16;
inline constexpr std::size_t LongestReply = 1024;

// The environment variable that hands the start gate's descriptor to the bar a start runs.
inline constexpr char StartGateVariable[] = "ORVANE_START_GATE";

// Why a folder may not hold the lock and the socket: it must be a real folder of the user's, closed to
// others.
enum class FolderFault {
    None,
    Unreadable,   // it cannot be looked at (errno says why)
    SymbolicLink, // it is a symbolic link
    NotAFolder,   // it is not a folder
    OtherOwner,   // it belongs to another user
    OpenToOthers, // others may use it
};

struct FolderCheck {
    FolderFault fault = FolderFault::None;
    int error = 0; // for Unreadable
};
FolderCheck CheckFolder(const std::string& path);

// A folder of the user's own for the lock, the socket and the gate: the session's runtime folder where it is
// one, else one made under the user's cache folder and checked the same way. Where none can be had, `folder`
// is empty and `refused` names the folder that failed, with `check` saying why.
struct UserFolder {
    std::string folder;
    std::string refused;
    FolderCheck check;
};
UserFolder FindUserFolder();

// The display a program of this environment shows its windows on: ":0" and ":0.0" are one.
std::string DisplayKey();

// The names of the one copy's files in `folder` for the display `key`.
std::string SocketPath(const std::string& folder, const std::string& key);
std::string LockFilePath(const std::string& folder, const std::string& key);
std::string StartGatePath(const std::string& folder, const std::string& key);

enum class Answer {
    Answered,       // a reply line came: in `reply`, without its line end
    NotAnswered,    // a copy took the request but said nothing within the time
    NoOneListening, // nobody took the connection, or it broke at once
};
// Sends the request and waits up to timeoutMs for the reply line.
Answer Ask(const std::string& socketPath, const char* request, int timeoutMs, std::string* reply);

} // namespace OneCopyChannel
