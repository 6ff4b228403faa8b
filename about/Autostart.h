#pragma once

#include <QString>

// Whether Orvane starts when the user logs in: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default), which desktops that follow freedesktop.org's
// autostart rules run at each login.
namespace Autostart {
// Where the entry lies: <folder>/orvane.desktop.
QString EntryPath();

// Whether the entry is there and not hidden (Hidden=true counts as removed).
bool IsOn();

// What the entry holds: a plain desktop entry that runs `orvane`.
QByteArray EntryText();

// The outcome of a change: empty when it was made, else the system's reason why not.
struct Change {
    bool made = true;
    QString reason;
};

// Writes the entry whole (a crash never leaves half an entry) or removes it.
Change Set(bool on);
} // namespace Autostart
