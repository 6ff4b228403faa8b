/*
 * Finds the bar's executable from this program's own location and runs it, either in place of this
 * process or as a separate background one. Callers pass the path from Find() on to Become() or
 * StartInBackground().
 */
#include "BarProgram.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace BarProgram {
namespace {
std::string OwnFolder()
{
    char path[PATH_MAX];
    // readlink() writes no terminating null, so the string below is built from the returned
    // length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string self(path, std::size_t(length));
    return self.substr(0, self.rfind('/'));
}

bool IsProgram(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}
} // namespace

std::string Find()
{
    const std::string folder = OwnFolder();
    if (folder.empty())
        return {};
    // From /usr/bin/orvane this tries /usr/bin/orvane-bar, then /usr/bin/../libexec/orvane-bar;
    // the first executable one wins.
    for (const std::string& place : {folder + '/' + FileName, folder + "/../libexec/" + FileName}) {
        if (IsProgram(place))
            return place;
    }
    return {};
}

int Become(const std::string& path, int argc, char* argv[])
{
    // The command's own name stays first: the window system knows the program's windows by it.
    std::vector<char*> arguments(argv, argv + argc);
    // execv() finds the end of the arguments by this null pointer.
    arguments.push_back(nullptr);
    ::execv(path.c_str(), arguments.data());
    std::fprintf(stderr, "orvane: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

pid_t StartInBackground(const std::string& path)
{
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0)
        return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return -1;
    }
    // Nothing of the caller's terminal or pipes: a script that reads this program's output would otherwise
    // wait for the bar to end too.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY,
                                         0);
    // In a session of its own the bar gets no hangup when the caller's terminal closes.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char name[] = "orvane";
    char* arguments[] = {name, nullptr};
    pid_t pid = -1;
    // Passing environ on hands the bar the variable set by StartGate::HandOn(); the gate's
    // descriptor stays open too, as the file actions replace only the three standard ones.
    if (posix_spawn(&pid, path.c_str(), &files, &attributes, arguments, environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}
} // namespace BarProgram
