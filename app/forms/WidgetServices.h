#pragma once

#include "FileDialogService.h"
#include "MessageService.h"

// The real message box: modal, no icon, one OK button, in front of the active window.
// Menus open when the screen locks close with the boxes.
class QtMessageService : public MessageService {
public:
    QtMessageService();
    void ShowMessage(const QString& text, const QString& title) override;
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
