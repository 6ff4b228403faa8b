#pragma once

class RegistryApi;

namespace Registry {
// The registry the program reads: one installed for a scope (a test's), else the platform's own, the Windows
// registry there and the installation's substitute store elsewhere.
RegistryApi& Installed();
} // namespace Registry

// Installs a registry for one scope and puts the previous one back when it ends.
class ScopedRegistry {
public:
    explicit ScopedRegistry(RegistryApi& registry);
    ~ScopedRegistry();
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

private:
    RegistryApi* previous_;
};
