/*
 * Creates bitmaps that own their handles through CGdiObject::CreateOwned. FromHandle wraps handles
 * that no object owns in a per-thread temporary from AfxTempWrapper.
 */
#include "platform/CBitmap.h"
#include "platform/AfxThreadState.h"
#include "platform/CDC.h"

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return CreateOwned([&] { return ::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits); });
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // A missing DC, or one with no handle, fails before any bitmap is made.
    if (!pDC || !pDC->GetSafeHdc())
        return FALSE;
    return CreateOwned([&] { return ::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight); });
}

CBitmap* CBitmap::FromHandle(HBITMAP hObject)
{
    return AfxTempWrapper<CBitmap>(hObject);
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    return GetObject(sizeof(BITMAP), pBitMap);
}
