#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The platform's modal file-open dialog.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The picked file's full path, or nothing when the user cancels. Filters are Qt name filters,
    // "Application(*.exe) (*.exe)".
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title,
                                            const QStringList& filters) = 0;
};
