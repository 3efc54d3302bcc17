/*
 * Holds what the check box and radio button base shares: its own attributes after the base's, the
 * six-column look strip, and the state changes that pick a column. DrawControl rebuilds the memory
 * strip when needed and copies out the column at m_enButtonState. Mouse, focus and disable
 * handlers set that state from m_bCheck through RestingState and HoverState. A press sets m_bDown,
 * and OnControlPressEnd clears it, so state changes from mouse moves wait until the press ends.
 */
#include "framework/controls/CDuiToggleButton.h"
#include "framework/controls/DuiToggleStrip.h"

// construction

CDuiToggleButton::CDuiToggleButton(HWND hWnd, CDuiObject* pParent, int nTitleGap)
    : CControlBaseFont(hWnd, pParent), m_nTitleGap(nTitleGap)
{
    m_bTabStop = TRUE;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(kColumns);
}

// CDuiObject overrides

HRESULT CDuiToggleButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // The base class gets each name first; only names it rejects are tried here, and a name
    // neither knows returns E_FAIL.
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"crtext") {
        ParseColor(m_clrText, strValue, m_clrText);
        return S_FALSE;
    }
    if (strName == L"showfocus") {
        m_bShowFocus = ParseBool(strValue);
        return S_FALSE;
    }
    return E_FAIL;
}

// drawing

void CDuiToggleButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The strip is redrawn when an update was asked for or the size changed; a 20 by 16 button
    // needs a 120 by 16 strip.
    if (!m_bUpdate || m_sizeMemDC != CSize(kColumns * nWidth, nHeight))
        DrawStrip(dc, nWidth, nHeight);
    // The source column is the state times the width: hover-checked (4) on a 20-pixel button is
    // copied from x = 80.
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, m_enButtonState * nWidth, 0, SRCCOPY);
}

void CDuiToggleButton::DrawStrip(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, kColumns * nWidth, nHeight);
    // Each column starts as a copy of what lies under the control, so the looks are drawn over the
    // parent's background.
    for (int i = 0; i < kColumns; ++i)
        m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    DrawToggleStrip(m_memDC, *this, m_strTitle, kColumns, kStateDisabled, nWidth, nHeight, m_clrText,
        m_bIsFocus && m_bShowFocus, m_nTitleGap);
}

// state

BOOL CDuiToggleButton::ChangeState(int nState)
{
    // An unchanged state asks for no repaint, and the FALSE tells the caller nothing changed.
    if (m_enButtonState == nState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl();
    return TRUE;
}

BOOL CDuiToggleButton::IsToggleKey(UINT nChar, UINT nFlags) const
{
    const BOOL bShortcut = IsShortcut(nChar, nFlags);
    // The space bar counts only with no key flags at all.
    const BOOL bSpace = (m_bIsFocus && nChar == VK_SPACE && nFlags == 0);
    return bShortcut || bSpace;
}

void CDuiToggleButton::SetControlDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    // A disabled button still shows whether it is checked: column 5 if checked, 3 if not.
    if (bIsDisable)
        m_enButtonState = m_bCheck ? kStateDisabledChecked : kStateDisabled;
    else
        m_enButtonState = RestingState(m_bCheck);
    InvalidateRect(&m_rc, TRUE);
}

BOOL CDuiToggleButton::OnFocus(BOOL bFocus)
{
    CControlBaseFont::OnFocus(bFocus);
    // The base is told of the change even when the button is hidden or disabled, but then the
    // focus mark is left as it was.
    if (!IsControlVisible() || m_bIsDisable)
        return FALSE;
    m_bIsFocus = bFocus;
    // The focus rectangle is part of every column.
    UpdateControl(TRUE);
    return TRUE;
}

// input

BOOL CDuiToggleButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    // While a press is held, mouse moves leave the column alone.
    if (m_bIsDisable || m_bDown)
        return FALSE;
    return ChangeState(m_rc.PtInRect(point) ? HoverState(m_bCheck) : RestingState(m_bCheck));
}

void CDuiToggleButton::OnControlPressEnd()
{
    if (!m_bDown)
        return;
    m_bDown = FALSE;
    ChangeState(RestingState(m_bCheck));
}

BOOL CDuiToggleButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    m_bDown = TRUE;
    // The first press on a checked button without the focus takes the focus and redraws the whole
    // strip with the focus mark, rather than only changing the column.
    if (m_bCheck && !m_bIsFocus) {
        m_bIsFocus = TRUE;
        m_enButtonState = kStateHoverChecked;
        UpdateControl(TRUE);
        return TRUE;
    }
    return ChangeState(HoverState(m_bCheck));
}
