/*
 * Finds a folder only the user can enter, derives the names of the socket, lock and gate files in
 * it from the display, and carries one request and its reply over the socket. FindUserFolder()
 * takes the first candidate that passes CheckFolder(), and the three path functions put that
 * folder and the DisplayKey() text together. Ask() is the client side: it opens a connection for
 * each call and closes it before returning. Nothing is kept between calls, so two programs with
 * the same environment arrive at the same paths.
 */
#include "OneCopyChannel.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace OneCopyChannel {
namespace {
constexpr mode_t PrivateFolder = S_IRWXU;

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Whatever could not stand in a file name, slashes above all, becomes an underscore: ":0" gives
// "orvane-_0". Different keys can end up with the same name, as "a:0" and "a_0" do.
std::string BaseName(const std::string& key)
{
    std::string safe = key;
    for (char& c : safe) {
        if (!IsNameCharacter(c))
            c = '_';
    }
    return "orvane-" + safe;
}

std::string Variable(const char* name)
{
    // An unset variable and an empty one look the same to the callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Every folder on the way, as `mkdir -p` would; what exists already is left as it is.
void MakePath(const std::string& path)
{
    // The search starts at 1 because the leading slash would give an empty path. Failures are not
    // looked at here: the caller's own mkdir inside this path fails then and reports why.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), S_IRWXU | S_IRWXG | S_IRWXO);
    ::mkdir(path.c_str(), S_IRWXU | S_IRWXG | S_IRWXO);
}

bool SendLine(int socket, const char* line)
{
    const std::string text = std::string(line) + '\n';
    // With MSG_NOSIGNAL a peer that has closed gives an error instead of a SIGPIPE that would end
    // the process. A line sent only in part counts as failed.
    return ::send(socket, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}
} // namespace

FolderCheck CheckFolder(const std::string& path)
{
    // lstat looks at the link itself; stat would follow it and the symbolic link test could never
    // match.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return {FolderFault::Unreadable, errno};
    if (S_ISLNK(info.st_mode))
        return {FolderFault::SymbolicLink, 0};
    if (!S_ISDIR(info.st_mode))
        return {FolderFault::NotAFolder, 0};
    if (info.st_uid != ::geteuid())
        return {FolderFault::OtherOwner, 0};
    // Any single bit for group or others is enough: 0700 passes, 0750 does not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {FolderFault::OpenToOthers, 0};
    return {};
}

UserFolder FindUserFolder()
{
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/' && CheckFolder(runtime).fault == FolderFault::None)
        return {runtime, {}, {}};
    std::string cache = Variable("XDG_CACHE_HOME");
    // A relative path would depend on the working directory, and two starts could then miss each
    // other.
    if (cache.empty() || cache.front() != '/')
        cache = Variable("HOME") + "/.cache";
    const std::string folder = cache + "/orvane";
    MakePath(cache);
    // A folder that exists already is fine here, as its type, owner and mode are checked next.
    if (::mkdir(folder.c_str(), PrivateFolder) != 0 && errno != EEXIST)
        return {{}, folder, {FolderFault::Unreadable, errno}};
    if (const FolderCheck check = CheckFolder(folder); check.fault != FolderFault::None)
        return {{}, folder, check};
    return {folder, {}, {}};
}

std::string DisplayKey()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        std::string value = Variable(variable);
        if (value.empty())
            continue;
        // ":0" and ":0.0" are the same display, whose screens one bar serves.
        const std::size_t colon = value.rfind(':');
        const std::size_t dot = value.rfind('.');
        if (colon != std::string::npos && dot != std::string::npos && dot > colon &&
            AllDigits(value.substr(colon + 1, dot - colon - 1)) && AllDigits(value.substr(dot + 1)))
            value.resize(dot);
        return value;
    }
    return "default";
}

std::string SocketPath(const std::string& folder, const std::string& key)
{
    return folder + '/' + BaseName(key) + ".socket";
}

std::string LockFilePath(const std::string& folder, const std::string& key)
{
    return folder + '/' + BaseName(key) + ".lock";
}

std::string StartGatePath(const std::string& folder, const std::string& key)
{
    return folder + '/' + BaseName(key) + ".start";
}

Answer Ask(const std::string& socketPath, const char* request, int timeoutMs, std::string* reply)
{
    sockaddr_un address{};
    // The path must leave room in sun_path for its closing zero, which the zeroed address
    // supplies.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return Answer::NoOneListening;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return Answer::NoOneListening;
    // One deadline covers all the waiting, so a reply that trickles in cannot stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Answer answer = Answer::NotAnswered;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !SendLine(socket, request)) {
        answer = Answer::NoOneListening;
    } else {
        std::string received;
        // A reply may come in pieces; the size limit stops a peer that never ends its line.
        while (received.find('\n') == std::string::npos && received.size() <= LongestReply) {
            // Rounded up: the wait never ends before the time given.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd readable{socket, POLLIN, 0};
            const int ready = ::poll(&readable, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char buffer[256];
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // A connection closed after part of a line leaves NotAnswered: a copy was there, but
            // its reply is not whole.
            if (got <= 0) {
                // A copy on its way out drops what waited in its backlog: nobody will answer there.
                if (received.empty())
                    answer = Answer::NoOneListening;
                break;
            }
            received.append(buffer, std::size_t(got));
        }
        if (const std::size_t end = received.find('\n'); end != std::string::npos) {
            if (reply)
                *reply = received.substr(0, end);
            answer = Answer::Answered;
        }
    }
    ::close(socket);
    return answer;
}

} // namespace OneCopyChannel
