/*
 * Decides from a single attribute query; a path whose attributes cannot be read counts as no file.
 */
#include "WindowsFiles.h"

#include <windows.h>

bool IsOrdinaryFileOnWindows(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}
