/*
 * Builds the services and hands their addresses to scope_.
 */
#include "ProgramServices.h"

// Declared last, scope_ is destroyed before the members it points to.
ProgramServices::ProgramServices()
    : installation_(InstallationSettings::Locate()), runner_(installation_),
      scope_({&settings_, &runner_, &messages_, &files_, &installation_})
{}
