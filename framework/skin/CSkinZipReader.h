#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/SkinZipEntry.h"
#include <memory>

class CSkinZipArchive;

// The archive object behind a skin archive handle: opens the archive, reports member
// information and extracts members into memory or files. Results are SKINZIP_* codes.
class DUIKIT_API CSkinZipReader
{
public:
    // construction
    CSkinZipReader();
    ~CSkinZipReader();
    CSkinZipReader(const CSkinZipReader&) = delete;
    CSkinZipReader& operator=(const CSkinZipReader&) = delete;

    // operations
    DWORD Open(void* pSource, DWORD nLength, DWORD nKind);
    DWORD Close();
    DWORD GetEntryInfo(int nIndex, SkinZipEntry& entry);
    DWORD FindEntry(LPCWSTR pszName, bool bIgnoreCase, int& nIndex, SkinZipEntry& entry);
    DWORD Extract(int nIndex, void* pTarget, DWORD nLength, DWORD nKind);

private:
    DWORD OpenSource(void* pSource, DWORD nLength, DWORD nKind);
    DWORD ExtractToMemory(int nIndex, void* pBuffer, DWORD nLength);
    DWORD ExtractToFile(int nIndex, void* pTarget, DWORD nKind);
    DWORD CopyEntryToHandle(HANDLE hOut);
    bool MakeOutputPath(LPCWSTR pszName, WCHAR* pszPath);
    void CloseOpenEntry();

    // state
    std::unique_ptr<CSkinZipArchive> m_pArchive;
    int m_nOpenEntry { -1 };
    SkinZipEntry m_cachedEntry;
    int m_nCachedIndex { -1 };
    WCHAR m_szRoot[MAX_PATH] {};
};
