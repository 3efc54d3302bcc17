/*
 * Each create call hands the matching GDI region function to CreateOwned, and queries and edits go
 * to GDI on the held handle. CombineRgn and CopyRgn both go through ::CombineRgn. Both answer
 * ERROR without calling GDI when this region has no handle or the first source is null.
 */
#include "platform/CRgn.h"
#include "platform/AfxThreadState.h"

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return CreateOwned([&] { return ::CreateRectRgn(x1, y1, x2, y2); });
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    // A null rectangle fails before CreateOwned is reached.
    if (!lpRect)
        return FALSE;
    return CreateOwned([&] { return ::CreateRectRgnIndirect(lpRect); });
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return CreateOwned([&] { return ::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3); });
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return CreateOwned([&] { return ::CreateEllipticRgn(x1, y1, x2, y2); });
}

CRgn* CRgn::FromHandle(HRGN hObject)
{
    return AfxTempWrapper<CRgn>(hObject);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y);
}

BOOL CRgn::PtInRegion(POINT point) const
{
    return PtInRegion(point.x, point.y);
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (!m_hObject || !pRgn1)
        return ERROR;
    // The second region may be null because some modes, such as RGN_COPY, read only the first.
    HRGN hRgn2 = pRgn2 ? static_cast<HRGN>(pRgn2->m_hObject) : nullptr;
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn1->m_hObject), hRgn2, nCombineMode);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    if (!m_hObject || !pRgnSrc)
        return ERROR;
    // RGN_COPY reads only the first source, so null is passed as the second.
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgnSrc->m_hObject), nullptr, RGN_COPY);
}

int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2);
}
