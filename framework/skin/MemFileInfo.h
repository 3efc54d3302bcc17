#pragma once
#include "platform/Win32.h"

// An archive member held in memory: the buffer is owned by the skin package's member cache and
// is one byte longer than the member, that byte being zero.
struct MemFileInfo
{
    BYTE* pByte { nullptr };
    DWORD dwSize { 0 };
};
