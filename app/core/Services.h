#pragma once

class SettingsStore;
class CommandRunner;
class MessageService;
class FileDialogService;
class InstallationSettings;

// The platform services every window uses, installed once at start-up. Tests install recording fakes with
// ScopedServices, so window logic never reaches a real store, process, modal box or file dialog.
namespace Services {
SettingsStore& Settings();
CommandRunner& Runner();
MessageService& Messages();
FileDialogService& Files();
const InstallationSettings& Installation();

struct Set {
    SettingsStore* settings = nullptr;
    CommandRunner* runner = nullptr;
    MessageService* messages = nullptr;
    FileDialogService* files = nullptr;
    const InstallationSettings* installation = nullptr;
};

// Installs every non-null service of the set; a null member keeps what was installed before.
void Install(const Set& services);
// Installs exactly this set, nulls included.
void Replace(const Set& services);
Set Current();
} // namespace Services

// Installs services for one scope and puts the previous ones back when it ends.
class ScopedServices {
public:
    explicit ScopedServices(const Services::Set& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services::Set previous_;
};
