#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The platform's modal file-open dialog.
class FileDialogService {
public:
    // The filter that shows programs: executable files and desktop entries, which name filters cannot tell.
    // Callers name it by this text; the dialog shows it translated.
    //: A filter of the file dialog; keep "(*)" as it is.
    static inline const QString ProgramsFilter =
        QString::fromLatin1(QT_TRANSLATE_NOOP("FileDialogService", "Programs (*)"));

    virtual ~FileDialogService() = default;
    // The picked file's full path, or nothing when the user cancels. Filters are Qt name filters,
    // "Application(*.exe) (*.exe)", or ProgramsFilter; the first is selected. The dialog opens in
    // `startFolder`.
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QStringList& filters,
                                            const QString& startFolder) = 0;
};
