/*
 * An area's attributes are read once the base class has declined them. It is painted by copying
 * what the target already holds under the control into a memory DC, then blending its solid colour
 * over that copy through an opacity ramp running from the begin percent to the end percent.
 */
#include "framework/controls/CArea.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiTransparentType.h"
#include "framework/drawing/DuiDraw.h"

// construction

CArea::CArea(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
}

// CDuiObject overrides

BOOL CArea::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"area") == 0)
        return TRUE;
    return CControlBase::IsClass(lpszName);
}

LPCTSTR CArea::GetClassName()
{
    return L"area";
}

HRESULT CArea::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Attributes the base class accepts never reach the area's own names.
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"color")
        m_clr = HexStringToRGB(strValue);
    else if (strName == L"transparent-type")
        return ParseTransparentType(strValue, m_nTransparentType);
    else if (strName == L"begin-transparent")
        m_nBeginTransparent = ::StrToIntW(strValue);
    else if (strName == L"end-transparent")
        m_nEndTransparent = ::StrToIntW(strValue);
    else
        return E_FAIL;
    // What is returned for a plain value depends on whether the skin is loading.
    return PlainValueResult(*this, bLoading);
}

// drawing

void CArea::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    DrawCachedFace(dc, [&](int nWidth, int nHeight) { DrawFace(dc, nWidth, nHeight); });
}

// The face is what the parent painted under the area with the colour ramp blended over it.
void CArea::DrawFace(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, nWidth, nHeight);
    // The copy takes what is already painted at the control's place, so the parent must have drawn
    // there first.
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);

    CDC dcColor;
    CBitmap bitmap;
    // If either GDI object fails, the face stays as the plain copy of the background.
    if (!dcColor.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, nWidth, nHeight))
        return;
    const HGDIOBJ hOld = ::SelectObject(dcColor.GetSafeHdc(), bitmap.GetSafeHandle());
    dcColor.FillSolidRect(0, 0, nWidth, nHeight, m_clr);
    const CRect rcFace(0, 0, nWidth, nHeight);
    DrawTransparentRamp(m_nTransparentType, m_memDC, dcColor, rcFace, CPoint(0, 0), m_nBeginTransparent,
        m_nEndTransparent);
    ::SelectObject(dcColor.GetSafeHdc(), hOld);
}
