#include "MessageService.h"

#include "Services.h"

void ShowMessage(const QString& text, const QString& title)
{
    Services::Messages().ShowMessage(text, title);
}
