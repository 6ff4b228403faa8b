#pragma once

#include <string>
#include <sys/types.h>

// The bar itself: the Qt program, `orvane-bar`, beside this one in a build tree and in libexec once
// installed.
namespace BarProgram {
inline constexpr char FileName[] = "orvane-bar";

// Its path, or empty where it is not there.
std::string Find();
// Becomes the bar, with this command line; returns only where it could not, having said why.
int Become(const std::string& path, int argc, char* argv[]);
// Starts the bar on its own, in a session of its own and with no terminal, so it stays when this program
// ends; -1 where it could not start.
pid_t StartInBackground(const std::string& path);
} // namespace BarProgram
