#pragma once

#include <QString>

// The user's login password, checked through PAM by the module orvane_pam, loaded on the first check. Runs
// in the password child, as the hashing does.
namespace LoginPassword {
struct Checked {
    bool accepted = false;
    QString problem; // why it could not be checked at all; empty when it was
};
Checked Check(const QString& typed);
// Why the login password cannot be checked here (the module missing or unusable); empty when it can.
QString Unavailable();
} // namespace LoginPassword
