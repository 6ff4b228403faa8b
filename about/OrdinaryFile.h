#pragma once

#include <QString>

// Whether an ordinary file exists at path: a directory does not count, nor a hidden or system file. On
// Windows those are file attributes; elsewhere a hidden file is one whose name begins with a dot, and there
// are no system files.
bool OrdinaryFileExists(const QString& path);
