#pragma once

#include "ControlChannel.h"

#include <string_view>

struct Server;

// The control channel's commands, one line in, one answer out (see README.md in this folder).
class Commands {
public:
    explicit Commands(Server& server) : server_(server) {}
    ControlChannel::Answer run(std::string_view line);

private:
    Server& server_;
};
