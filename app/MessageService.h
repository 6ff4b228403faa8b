#pragma once

#include "AppInfo.h"

#include <QString>

// A modal box with a text, a title, one OK button and no icon.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void ShowMessage(const QString& text, const QString& title) = 0;
};

// Shows the box through the installed service; the title defaults to the application's.
void ShowMessage(const QString& text, const QString& title = AppInfo::Title);
