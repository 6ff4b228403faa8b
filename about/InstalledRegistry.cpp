#include "InstalledRegistry.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "WindowsRegistry.h"
#else
#include "SubstituteRegistry.h"
#endif

namespace {
RegistryApi* installed = nullptr;

RegistryApi& PlatformRegistry()
{
    // Holds no Qt object that needs the application, so it may outlive it.
#ifdef Q_OS_WIN
    static WindowsRegistry registry;
#else
    static SubstituteRegistry registry;
#endif
    return registry;
}
} // namespace

namespace Registry {
RegistryApi& Installed()
{
    return installed ? *installed : PlatformRegistry();
}
} // namespace Registry

ScopedRegistry::ScopedRegistry(RegistryApi& registry) : previous_(installed)
{
    installed = &registry;
}

ScopedRegistry::~ScopedRegistry()
{
    installed = previous_;
}
