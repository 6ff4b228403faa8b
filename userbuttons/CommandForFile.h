#pragma once

#include <QString>
#include <QStringList>

// What a picked or dropped file puts into the add and modify dialogs.
struct ButtonFill {
    QString command;
    QString caption; // empty: the caption box is left as it is
    QString icon;    // the desktop entry's icon, empty for other files
    QString problem; // not empty: nothing is filled, the user is told this
};

// An installed application's desktop entry gives its command (in the first installed of `terminals` when it
// asks for one) and its name; a program file is its own path, as it is; any other file or folder is opened
// with the desktop's default program. A path that does not exist is taken as written.
ButtonFill CommandForFile(const QString& path, const QStringList& terminals);
