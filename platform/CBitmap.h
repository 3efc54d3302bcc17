/*
 * A bitmap is created from raw bits or to match a DC, and GetObject fills a BITMAP description of
 * it.
 */
#pragma once
// A bitmap that owns its handle.
#include "platform/CGdiObject.h"

class CDC;

class PLATFORM_API CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)

public:
    // construction
    CBitmap() = default;
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // Null for a null handle; otherwise the thread's temporary wrapper, which the caller must not
    // delete.
    static CBitmap* FromHandle(HBITMAP hObject);

    // attributes
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    int GetBitmap(BITMAP* pBitMap) const;
};
