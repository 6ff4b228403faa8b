/*
 * Forwards message boxes to the installed service.
 */
#include "MessageService.h"

#include "Services.h"

void ShowMessage(const QString& text, const QString& title)
{
    Services::Messages().ShowMessage(text, title);
}

// Takes the last index: three choices give 2, an empty list gives -1.
int MessageService::Ask(const QString& text, const QString& title, const QStringList& choices)
{
    ShowMessage(text, title);
    return int(choices.size()) - 1;
}

int AskMessage(const QString& text, const QStringList& choices, const QString& title)
{
    return Services::Messages().Ask(text, title, choices);
}
