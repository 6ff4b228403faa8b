/*
 * Keeps one set of pointers to the services in use, without owning them. The getters hand out
 * references and end the program through qFatal when a pointer is null. ScopedServices saves the
 * current set before installing over it and puts it back at the end, so nested scopes must end in
 * reverse order.
 */
#include "Services.h"

#include <QtGlobal>

namespace {
Services::Set installed;

template <typename T> T& Require(T* service, const char* name)
{
    if (!service)
        qFatal("Orvane: the %s service was used before it was installed", name);
    return *service;
}
} // namespace

namespace Services {
SettingsStore& Settings()
{
    return Require(installed.settings, "settings");
}
CommandRunner& Runner()
{
    return Require(installed.runner, "command");
}
MessageService& Messages()
{
    return Require(installed.messages, "message box");
}
FileDialogService& Files()
{
    return Require(installed.files, "file dialog");
}
const InstallationSettings& Installation()
{
    return Require(installed.installation, "installation settings");
}

void Install(const Set& services)
{
    if (services.settings)
        installed.settings = services.settings;
    if (services.runner)
        installed.runner = services.runner;
    if (services.messages)
        installed.messages = services.messages;
    if (services.files)
        installed.files = services.files;
    if (services.installation)
        installed.installation = services.installation;
}

void Replace(const Set& services)
{
    // Copying the nulls too lets a scope's end remove a service that was not installed before it;
    // Install would leave it in place.
    installed = services;
}

Set Current()
{
    return installed;
}
} // namespace Services

ScopedServices::ScopedServices(const Services::Set& services) : previous_(Services::Current())
{
    Services::Install(services);
}

ScopedServices::~ScopedServices()
{
    Services::Replace(previous_);
}
