// A small Wayland compositor for tests: outputs, wl_shm surfaces, a seat, the session lock and the idle
// notifier, steered through a control socket and logging each event with its time. It shows nothing.
#include "Commands.h"
#include "Server.h"

#include <wayland-server-core.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
int terminate(int, void* data)
{
    wl_display_terminate(static_cast<wl_display*>(data));
    return 0;
}

// One listener for the display's new clients, and one per client for its end, each with the server to log to.
struct ClientWatch {
    wl_listener listener{};
    Server* server = nullptr;
};

void logClientDestroyed(wl_listener* listener, void* data)
{
    ClientWatch* watch = wl_container_of(listener, watch, listener);
    watch->server->log.write("client-destroyed " + pidField(static_cast<wl_client*>(data)));
    wl_list_remove(&listener->link);
    delete watch;
}

void logClientCreated(wl_listener* listener, void* data)
{
    ClientWatch* watch = wl_container_of(listener, watch, listener);
    auto* client = static_cast<wl_client*>(data);
    watch->server->log.write("client-connected " + pidField(client));
    auto* end = new ClientWatch;
    end->server = watch->server;
    end->listener.notify = logClientDestroyed;
    wl_client_add_destroy_listener(client, &end->listener);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "orvane_test_compositor: %s\n", message.c_str());
    return EXIT_FAILURE;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error))
        return fail(error);
    std::signal(SIGPIPE, SIG_IGN);

    Server server(options);
    if (!server.log.open(options.logPath))
        return fail("cannot write the log " + options.logPath);
    server.display = wl_display_create();
    if (!server.display)
        return fail("cannot create a Wayland display");
    ClientWatch watch;
    watch.server = &server;
    watch.listener.notify = logClientCreated;
    wl_display_add_client_created_listener(server.display, &watch.listener);

    if (!server.surfaces.init() || !server.seat.init() || !server.lock.init() || !server.idle.init())
        return fail("cannot set up the globals (xkbcommon's keymap for evdev/pc105/us?)");
    for (const OutputMode& mode : options.outputs)
        server.outputs.add(mode);
    if (wl_display_add_socket(server.display, options.socketName.c_str()) != 0)
        return fail("cannot listen on the Wayland socket " + options.socketName +
                    " (is XDG_RUNTIME_DIR set?)");
    Commands commands(server);
    if (!server.control.listen(
            server.display, options.controlPath,
            [&commands](std::string_view line) { return commands.run(line); }, error))
        return fail(error);

    wl_event_loop* loop = wl_display_get_event_loop(server.display);
    wl_event_source* sigterm = wl_event_loop_add_signal(loop, SIGTERM, terminate, server.display);
    wl_event_source* sigint = wl_event_loop_add_signal(loop, SIGINT, terminate, server.display);
    server.log.write("ready socket=" + options.socketName);
    std::printf("ready\n");
    std::fflush(stdout);

    wl_display_run(server.display);

    wl_event_source_remove(sigterm);
    wl_event_source_remove(sigint);
    server.control.close();
    wl_display_destroy_clients(server.display);
    server.surfaces.close();
    wl_list_remove(&watch.listener.link);
    wl_display_destroy(server.display);
    // Last, after what the clients' end logged, so a reader that sees it knows the log is complete.
    server.log.write("quit");
    return EXIT_SUCCESS;
}
