#pragma once

#include <QIcon>
#include <QString>

// A picture file a desktop entry names by its path, as an icon: outside input, checked first. Null when the
// name has no picture suffix, the file is no small regular file, or its picture is too large to decode.
QIcon IconPictureFile(const QString& path);
