#pragma once

// The lock process's main: locks the session through the compositor, shows the lock's windows on every output
// and ends once the password was given and Unlock pressed; tells the bar on its standard output.
int RunSessionLock(int argc, char* argv[]);
