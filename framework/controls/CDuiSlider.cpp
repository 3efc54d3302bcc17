/*
 * A horizontal slider: a value from 0 to a maximum, shown by bar images in a strip starting at
 * thumb-top and a thumb taken from a four-cell image. DrawBands draws every state's look into one
 * memory image four bands tall, and DrawControl copies out the band of m_enButtonState. A press on
 * the thumb starts a drag, and any press sets the value from x. Moves during a drag follow the
 * mouse, and each value change sends kNotifyPosition.
 */
#include "framework/controls/CDuiSlider.h"
#include "framework/controls/DuiAttributeResult.h"
#include "framework/controls/DuiBarDraw.h"
#include "framework/DuiDefines.h"
#include <algorithm>

namespace {

// Band i holds the look with thumb cell i; the states set in this file use only bands 0 to 2.
const int kBands = 4;
const int kThumbCells = 4;
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateDragging = 2;

} // namespace

// construction

CDuiSlider::CDuiSlider(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    SetImageCount(2);
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CDuiSlider::~CDuiSlider() = default;

// CDuiObject overrides

BOOL CDuiSlider::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"slider") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiSlider::GetClassName()
{
    return L"slider";
}

LPCTSTR CDuiSlider::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CDuiSlider::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // Both values are stored unclamped, and the thumb is placed again at once.
    if (strName == L"value" || strName == L"max-value") {
        (strName == L"value" ? m_nValue : m_nMaxValue) = ::StrToIntW(strValue);
        // A value set by code moves the thumb with the fill.
        CalcThumbRect();
    } else if (strName == L"img-back")
        return OnAttributeImageBack(strValue, bLoading);
    else if (strName == L"img-fore")
        return OnAttributeImageFore(strValue, bLoading);
    else if (strName == L"img-thumb")
        return OnAttributeImageThumb(strValue, bLoading);
    else if (strName == L"slider-height")
        m_nSliderHeight = ::StrToIntW(strValue);
    else if (strName == L"thumb-width")
        m_nThumbWidth = ::StrToIntW(strValue);
    else if (strName == L"thumb-height")
        m_nThumbHeight = ::StrToIntW(strValue);
    else if (strName == L"thumb-top")
        m_nThumbTop = ::StrToIntW(strValue);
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

CSize CDuiSlider::GetImageThumbSize() const
{
    const CSize size = m_imageThumb.GetSize();
    // The thumb image holds its four cells side by side, so an 88-pixel-wide image gives 22-pixel
    // cells.
    return CSize(static_cast<int>(static_cast<UINT>(size.cx) / kThumbCells), size.cy);
}

// operations

int CDuiSlider::SetValueFromPoint(int x, int /*y*/)
{
    const int nWidth = m_rc.Width();
    int nValue = 0;
    if (m_nMaxValue > 0 && nWidth > 0) {
        // Maps x across the control's width onto 0 to the maximum, clamped. For example, left 10,
        // width 200, maximum 100 and x 110 give 100 * 100 / 200 = 50. A zero maximum or width
        // gives 0, and an unchanged value returns with no update and no notification.
        const long long nAt = static_cast<long long>(x - m_rc.left) * m_nMaxValue / nWidth;
        nValue = static_cast<int>(std::max(0LL, std::min(nAt, static_cast<long long>(m_nMaxValue))));
    }
    if (nValue == m_nValue)
        return m_nValue;
    m_nValue = nValue;
    CalcThumbRect();
    UpdateControl(TRUE);
    SendMessage(DuiKit::kNotifyPosition, static_cast<WPARAM>(m_nValue), 0);
    return m_nValue;
}

BOOL CDuiSlider::SetImageBack(CString strImage)
{
    return m_imageBack.LoadFile(strImage, m_nImageEcm);
}

BOOL CDuiSlider::SetImageBack(UINT nResourceID, CString strType)
{
    return m_imageBack.LoadResource(nResourceID, strType, m_nImageEcm);
}

BOOL CDuiSlider::SetImageFore(CString strImage)
{
    return m_imageFore.LoadFile(strImage, m_nImageEcm);
}

BOOL CDuiSlider::SetImageFore(UINT nResourceID, CString strType)
{
    return m_imageFore.LoadResource(nResourceID, strType, m_nImageEcm);
}

BOOL CDuiSlider::SetImageThumb(CString strImage)
{
    return m_imageThumb.LoadFile(strImage, m_nImageEcm);
}

BOOL CDuiSlider::SetImageThumb(UINT nResourceID, CString strType)
{
    return m_imageThumb.LoadResource(nResourceID, strType, m_nImageEcm);
}

HRESULT CDuiSlider::OnAttributeImageBack(const CString& strValue, BOOL bLoading)
{
    return m_imageBack.OnAttribute(strValue, bLoading, m_nImageEcm);
}

HRESULT CDuiSlider::OnAttributeImageFore(const CString& strValue, BOOL bLoading)
{
    return m_imageFore.OnAttribute(strValue, bLoading, m_nImageEcm);
}

HRESULT CDuiSlider::OnAttributeImageThumb(const CString& strValue, BOOL bLoading)
{
    return m_imageThumb.OnAttribute(strValue, bLoading, m_nImageEcm);
}

// geometry

// The thumb is centred on the value's place and kept inside the control.
void CDuiSlider::CalcThumbRect()
{
    const int nWidth = m_rc.Width();
    const int nThumb = m_nThumbWidth;
    int x = 0;
    const int nValue = BarShownValue(m_nValue, m_nMaxValue, nWidth);
    if (nValue != 0) {
        // With width 200, value 50, maximum 100 and thumb 20, this gives 200 * 50 / 100 - 10 = 90.
        // Value 100 gives 190, which is then limited to 200 - 20 = 180 so the thumb stays inside.
        const long long nAt = static_cast<long long>(nWidth) * nValue / m_nMaxValue - nThumb / 2;
        x = static_cast<int>(std::max(0LL, std::min(nAt, static_cast<long long>(nWidth))));
    }
    if (x >= nWidth - nThumb)
        x = nWidth - nThumb;
    // A control narrower than its thumb keeps the thumb at its left edge.
    x = std::max(x, 0);
    // The thumb's rectangle starts at the control's top, not at thumb-top, and is moved into the
    // same coordinates as m_rc, which the hit tests use.
    m_rcThumb = CRect(x, 0, x + nThumb, m_nThumbHeight);
    m_rcThumb.OffsetRect(m_rc.left, m_rc.top);
}

void CDuiSlider::SetControlRect(CRect rc)
{
    m_rc = rc;
    const CSize sizeThumb = GetImageThumbSize();
    // Sizes left at 0 take defaults once: the bar fills the height below thumb-top and the thumb
    // takes one cell's size. Once set they are kept, so a later resize does not recompute them.
    if (m_nSliderHeight == 0)
        m_nSliderHeight = m_rc.Height() - m_nThumbTop;
    if (m_nThumbWidth == 0)
        m_nThumbWidth = sizeThumb.cx;
    if (m_nThumbHeight == 0)
        m_nThumbHeight = sizeThumb.cy;
    CalcThumbRect();
}

// drawing

void CDuiSlider::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The bands are rebuilt when m_bUpdate is clear or the memory image is not four control
    // heights tall; a 200 by 30 control needs 200 by 120. The copied band starts at the state
    // times the height.
    if (!m_bUpdate || m_sizeMemDC != CSize(nWidth, kBands * nHeight))
        DrawBands(dc, nWidth, nHeight);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, m_enButtonState * nHeight, SRCCOPY);
}

// Every state's look at once, one band each, so that a press or a release only selects
// another band.
void CDuiSlider::DrawBands(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, nWidth, kBands * nHeight);
    // Every band starts from the same copy of the background under the control.
    for (int i = 0; i < kBands; ++i)
        m_memDC.BitBlt(0, i * nHeight, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);

    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const int nFill = BarFillWidth(nWidth, m_nValue, m_nMaxValue);
    const int nThumbX = m_rcThumb.left - m_rc.left;
    const CSize sizeCell = GetImageThumbSize();
    const int nShown = BarShownValue(m_nValue, m_nMaxValue, nWidth);
    for (int i = 0; i < kBands; ++i) {
        const int y0 = i * nHeight;
        // Each band is clipped to itself so that a tall thumb or the text cannot spill into the
        // next band.
        graphics.SetClip(Gdiplus::Rect(0, y0, nWidth, nHeight));
        const CRect rcBar(0, y0 + m_nThumbTop, nWidth, y0 + m_nThumbTop + m_nSliderHeight);
        DrawBarImages(graphics, m_imageBack, m_imageFore, m_pImage, m_sizeImage, rcBar, nFill, m_nHeadLength);
        if (m_imageThumb.Get() && sizeCell.cx > 0 && m_nThumbWidth > 0 && m_nThumbHeight > 0) {
            // Band i takes thumb cell i, whose source starts i cell widths in.
            graphics.DrawImage(m_imageThumb.Get(), Gdiplus::Rect(nThumbX, y0, m_nThumbWidth, m_nThumbHeight),
                sizeCell.cx * i, 0, sizeCell.cx, sizeCell.cy, Gdiplus::UnitPixel);
        }
        if (m_bShowText) {
            DrawBarText(graphics, *this, BarValueText(m_strTitle, nShown, m_nMaxValue), m_clrText,
                CRect(0, y0, nWidth, y0 + nHeight));
        }
    }
    graphics.ResetClip();
}

// input

BOOL CDuiSlider::ChangeBand(int nState)
{
    // Only a different state updates, since the bands already hold every look.
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl();
    return TRUE;
}

BOOL CDuiSlider::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    BOOL bChanged = FALSE;
    // A press off the thumb moves the value to the point without starting a drag, so later moves
    // do not follow the mouse. TRUE comes back when the band or the value changed.
    if (m_rcThumb.PtInRect(point))
        bChanged = ChangeBand(kStateDragging);
    const int nOld = m_nValue;
    SetValueFromPoint(point.x, point.y);
    return bChanged || nOld != m_nValue;
}

BOOL CDuiSlider::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    if (m_enButtonState == kStateDragging) {
        SetValueFromPoint(point.x, point.y);
        return TRUE;
    }
    // While pressed but not dragging, the hover look is left alone. Otherwise the hover band is
    // used only over the thumb inside the control. An update is asked for on a change, or while
    // m_bUpdate is clear.
    if (m_bMouseDown)
        return FALSE;
    const BOOL bInside = m_rc.PtInRect(point);
    const int nState = (bInside && m_rcThumb.PtInRect(point)) ? kStateHover : kStateNormal;
    const BOOL bChanged = (bInside != m_bHover || nState != m_enButtonState);
    m_bHover = bInside;
    m_enButtonState = nState;
    if (!bChanged && m_bUpdate)
        return FALSE;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiSlider::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // The release ends a drag by picking the hover band over the thumb and the normal band
    // elsewhere.
    return ChangeBand(m_rcThumb.PtInRect(point) ? kStateHover : kStateNormal);
}

// The value stays where the last move put it.
void CDuiSlider::OnControlPressEnd()
{
    if (m_enButtonState == kStateDragging)
        ChangeBand(kStateNormal);
}
