#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// An installed application as its freedesktop.org desktop entry file describes it: the "[Desktop Entry]"
// group's Name, Exec, Icon and Terminal keys.
struct DesktopEntry {
    QString name; // in the user's language where the file gives it
    QString icon;
    bool terminal = false;
    // The program and its arguments from Exec, field codes expanded or removed; empty when the entry has no
    // Exec or its Exec cannot be read.
    QStringList command;
};

// Reads a desktop entry file. `locale` is a POSIX locale name ("de_CH.UTF-8@euro"); by default the one the
// environment gives for messages. Nothing when the file cannot be read or holds no "[Desktop Entry]" group.
std::optional<DesktopEntry> ReadDesktopEntry(const QString& path, const QString& locale = QString());

// The words of an Exec value, after the value's escapes have been undone: quoting by double quotes, field
// codes removed (%f %F %u %U and the deprecated ones) or expanded (%i, %c, %k, %%). Nothing when a quote is
// left open.
std::optional<QStringList> ExecWords(const QString& exec, const QString& name, const QString& icon,
                                     const QString& path);

// The command line that starts the entry's program: its command, inside the first installed terminal of
// `terminals` (each a command line that the program's words follow) when the entry asks for a terminal.
// Empty when the entry has no command.
QString CommandLineFor(const DesktopEntry& entry, const QStringList& terminals);

// Whether a desktop entry of this id is installed: found under applications/ in $XDG_DATA_HOME or one of
// $XDG_DATA_DIRS, where "kde-fm.desktop" also names kde/fm.desktop.
bool DesktopEntryInstalled(const QString& id);

// Whether the desktop names an installed default application for a MIME type ("inode/directory"), as
// "xdg-mime query default" tells; nothing when it cannot tell in time.
std::optional<bool> HasDefaultApplication(const QString& mimeType);
