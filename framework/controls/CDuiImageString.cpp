/*
 * Draws the title as a row of pictures cut from one image strip. Each character's cell is found by
 * that character's place in the mask. The mask attribute sets how many cells the strip is cut into
 * and how big each cell is. Drawing goes through the base's cached face: it copies the window's
 * picture under the control into the memory DC, then lays the cells over it, aligned by the base's
 * horizontal and vertical alignment.
 */
#include "framework/controls/CDuiImageString.h"

// construction

CDuiImageString::CDuiImageString(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // With no mask yet, the strip counts as a single cell, and the title "0" gives the row one
    // character.
    SetImageCount(1);
    SetControlTitle(L"0");
}

// CDuiObject overrides

BOOL CDuiImageString::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"imgstr") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiImageString::GetClassName()
{
    return L"imgstr";
}

LPCTSTR CDuiImageString::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CDuiImageString::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Names the base accepts never reach the mask handling, so only names it rejects are tried
    // here.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"mask")
        return OnAttributeMask(strValue, bLoading);
    return E_FAIL;
}

// attributes

int CDuiImageString::GetMaskIndex(int nIndex) const
{
    // Returns -1 when the index is outside the title or the mask is empty. Find also gives -1 for
    // a character the mask does not contain.
    if (nIndex < 0 || nIndex >= m_strTitle.GetLength() || m_strMask.IsEmpty())
        return -1;
    return m_strMask.Find(m_strTitle[nIndex]);
}

// operations

// The strip holds one cell per mask character. Without an image the cells have no size
// yet; an image set later is cut by the same count.
HRESULT CDuiImageString::OnAttributeMask(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    m_strMask = strValue;
    SetImageCount(m_strMask.GetLength());
    // Example: a 100-pixel strip with the mask "0123456789" gives cells 10 wide and as tall as the
    // strip. Integer division drops any leftover pixels at the right.
    m_sizeImage = m_pImage ? CSize(static_cast<int>(m_pImage->GetWidth()) / m_nImagePicCount,
                                   static_cast<int>(m_pImage->GetHeight()))
                           : CSize(0, 0);
    UpdateControl(TRUE);
    return bLoading ? S_FALSE : S_OK;
}

// drawing

void CDuiImageString::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    DrawCachedFace(dc, [&](int nWidth, int nHeight) { DrawFace(dc, nWidth, nHeight); });
}

// Each title character takes one cell's width; a character the mask lacks, or a cell
// the strip cannot hold, leaves its place blank.
void CDuiImageString::DrawFace(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, nWidth, nHeight);
    // The background under the control is copied first, so transparent parts of a cell show the
    // window behind it.
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    const int cw = m_sizeImage.cx;
    const int ch = m_sizeImage.cy;
    if (!m_pImage || cw <= 0 || ch <= 0)
        return;
    const int n = m_strTitle.GetLength();
    // The row width is computed in 64 bits, so a wide cell times a long title cannot overflow
    // before it is compared with nWidth.
    const long long nRow = static_cast<long long>(cw) * n;
    long long x = 0;
    if (m_uAlignment == DUI_ALIGN_CENTER)
        x = (nWidth - nRow) / 2;
    else if (m_uAlignment == DUI_ALIGN_RIGHT)
        x = nWidth - nRow;
    int y = 0;
    if (m_uVAlignment == DUI_VALIGN_MIDDLE)
        y = (nHeight - ch) / 2;
    else if (m_uVAlignment == DUI_VALIGN_BOTTOM)
        y = nHeight - ch;

    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const long long nImageWidth = static_cast<long long>(m_pImage->GetWidth());
    for (int i = 0; i < n; ++i, x += cw) {
        const int k = GetMaskIndex(i);
        // Skips a character with no cell, a cell lying past the strip's right edge (a mask longer
        // than the strip holds), and a cell wholly outside the control.
        if (k < 0 || static_cast<long long>(cw) * (k + 1) > nImageWidth || x + cw <= 0 || x >= nWidth)
            continue;
        graphics.DrawImage(m_pImage, Gdiplus::Rect(static_cast<INT>(x), y, cw, ch), cw * k, 0, cw, ch,
            Gdiplus::UnitPixel);
    }
}
