/*
 * Creates and removes the wl_output globals and tells each client that binds one its place, mode,
 * scale and name. Adding or removing an output logs the change and then notifies the lock. Removed
 * outputs stay in the list with a flag, so the lookups must skip them.
 */
#include "Outputs.h"

#include "Server.h"

#include <wayland-server-protocol.h>

#include <algorithm>

namespace {
constexpr int outputVersion = 4;
constexpr int refreshMilliHertz = 60000;
constexpr int millimetresPerInch = 254; // tenths, with the 96 dpi below
constexpr int dotsPerInch = 96;

void releaseOutput(wl_client*, wl_resource* resource)
{
    wl_resource_destroy(resource);
}
const struct wl_output_interface outputImplementation = {releaseOutput};

// The Output is still allocated here even if it was removed, so a late release by a client finds a
// valid list.
void outputResourceDestroyed(wl_resource* resource)
{
    auto* output = static_cast<Output*>(wl_resource_get_user_data(resource));
    std::erase(output->resources, resource);
}

// At 96 dpi, 1024 pixels give 1024 * 254 / 960 = 270 mm, rounded down. Multiplying first keeps the
// precision.
int millimetres(int pixels)
{
    return pixels * millimetresPerInch / (dotsPerInch * 10);
}

void bindOutput(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    auto* output = static_cast<Output*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &outputImplementation, output, outputResourceDestroyed);
    output->resources.push_back(resource);
    wl_output_send_geometry(resource, output->x, output->y, millimetres(output->mode.width),
                            millimetres(output->mode.height), WL_OUTPUT_SUBPIXEL_UNKNOWN, "Orvane",
                            "Test output", WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, output->mode.width,
                        output->mode.height, refreshMilliHertz);
    // A client may bind an older version, and sending it an event its version lacks would be a
    // protocol error.
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION)
        wl_output_send_scale(resource, output->mode.scale);
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
        wl_output_send_name(resource, output->name().c_str());
        wl_output_send_description(resource, ("Orvane test output " + output->name()).c_str());
    }
    // Done closes the batch: clients apply the properties sent above together when it arrives, so
    // it must stay last.
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION)
        wl_output_send_done(resource);
}
} // namespace

Output& Outputs::add(const OutputMode& mode)
{
    auto output = std::make_unique<Output>();
    output->id = nextId_++;
    output->mode = mode;
    // The new output starts at the furthest right edge in logical pixels. After 1024x768 at scale
    // 1 and 800x600 at scale 1, a third one gets x = 1824. A gap left by a removed output on the
    // left is not filled.
    for (const Output* other : present())
        output->x = std::max(output->x, other->x + other->logicalWidth());
    // The global keeps a pointer to the Output. Moving the unique_ptr into the vector leaves the
    // object where it is, so the pointer stays good.
    output->global =
        wl_global_create(server_.display, &wl_output_interface, outputVersion, output.get(), bindOutput);
    all_.push_back(std::move(output));
    Output& added = *all_.back();
    server_.log.write("output-added output=" + std::to_string(added.id) + ' ' + std::to_string(mode.width) +
                      'x' + std::to_string(mode.height) + '@' + std::to_string(mode.scale) +
                      " x=" + std::to_string(added.x) + " y=" + std::to_string(added.y));
    // Called once the output is in the list, so present() already includes it.
    server_.lock.outputsChanged();
    return added;
}

bool Outputs::remove(uint32_t id)
{
    Output* output = find(id);
    if (!output)
        return false;
    // The flag makes find() miss this output from now on. A second removal therefore returns false
    // and never reaches wl_global_remove, which may run only once for a global.
    output->removed = true;
    // The global goes away for new binds; the object stays for resources clients still hold.
    wl_global_remove(output->global);
    server_.log.write("output-removed output=" + std::to_string(id));
    server_.lock.outputsChanged();
    return true;
}

Output* Outputs::find(uint32_t id) const
{
    for (const auto& output : all_)
        if (output->id == id && !output->removed)
            return output.get();
    return nullptr;
}

std::vector<Output*> Outputs::present() const
{
    std::vector<Output*> result;
    for (const auto& output : all_)
        if (!output->removed)
            result.push_back(output.get());
    return result;
}
