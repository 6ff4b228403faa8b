#pragma once

#include "Form.h"

#include <QCoreApplication>
#include <QEvent>

// Unloads every loaded window, the last loaded first as the program's end does, and deletes their widgets, so
// the next test starts with none. A window's unload may unload others (its own dialogs); the list is read
// afresh each time.
inline void UnloadAllForms()
{
    while (Forms::Count() > 0)
        Forms::At(Forms::Count() - 1)->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
