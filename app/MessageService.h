#pragma once

#include "AppInfo.h"

#include <QString>
#include <QStringList>

// A modal box with a text, a title, one OK button and no icon.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void ShowMessage(const QString& text, const QString& title) = 0;

    // A modal box with a button per choice, the first the default; returns the index of the one pressed.
    // Closing the box picks the first, so only a deliberate press takes another. A service that cannot offer
    // choices shows the text and takes the last one.
    virtual int Ask(const QString& text, const QString& title, const QStringList& choices);
};

// Shows the box through the installed service; the title defaults to the application's.
void ShowMessage(const QString& text, const QString& title = AppInfo::Title);
int AskMessage(const QString& text, const QStringList& choices, const QString& title = AppInfo::Title);
