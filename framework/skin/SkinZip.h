#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/SkinZipEntry.h"

class CSkinZipReader;

// Result codes of the skin archive reader; each is also kept as the last result.
enum : DWORD
{
    SKINZIP_OK = 0,
    SKINZIP_DUPHANDLE = 0x100,
    SKINZIP_NOFILE = 0x200,
    SKINZIP_WRITE = 0x400,
    SKINZIP_NOTFOUND = 0x500,
    SKINZIP_MORE = 0x600,
    SKINZIP_CORRUPT = 0x700,
    SKINZIP_READ = 0x800,
    SKINZIP_ARGS = 0x10000,
    SKINZIP_HANDLE = 0x80000,
    SKINZIP_ALREADY = 0x1000000,
    SKINZIP_SEEK = 0x2000000,
    SKINZIP_FLATE = 0x5000000,
};

// Kinds of source (opening) and of target (extraction).
enum : DWORD
{
    SKINZIP_KIND_HANDLE = 1,
    SKINZIP_KIND_FILENAME = 2,
    SKINZIP_KIND_MEMORY = 3,
};

// An archive opened for reading.
struct SkinZipHandle
{
    DWORD kind { 0 };
    CSkinZipReader* pReader { nullptr };
};
typedef SkinZipHandle* HSKINZIP;

DUIKIT_API HSKINZIP SkinZipOpen(void* pSource, DWORD nLength, DWORD nKind);
DUIKIT_API DWORD SkinZipFindEntry(HSKINZIP hZip, LPCWSTR pszName, bool bIgnoreCase, int* pIndex, SkinZipEntry* pEntry);
DUIKIT_API DWORD SkinZipGetEntry(HSKINZIP hZip, int nIndex, SkinZipEntry* pEntry);
DUIKIT_API DWORD SkinZipExtractEntry(HSKINZIP hZip, int nIndex, void* pTarget, DWORD nLength, DWORD nKind);
DUIKIT_API DWORD SkinZipClose(HSKINZIP hZip);
DUIKIT_API DWORD SkinZipLastResult();
