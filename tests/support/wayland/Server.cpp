/*
 * Passes itself to the outputs, surfaces, seat, lock and idle parts so they can reach one another,
 * and gives the protocol code shared helpers that identify a client by pid and log each protocol
 * error just before posting it.
 */
#include "Server.h"

#include <wayland-server-core.h>

Server::Server(const Options& givenOptions)
    : options(givenOptions), outputs(*this), surfaces(*this), seat(*this), lock(*this), idle(*this)
{}

pid_t pidOf(wl_client* client)
{
    pid_t pid = 0;
    wl_client_get_credentials(client, &pid, nullptr, nullptr);
    return pid;
}

std::string pidField(wl_client* client)
{
    return "pid=" + std::to_string(pidOf(client));
}

void postProtocolError(Server& server, wl_resource* resource, unsigned code, const char* codeName,
                       const std::string& message)
{
    server.log.write("protocol-error " + pidField(wl_resource_get_client(resource)) + ' ' +
                     wl_resource_get_class(resource) + ' ' + std::to_string(code) + ' ' + codeName);
    wl_resource_post_error(resource, code, "%s", message.c_str());
}
