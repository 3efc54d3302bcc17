#include "framework/windows/CComposedPicture.h"
#include "framework/drawing/DuiDraw.h"

CComposedPicture::~CComposedPicture()
{
    Release();
}

BOOL CComposedPicture::Prepare(CDC& dcReference, CSize size, BOOL bDibSection)
{
    if (IsReady() && m_size == size)
        return TRUE;
    Release();
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    const CRect rcAll(CPoint(0, 0), size);
    if (!m_dc.CreateCompatibleDC(&dcReference))
        return FALSE;
    const BOOL bMade = bDibSection ? m_bitmap.Attach(CreateDibSection32(rcAll))
                                   : m_bitmap.CreateCompatibleBitmap(&dcReference, size.cx, size.cy);
    if (!bMade) {
        m_dc.DeleteDC();
        return FALSE;
    }
    m_hOldBitmap = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
    m_size = size;
    m_rgnDirty.DeleteObject();
    m_rgnDirty.CreateRectRgnIndirect(&rcAll);
    return TRUE;
}

void CComposedPicture::MarkDirty(LPCRECT lpRect)
{
    if (!IsReady())
        return;
    CRect rcDirty = lpRect ? CRect(*lpRect) : CRect(CPoint(0, 0), m_size);
    if (rcDirty.IsRectEmpty())
        return;
    if (!m_rgnDirty.GetSafeHandle()) {
        m_rgnDirty.CreateRectRgnIndirect(&rcDirty);
        return;
    }
    CRgn rgnAdd;
    if (rgnAdd.CreateRectRgnIndirect(&rcDirty))
        m_rgnDirty.CombineRgn(&m_rgnDirty, &rgnAdd, RGN_OR);
}

// Drawing is clipped to the part composed: a control that meets it paints its whole face,
// which elsewhere would cover later controls that are not drawn again.
CRect CComposedPicture::ComposeDirtyPart(CRect rcUpdate, const Painter& paint)
{
    if (!IsReady())
        return CRect();
    // An expose of what has not changed is the common paint: it asks one question of the
    // region and makes no region of its own.
    if (m_rgnDirty.GetSafeHandle() && !::RectInRegion(static_cast<HRGN>(m_rgnDirty.GetSafeHandle()), &rcUpdate))
        return CRect();
    CRgn rgnCompose;
    if (!rgnCompose.CreateRectRgnIndirect(&rcUpdate))
        return CRect();
    // Without a dirty region to go by, the whole update rectangle is composed.
    const int nKind = m_rgnDirty.GetSafeHandle() ? rgnCompose.CombineRgn(&rgnCompose, &m_rgnDirty, RGN_AND) : ERROR;
    if (nKind == NULLREGION)
        return CRect();
    CRect rcCompose = rcUpdate;
    if (nKind == ERROR)
        rgnCompose.SetRectRgn(rcUpdate.left, rcUpdate.top, rcUpdate.right, rcUpdate.bottom);
    else
        rgnCompose.GetRgnBox(&rcCompose);
    // The meta region survives a control that selects a clip region of its own.
    const int nSaved = m_dc.SaveDC();
    m_dc.SelectClipRgn(&rgnCompose);
    ::SetMetaRgn(m_dc.GetSafeHdc());
    paint(m_dc, rcCompose);
    m_dc.RestoreDC(nSaved);
    if (m_rgnDirty.GetSafeHandle())
        m_rgnDirty.CombineRgn(&m_rgnDirty, &rgnCompose, RGN_DIFF);
    return rcCompose;
}

void CComposedPicture::Release()
{
    if (m_dc.GetSafeHdc()) {
        if (m_hOldBitmap)
            ::SelectObject(m_dc.GetSafeHdc(), m_hOldBitmap);
        m_dc.DeleteDC();
    }
    m_hOldBitmap = nullptr;
    m_bitmap.DeleteObject();
    m_size = CSize(0, 0);
    m_rgnDirty.DeleteObject();
}
