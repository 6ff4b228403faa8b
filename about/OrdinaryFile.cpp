/*
 * Picks the platform's test at compile time; an empty path is answered false before either test
 * sees it.
 */
#include "OrdinaryFile.h"

#ifdef Q_OS_WIN
#include "WindowsFiles.h"
#else
#include <QFileInfo>
#endif

bool OrdinaryFileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return IsOrdinaryFileOnWindows(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    const QFileInfo file(path);
    return file.isFile() && !file.isHidden();
#endif
}
