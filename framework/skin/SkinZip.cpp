/*
 * Gives CSkinZipReader a flat handle-based interface. SkinZipOpen allocates a reader and a handle
 * that wraps it; the find, get and extract calls check the handle and forward to the reader;
 * SkinZipClose closes and frees both. Each entry point stores its result in a file-level variable
 * that SkinZipLastResult returns, so a caller that receives a null handle from SkinZipOpen can
 * still learn why.
 */
#include "framework/skin/SkinZip.h"
#include "framework/skin/CSkinZipReader.h"

namespace {

// The reader runs on the user-interface thread only, so one unguarded value serves.
DWORD g_nLastResult = SKINZIP_OK;

DWORD Remember(DWORD nResult)
{
    g_nLastResult = nResult;
    return nResult;
}

DWORD CheckHandle(HSKINZIP hZip)
{
    if (!hZip)
        return SKINZIP_ARGS;
    // Only SkinZipOpen sets kind to 1, so a handle with any other kind or with no reader gets
    // SKINZIP_HANDLE instead of a call through its pointer.
    if (hZip->kind != 1 || !hZip->pReader)
        return SKINZIP_HANDLE;
    return SKINZIP_OK;
}

} // namespace

HSKINZIP SkinZipOpen(void* pSource, DWORD nLength, DWORD nKind)
{
    if (nKind != SKINZIP_KIND_HANDLE && nKind != SKINZIP_KIND_FILENAME && nKind != SKINZIP_KIND_MEMORY) {
        Remember(SKINZIP_ARGS);
        return nullptr;
    }
    CSkinZipReader* pReader = new CSkinZipReader;
    const DWORD nResult = pReader->Open(pSource, nLength, nKind);
    Remember(nResult);
    // On a failed open the reader is deleted here and no handle is made, so the caller has nothing
    // to close.
    if (nResult != SKINZIP_OK) {
        delete pReader;
        return nullptr;
    }
    HSKINZIP hZip = new SkinZipHandle;
    hZip->kind = 1;
    hZip->pReader = pReader;
    return hZip;
}

DWORD SkinZipFindEntry(HSKINZIP hZip, LPCWSTR pszName, bool bIgnoreCase, int* pIndex, SkinZipEntry* pEntry)
{
    const DWORD nCheck = CheckHandle(hZip);
    if (nCheck != SKINZIP_OK || !pIndex || !pEntry)
        return Remember(nCheck != SKINZIP_OK ? nCheck : SKINZIP_ARGS);
    int nIndex = -1;
    SkinZipEntry entry;
    // Results land in locals first: *pEntry changes only on success, while *pIndex always receives
    // what the reader left, which is -1 if it set nothing.
    const DWORD nResult = hZip->pReader->FindEntry(pszName, bIgnoreCase, nIndex, entry);
    *pIndex = nIndex;
    if (nResult == SKINZIP_OK)
        *pEntry = entry;
    return Remember(nResult);
}

DWORD SkinZipGetEntry(HSKINZIP hZip, int nIndex, SkinZipEntry* pEntry)
{
    const DWORD nCheck = CheckHandle(hZip);
    if (nCheck != SKINZIP_OK || !pEntry)
        return Remember(nCheck != SKINZIP_OK ? nCheck : SKINZIP_ARGS);
    return Remember(hZip->pReader->GetEntryInfo(nIndex, *pEntry));
}

DWORD SkinZipExtractEntry(HSKINZIP hZip, int nIndex, void* pTarget, DWORD nLength, DWORD nKind)
{
    const DWORD nCheck = CheckHandle(hZip);
    if (nCheck != SKINZIP_OK)
        return Remember(nCheck);
    return Remember(hZip->pReader->Extract(nIndex, pTarget, nLength, nKind));
}

DWORD SkinZipClose(HSKINZIP hZip)
{
    const DWORD nCheck = CheckHandle(hZip);
    if (nCheck != SKINZIP_OK)
        return Remember(nCheck);
    hZip->pReader->Close();
    delete hZip->pReader;
    delete hZip;
    return Remember(SKINZIP_OK);
}

DWORD SkinZipLastResult()
{
    return g_nLastResult;
}
