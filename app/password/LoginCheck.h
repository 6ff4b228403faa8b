#pragma once

#include <cstddef>

// The user's own login password, checked through PAM in a module of its own (orvane_pam), which the password
// child loads only where the lock is set to take the login password. The bar never maps libpam.
extern "C" {
// Authenticates `user` with `password` for the PAM service `service`: 1 when accepted, 0 when refused, -1
// when PAM could not do it at all, with why in `problem` (a C string of at most problemSize bytes).
using OrvaneCheckLoginFunction = int (*)(const char* service, const char* user, const char* password,
                                         char* problem, std::size_t problemSize);
}

namespace LoginCheck {
inline constexpr char CheckLoginName[] = "orvane_check_login";
// The PAM service the package installs as /etc/pam.d/orvane.
inline constexpr char Service[] = "orvane";
} // namespace LoginCheck
