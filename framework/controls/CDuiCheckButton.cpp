#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/DuiToggleStrip.h"
#include "framework/DuiDraw.h"
#include "framework/DuiTextMeasure.h"

namespace {

const UINT kNotifyClick = 2;
const UINT kNotifyCheck = 4;
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStateChecked = 2;
const int kStateDisabled = 3;
const int kStateHoverChecked = 4;
const int kStateDisabledChecked = 5;
const int kColumns = 6;

int RestingState(BOOL bCheck)
{
    return bCheck ? kStateChecked : kStateNormal;
}

int HoverState(BOOL bCheck)
{
    return bCheck ? kStateHoverChecked : kStateHover;
}

} // namespace

// construction

CDuiCheckButton::CDuiCheckButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(kColumns);
}

// CDuiObject overrides

BOOL CDuiCheckButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"chkbtn") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiCheckButton::GetClassName()
{
    return L"chkbtn";
}

HRESULT CDuiCheckButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"check") {
        if (strValue.IsEmpty())
            return E_FAIL;
        SetCheck(strValue == L"true");
        return bLoading ? S_FALSE : S_OK;
    }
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

// operations

BOOL CDuiCheckButton::SetCheck(BOOL bCheck)
{
    if (m_bIsDisable)
        return m_bCheck;
    const BOOL bChanged = (m_bCheck != bCheck);
    m_bCheck = bCheck;
    m_enButtonState = RestingState(bCheck);
    if (bChanged)
        UpdateControl();
    return m_bCheck;
}

// drawing

void CDuiCheckButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    if (!m_bUpdate || m_sizeMemDC != CSize(kColumns * nWidth, nHeight))
        DrawStrip(dc, nWidth, nHeight);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, m_enButtonState * nWidth, 0, SRCCOPY);
}

void CDuiCheckButton::DrawStrip(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, kColumns * nWidth, nHeight);
    for (int i = 0; i < kColumns; ++i)
        m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    DrawToggleStrip(m_memDC, *this, m_strTitle, kColumns, kStateDisabled, nWidth, nHeight, m_clrText,
        m_bIsFocus && m_bShowFocus, 0);
}

// overridables: state

BOOL CDuiCheckButton::ChangeState(int nState)
{
    if (m_enButtonState == nState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl();
    return TRUE;
}

void CDuiCheckButton::SetControlDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    if (bIsDisable)
        m_enButtonState = m_bCheck ? kStateDisabledChecked : kStateDisabled;
    else
        m_enButtonState = RestingState(m_bCheck);
    InvalidateRect(&m_rc, TRUE);
}

BOOL CDuiCheckButton::OnFocus(BOOL bFocus)
{
    CControlBaseFont::OnFocus(bFocus);
    if (!IsControlVisible() || m_bIsDisable)
        return FALSE;
    m_bIsFocus = bFocus;
    // The focus rectangle is part of every column.
    UpdateControl(TRUE);
    return TRUE;
}

// overridables: input

BOOL CDuiCheckButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || m_bDown)
        return FALSE;
    return ChangeState(m_rc.PtInRect(point) ? HoverState(m_bCheck) : RestingState(m_bCheck));
}

BOOL CDuiCheckButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    m_bDown = TRUE;
    if (m_bCheck && !m_bIsFocus) {
        m_bIsFocus = TRUE;
        m_enButtonState = kStateHoverChecked;
        UpdateControl(TRUE);
        return TRUE;
    }
    return ChangeState(HoverState(m_bCheck));
}

BOOL CDuiCheckButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable) {
        m_bDown = FALSE;
        return FALSE;
    }
    const BOOL bPressed = m_bDown;
    m_bDown = FALSE;
    if (!m_rc.PtInRect(point))
        return ChangeState(RestingState(m_bCheck));
    const BOOL bToggle = bPressed;
    if (bToggle)
        m_bCheck = !m_bCheck;
    const BOOL bChanged = ChangeState(HoverState(m_bCheck));
    // The notification goes last: its handler may close the dialog that owns this box.
    if (bToggle)
        SendMessage(kNotifyClick, 0, 0);
    return bChanged;
}

BOOL CDuiCheckButton::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    if (m_bIsDisable)
        return FALSE;
    const BOOL bShortcut = (m_nShortcutKey != 0 && nChar == m_nShortcutKey && nFlags == m_nShortcutFlag);
    const BOOL bSpace = (m_bIsFocus && nChar == VK_SPACE && nFlags == 0);
    if (!bShortcut && !bSpace)
        return FALSE;
    const BOOL bCheck = SetCheck(!m_bCheck);
    SendMessage(kNotifyCheck, 0, bCheck);
    return TRUE;
}
