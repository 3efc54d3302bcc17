/*
 * Wraps a device context handle together with an ownership flag. Attach and CreateCompatibleDC
 * take ownership, while AttachBorrowed and FromHandle only borrow. DeleteDC, which the destructor
 * also runs, deletes the handle only when it is owned. Most members pass m_hDC straight to the GDI
 * call of the same name. The SelectObject overloads return the displaced object through the
 * matching FromHandle.
 */
#include "platform/CDC.h"
#include "platform/AfxThreadState.h"
#include "platform/CBitmap.h"
#include "platform/CBrush.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/CRgn.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace
{
HDC HdcOf(const CDC* pDC)
{
    return pDC ? pDC->GetSafeHdc() : nullptr;
}

HGDIOBJ HandleOf(const CGdiObject* pObject)
{
    return pObject ? pObject->GetSafeHandle() : nullptr;
}
} // namespace

// ---- construction ----

CDC::~CDC()
{
    // Deletes only an owned handle; a borrowed one is just dropped.
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A DC that already holds a handle refuses, so no held handle is overwritten. A null pDC makes
    // a DC compatible with the screen.
    if (m_hDC)
        return FALSE;
    return Attach(::CreateCompatibleDC(HdcOf(pDC)));
}

BOOL CDC::DeleteDC()
{
    // The owner flag is read before Detach clears it. The object is empty afterwards whatever the
    // result, so FALSE for a borrowed handle still leaves the wrapper without a handle.
    const BOOL bOwner = m_bOwner;
    HDC hDC = Detach();
    if (!hDC || !bOwner)
        return FALSE;
    return ::DeleteDC(hDC);
}

BOOL CDC::Attach(HDC hDC)
{
    // Refuses to replace a held handle or to take a null one; detach or delete first.
    if (m_hDC || !hDC)
        return FALSE;
    m_hDC = hDC;
    m_bOwner = TRUE;
    return TRUE;
}

void CDC::AttachBorrowed(HDC hDC)
{
    // Any owned handle is deleted first, so re-pointing a temporary wrapper at a new handle does
    // not strand the old one.
    DeleteDC();
    m_hDC = hDC;
    m_bOwner = FALSE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    m_bOwner = FALSE;
    return hDC;
}

CDC* CDC::FromHandle(HDC hDC)
{
    // Null for a null handle; otherwise the thread's single temporary CDC for that handle, kept
    // until the thread state deletes its temporaries.
    return AfxTempWrapper<CDC>(hDC);
}

// ---- attributes ----

int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
int CDC::SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE size {};
    // A null string, or an nCount of zero or less, gives 0 by 0 without calling GDI.
    if (lpszString && nCount > 0)
        ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str.GetString(), str.GetLength());
}

// ---- state and selection ----

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    // A null pObject selects nothing and answers null; otherwise the handle of the displaced
    // object comes back wrapped by FromHandle.
    return CGdiObject::FromHandle(pObject ? ::SelectObject(m_hDC, HandleOf(pObject)) : nullptr);
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle(pPen ? static_cast<HPEN>(::SelectObject(m_hDC, HandleOf(pPen))) : nullptr);
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(pBrush ? static_cast<HBRUSH>(::SelectObject(m_hDC, HandleOf(pBrush))) : nullptr);
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(pFont ? static_cast<HFONT>(::SelectObject(m_hDC, HandleOf(pFont))) : nullptr);
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(pBitmap ? static_cast<HBITMAP>(::SelectObject(m_hDC, HandleOf(pBitmap))) : nullptr);
}

int CDC::SelectObject(CRgn* pRgn)
{
    // A region is copied into the clip region rather than selected, so the answer is a region
    // type, not an object.
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ hStock = ::GetStockObject(nIndex);
    // An unknown stock index selects nothing and answers null.
    return hStock ? CGdiObject::FromHandle(::SelectObject(m_hDC, hStock)) : nullptr;
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    // A null region removes clipping.
    return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->GetSafeHandle()) : nullptr);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    // A null rectangle answers ERROR without calling GDI.
    return lpRect ? IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : ERROR;
}

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

// ---- drawing ----

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, HdcOf(pSrcDC), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, HdcOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
}

BOOL CDC::AlphaBlend(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, BLENDFUNCTION blend)
{
    return ::AlphaBlend(m_hDC, x, y, nWidth, nHeight, HdcOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, blend);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF crColor)
{
    if (!lpRect)
        return;
    // ExtTextOut with ETO_OPAQUE and no text paints the rectangle in the background colour. The
    // colour is therefore swapped in and the old one put back, and no brush is created.
    const COLORREF crOld = ::SetBkColor(m_hDC, crColor);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, crOld);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
{
    // Width and height become right and bottom. For example, (10, 20, 5, 5) fills x 10 to 15 and y
    // 20 to 25, without the right and bottom edges.
    const RECT rect { x, y, x + cx, y + cy };
    FillSolidRect(&rect, crColor);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    // A null rectangle or brush draws nothing.
    if (lpRect && pBrush)
        ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect && pBrush)
        ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return lpRect ? Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}

CPoint CDC::MoveTo(int x, int y)
{
    // Answers the previous current position.
    POINT ptOld {};
    ::MoveToEx(m_hDC, x, y, &ptOld);
    return CPoint(ptOld);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    // nCount is passed on unchanged, so -1 lets DrawText measure a null-terminated string.
    if (!lpszString || !lpRect)
        return 0;
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    if (!lpszString)
        return FALSE;
    return ::TextOutW(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return TextOut(x, y, str.GetString(), str.GetLength());
}
