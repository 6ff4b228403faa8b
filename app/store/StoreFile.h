#pragma once

#include <QString>

// The rules that keep the settings file safe on a Unix file system: it is private to its user, a symlink is
// followed only to a regular file, what a killed save left behind is cleared away, and a failure names its
// real reason. Each returns a phrase for the user's message, empty when all is well.
namespace StoreFile {
// Why an existing file cannot be read ("permission denied", "it is a folder", "it is not a regular file");
// empty when it can or is absent. A FIFO or device is never opened.
QString ReadProblem(const QString& path);

// Why the file must not be written: it, or what its symlink points to, is not a regular file.
QString WriteProblem(const QString& path);

// Creates the file empty and readable by its owner only when it is absent, else tightens it to that; the
// atomic save keeps the permissions of the file it replaces.
void MakePrivate(const QString& path);

// The temporary files of saves that were killed before they could rename theirs over the file.
void RemoveStaleTemporaries(const QString& path);

// Why a write of about this many bytes to the file failed, found by trying one beside it.
QString WriteFailureReason(const QString& path, qint64 bytes);
} // namespace StoreFile
