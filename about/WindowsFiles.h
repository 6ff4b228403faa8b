#pragma once

// Whether an ordinary file is at path: it exists and is neither a directory nor marked hidden or system.
bool IsOrdinaryFileOnWindows(const wchar_t* path);
