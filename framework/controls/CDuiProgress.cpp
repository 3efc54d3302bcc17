/*
 * A bar control whose value, maximum, images and text options come from attributes, drawn with the
 * shared bar helpers. DrawControl hands DrawFace to DrawCachedFace, which calls it with the size
 * whenever the face must be rebuilt. DrawFace copies the background under the control into the
 * memory image and draws the back image, the fore image and the optional text over it. In run mode
 * OnControlTimer advances the value and asks for an update.
 */
#include "framework/controls/CDuiProgress.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiBarDraw.h"

// construction

CDuiProgress::CDuiProgress(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    SetImageCount(2);
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CDuiProgress::~CDuiProgress() = default;

// CDuiObject overrides

BOOL CDuiProgress::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"progress") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiProgress::GetClassName()
{
    return L"progress";
}

LPCTSTR CDuiProgress::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CDuiProgress::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // Numeric values are read with StrToIntW and are not clamped; their result comes from
    // PlainValueResult, while "show-text" returns S_OK at once.
    if (strName == L"value")
        m_nProgress = ::StrToIntW(strValue);
    else if (strName == L"max-value")
        m_nMaxProgress = ::StrToIntW(strValue);
    else if (strName == L"timer-count")
        m_nTimerCount = ::StrToIntW(strValue);
    else if (strName == L"run")
        return OnAttributeRun(strValue, bLoading);
    else if (strName == L"img-back")
        return OnAttributeImageBack(strValue, bLoading);
    else if (strName == L"img-fore")
        return OnAttributeImageFore(strValue, bLoading);
    else if (strName == L"head-len")
        m_nHeadLength = ::StrToIntW(strValue);
    else if (strName == L"crtext")
        ParseColor(m_clrText, strValue, m_clrText);
    else if (strName == L"show-text") {
        m_bShowText = BarParseShowText(strValue);
        return S_OK;
    } else
        return E_FAIL;
    return PlainValueResult(*this, bLoading);
}

// attributes

int CDuiProgress::GetFillWidth() const
{
    return BarFillWidth(m_rc.Width(), m_nProgress, m_nMaxProgress);
}

// operations

BOOL CDuiProgress::SetImageBack(CString strImage)
{
    // Each loader uses the control's m_nImageEcm and returns the bar image's own result.
    return m_imageBack.LoadFile(strImage, m_nImageEcm);
}

BOOL CDuiProgress::SetImageBack(UINT nResourceID, CString strType)
{
    return m_imageBack.LoadResource(nResourceID, strType, m_nImageEcm);
}

BOOL CDuiProgress::SetImageFore(CString strImage)
{
    return m_imageFore.LoadFile(strImage, m_nImageEcm);
}

BOOL CDuiProgress::SetImageFore(UINT nResourceID, CString strType)
{
    return m_imageFore.LoadResource(nResourceID, strType, m_nImageEcm);
}

HRESULT CDuiProgress::OnAttributeImageBack(const CString& strValue, BOOL bLoading)
{
    return m_imageBack.OnAttribute(strValue, bLoading, m_nImageEcm);
}

HRESULT CDuiProgress::OnAttributeImageFore(const CString& strValue, BOOL bLoading)
{
    return m_imageFore.OnAttribute(strValue, bLoading, m_nImageEcm);
}

HRESULT CDuiProgress::OnAttributeRun(const CString& strValue, BOOL bLoading)
{
    // An empty value fails. A disabled bar ignores the value but still succeeds. Any text other
    // than "true" stops the run, and only a visible bar whose run state changed is updated; the
    // result is S_FALSE while loading and S_OK otherwise.
    if (strValue.IsEmpty())
        return E_FAIL;
    if (!m_bIsDisable) {
        const BOOL bRun = (strValue == L"true") ? TRUE : FALSE;
        const BOOL bChanged = (bRun != m_bRunTime);
        m_bRunTime = bRun;
        if (m_bIsVisible && bChanged)
            UpdateControl(TRUE);
    }
    return bLoading ? S_FALSE : S_OK;
}

// drawing

void CDuiProgress::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    DrawCachedFace(dc, [&](int nWidth, int nHeight) { DrawFace(dc, nWidth, nHeight); });
}

void CDuiProgress::DrawFace(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, nWidth, nHeight);
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const CRect rcFace(0, 0, nWidth, nHeight);
    // The fore image covers the fill width, computed from the control's whole width and the
    // value's share of the maximum.
    DrawBarImages(graphics, m_imageBack, m_imageFore, m_pImage, m_sizeImage, rcFace, GetFillWidth(), m_nHeadLength);
    if (m_bShowText) {
        const int nShown = BarShownValue(m_nProgress, m_nMaxProgress, nWidth);
        DrawBarText(graphics, *this, BarValueText(m_strTitle, nShown, m_nMaxProgress), m_clrText, rcFace);
    }
}

// The animation tick, on the timer's thread: one step every "timer-count" ticks.
BOOL CDuiProgress::OnControlTimer()
{
    if (!m_bRunTime || !m_bIsVisible)
        return FALSE;
    // With timer-count 3, the first two ticks only count and the third steps. Reaching the maximum
    // wraps to 0, so with a maximum of 100 the value runs 98, 99, 0 and 100 is never shown. TRUE
    // comes back only on a step.
    if (++m_nCount < m_nTimerCount)
        return FALSE;
    ++m_nProgress;
    if (m_nProgress >= m_nMaxProgress)
        m_nProgress = 0;
    m_nCount = 0;
    UpdateControl(TRUE);
    return TRUE;
}
