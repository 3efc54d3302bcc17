/*
 * Draws a control as a fill colour with a frame of chosen width and dash style, then hands the
 * picture to a transparency ramp. Attributes set each part, and DrawControl draws through a cached
 * face that DrawFace builds in a memory picture.
 */
#include "framework/controls/CRectangle.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiTransparentType.h"
#include "framework/drawing/DuiDraw.h"
#include <iterator>

// construction

CRectangle::CRectangle(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
}

// A separator line of a menu: laid out by its menu and deaf to the mouse.
CRectangle::CRectangle(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, Gdiplus::ARGB clrFill, BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uID, rc, bIsVisible, FALSE, FALSE)
{
    m_clr = Gdiplus::Color(clrFill);
}

// CDuiObject overrides

BOOL CRectangle::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"rect") == 0)
        return TRUE;
    return CControlBase::IsClass(lpszName);
}

LPCTSTR CRectangle::GetClassName()
{
    return L"rect";
}

HRESULT CRectangle::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"color")
        ParseColor(m_clr, strValue, m_clr);
    else if (strName == L"crframe")
        ParseColor(m_clrFrame, strValue, m_clrFrame);
    else if (strName == L"dashstyle") {
        // Names are matched in Gdiplus::DashStyle order, so DrawFace casts the index straight to
        // that enum; an unknown name fails and keeps the old style.
        static const LPCTSTR styles[] = { L"solid", L"dash", L"dot", L"dashdot", L"dotdot", L"custom" };
        for (int i = 0; i < static_cast<int>(std::size(styles)); ++i) {
            if (strValue == styles[i]) {
                m_nDashStyle = i;
                return S_OK;
            }
        }
        return E_FAIL;
    } else if (strName == L"frame-width")
        m_nFrameWidth = ::StrToIntW(strValue);
    else if (strName == L"transparent-type")
        return ParseTransparentType(strValue, m_nTransparentType);
    else if (strName == L"begin-transparent")
        m_nBeginTransparent = ::StrToIntW(strValue);
    else if (strName == L"end-transparent")
        m_nEndTransparent = ::StrToIntW(strValue);
    else
        return E_FAIL;
    return PlainValueResult(*this, bLoading);
}

// drawing

void CRectangle::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    DrawCachedFace(dc, [&](int nWidth, int nHeight) { DrawFace(dc, nWidth, nHeight); });
}

void CRectangle::DrawFace(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, nWidth, nHeight);
    m_memDC.SetBkMode(TRANSPARENT);
    const int fw = m_nFrameWidth;
    {
        // GDI+ must have flushed into the picture before GDI blends over it.
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        // The whole picture is filled first; the frame is then stroked fw pixels inside each edge,
        // on a path nWidth - 2 * fw by nHeight - 2 * fw. For fw 1 on a 20 by 10 control that path
        // is 18 by 8 from (1, 1).
        graphics.Clear(m_clr);
        Gdiplus::Pen pen(m_clrFrame, static_cast<Gdiplus::REAL>(fw));
        pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
        graphics.DrawRectangle(&pen, static_cast<Gdiplus::REAL>(fw), static_cast<Gdiplus::REAL>(fw),
            static_cast<Gdiplus::REAL>(nWidth - 2 * fw), static_cast<Gdiplus::REAL>(nHeight - 2 * fw));
    }
    // The ramp is given the picture from (fw, fw) to its far corner, with the control's own
    // top-left as the source point.
    const CRect rcDest(fw, fw, nWidth, nHeight);
    const CPoint ptSrc(m_rc.left, m_rc.top);
    DrawTransparentRamp(m_nTransparentType, m_memDC, dc, rcDest, ptSrc, m_nBeginTransparent, m_nEndTransparent);
}
