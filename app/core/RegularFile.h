#pragma once

#include <QByteArray>
#include <QString>

// Reads a file named by outside input (a desktop entry's picture, say): a regular file of at most maxBytes,
// never a FIFO or device, which could block or act on being opened. Null when the file is not such a file,
// grows past its size while read or cannot be read.
QByteArray ReadSmallRegularFile(const QString& path, qint64 maxBytes);
