#pragma once
#include "platform/Win32.h"

// What the framework learns of one member of a skin archive.
struct SkinZipEntry
{
    int index { 0 };
    WCHAR name[MAX_PATH] {};
    DWORD attr { 0 };
    FILETIME atime {};
    FILETIME ctime {};
    FILETIME mtime {};
    LONG comp_size { 0 };
    LONG unc_size { 0 };
};
