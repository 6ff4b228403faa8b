#pragma once

#include "CommandRunner.h"
#include "InstallationSettings.h"
#include "Services.h"
#include "SettingsStore.h"
#include "WidgetServices.h"

// The real services of a process of the program's that shows windows (the bar, the Wayland lock process),
// installed while this lives: the installation's settings, the user's store, the command runner, the message
// box and the file dialog. Made once the application object exists.
class ProgramServices {
public:
    ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

private:
    const InstallationSettings installation_;
    QSettingsStore settings_;
    ProcessCommandRunner runner_;
    QtMessageService messages_;
    QtFileDialogService files_;
    ScopedServices scope_;
};
