#pragma once

#include "FileDialogService.h"
#include "MessageService.h"

// The real message box: modal, with the standard icon of its kind (a question for one that asks), one OK
// button, over the centre of the window it belongs to, its text broken into lines between words.
// Menus open when the screen locks close with the boxes.
class QtMessageService : public MessageService {
public:
    QtMessageService();
    void ShowMessage(const QString& text, const QString& title) override;
    void ShowMessageOfKind(MessageKind kind, const QString& text, const QString& title) override;
    int Ask(const QString& text, const QString& title, const QStringList& choices) override;

private:
    MessageHold::Closable menus_;
};

// The real file-open dialog.
class QtFileDialogService : public FileDialogService {
public:
    std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QStringList& filters,
                                    const QString& startFolder) override;
};
