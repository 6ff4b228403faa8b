/*
 * Turns the command line into one Action and builds the texts printed for it. Both the `orvane`
 * command and the bar call ParseOptions(), so they judge a command line alike, and HelpText()
 * begins with the UsageLine() that the bar prints on misuse.
 */
#include "Options.h"

#include "ProgramVersion.h"

#include <string_view>

namespace Startup {
Action ParseOptions(int argc, const char* const argv[])
{
    Action action = Action::Run;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        Action asked;
        // Ends the scan at once, so "--lock --help" gives Help, while "--lock --version --help" is
        // already Misused at its second option.
        if (option == "--help" || option == "-h")
            return Action::Help;
        if (option == "--version")
            asked = Action::Version;
        else if (option == "--lock")
            asked = Action::Lock;
        else
            return Action::Misused;
        // Run doubles as "nothing asked yet". Repeating an option is fine: "--lock --lock" stays
        // Lock, but "--lock --version" asks for two different things and is Misused.
        if (action != Action::Run && action != asked)
            return Action::Misused;
        action = asked;
    }
    return action;
}

std::string UsageLine()
{
    return "Usage: orvane [--lock | --help | --version]\n";
}

std::string HelpText()
{
    return UsageLine() + "A launcher bar at the top-left corner of the screen, with buttons of your own, a "
                         "screen lock and a\n"
                         "small web browser. Started again, it brings the running bar back.\n"
                         "\n"
                         "  --lock     lock the screen of the running Orvane, or start Orvane and lock it; "
                         "ends with 0 once\n"
                         "             the screen is locked, or with 1 and the reason when it cannot be\n"
                         "  --help     show this help and end\n"
                         "  --version  show the version and end\n"
                         "\n"
                         "The lock's password is at first the installation's InitialPassword, which anyone who can "
                         "read\n"
                         "/etc/orvane/orvane-installation.ini knows: change it on the lock with \"change "
                         "Password\", or\n"
                         "set Password=login in the [Lock] section to unlock with your login password.\n";
}

std::string VersionText()
{
    return std::string("orvane ") + ProgramVersion::Full + "\n";
}
} // namespace Startup
