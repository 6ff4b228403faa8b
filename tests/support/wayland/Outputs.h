#pragma once

#include "Options.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Server;
struct wl_global;
struct wl_resource;

// One wl_output. Its id is its index in the control channel and the log; ids are never reused, and a removed
// output stays allocated (only its global goes) so lock surfaces and bound resources never point at freed
// memory.
struct Output {
    uint32_t id = 0;
    OutputMode mode;
    int x = 0;
    int y = 0;
    bool removed = false;
    wl_global* global = nullptr;
    std::vector<wl_resource*> resources;

    int logicalWidth() const { return mode.width / mode.scale; }
    int logicalHeight() const { return mode.height / mode.scale; }
    std::string name() const { return "TEST-" + std::to_string(id); }
};

class Outputs {
public:
    explicit Outputs(Server& server) : server_(server) {}

    // Placed to the right of the present outputs.
    Output& add(const OutputMode& mode);
    bool remove(uint32_t id);
    Output* find(uint32_t id) const; // present outputs only
    std::vector<Output*> present() const;

private:
    Server& server_;
    std::vector<std::unique_ptr<Output>> all_;
    uint32_t nextId_ = 0;
};
