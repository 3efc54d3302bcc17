#include "framework/controls/CDuiRadioButton.h"
#include "framework/controls/DuiToggleStrip.h"
#include "framework/CDlgBase.h"
#include "framework/CDlgPopup.h"
#include "framework/DuiTextMeasure.h"
#include "framework/DuiDraw.h"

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
const int kTitleGap = 3;

int RestingState(BOOL bCheck)
{
    return bCheck ? kStateChecked : kStateNormal;
}

int HoverState(BOOL bCheck)
{
    return bCheck ? kStateHoverChecked : kStateHover;
}

// The dialog's body controls, the list a radio group placed directly in a dialog lives in.
struct DialogControls : CDlgBase
{
    static std::vector<CControlBase*>& Of(CDlgBase* pDialog) { return pDialog->*(&DialogControls::m_vecControl); }
};

} // namespace

// construction

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(kColumns);
}

// CDuiObject overrides

BOOL CDuiRadioButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"radiobtn") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiRadioButton::GetClassName()
{
    return L"radiobtn";
}

HRESULT CDuiRadioButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"check")
        return OnAttributeCheck(strValue, bLoading);
    if (strName == L"crtext")
        ParseColor(m_clrText, strValue, m_clrText);
    else if (strName == L"group") {
        ParseDuiString(strValue);
        m_strGroupName = strValue;
    } else if (strName == L"value") {
        ParseDuiString(strValue);
        m_strValue = strValue;
    } else if (strName == L"showfocus")
        m_bShowFocus = ParseBool(strValue);
    else
        return E_FAIL;
    return S_FALSE;
}

HRESULT CDuiRadioButton::OnAttributeCheck(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    if (!m_bIsDisable) {
        const BOOL bCheck = (strValue == L"true");
        const BOOL bChanged = (bCheck != m_bIsCheck);
        m_bIsCheck = bCheck;
        m_enButtonState = RestingState(bCheck);
        if (bChanged) {
            SetCheck();
            UpdateControl();
        }
    }
    return bLoading ? S_FALSE : S_OK;
}

// operations

std::vector<CControlBase*>* CDuiRadioButton::SiblingList()
{
    CDuiObject* pParent = GetParent();
    if (!pParent)
        return nullptr;
    if (pParent->IsClass(L"dlg"))
        return &DialogControls::Of(static_cast<CDlgBase*>(pParent));
    if (pParent->IsClass(L"popup"))
        return &static_cast<CDlgPopup*>(pParent)->GetControls();
    if (pParent->IsClass(L"control"))
        return &static_cast<CControlBase*>(pParent)->GetControls();
    return nullptr;
}

void CDuiRadioButton::SetCheck()
{
    std::vector<CControlBase*>* pSiblings = SiblingList();
    if (!pSiblings)
        return;
    for (CControlBase* pControl : *pSiblings) {
        if (pControl == this || !pControl->IsClass(L"radiobtn"))
            continue;
        auto* pRadio = static_cast<CDuiRadioButton*>(pControl);
        // Hidden and disabled buttons of the group keep their check.
        if (!pRadio->IsControlVisible() || pRadio->GetDisable() || pRadio->m_strGroupName != m_strGroupName)
            continue;
        pRadio->m_bIsCheck = FALSE;
        pRadio->m_enButtonState = kStateNormal;
        pRadio->UpdateControl();
    }
}

// drawing

void CDuiRadioButton::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    if (!m_bUpdate || m_sizeMemDC != CSize(kColumns * nWidth, nHeight))
        DrawStrip(dc, nWidth, nHeight);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, m_enButtonState * nWidth, 0, SRCCOPY);
}

void CDuiRadioButton::DrawStrip(CDC& dc, int nWidth, int nHeight)
{
    PrepareMemDC(dc, kColumns * nWidth, nHeight);
    for (int i = 0; i < kColumns; ++i)
        m_memDC.BitBlt(i * nWidth, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    DrawToggleStrip(m_memDC, *this, m_strTitle, kColumns, kStateDisabled, nWidth, nHeight, m_clrText,
        m_bIsFocus && m_bShowFocus, kTitleGap);
}

// overridables: state

BOOL CDuiRadioButton::ChangeState(int nState)
{
    if (m_enButtonState == nState)
        return FALSE;
    m_enButtonState = nState;
    UpdateControl();
    return TRUE;
}

void CDuiRadioButton::SetControlDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    if (bIsDisable)
        m_enButtonState = m_bIsCheck ? kStateDisabledChecked : kStateDisabled;
    else
        m_enButtonState = RestingState(m_bIsCheck);
    InvalidateRect(&m_rc, TRUE);
}

BOOL CDuiRadioButton::OnFocus(BOOL bFocus)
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

BOOL CDuiRadioButton::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || m_bDown)
        return FALSE;
    return ChangeState(m_rc.PtInRect(point) ? HoverState(m_bIsCheck) : RestingState(m_bIsCheck));
}

BOOL CDuiRadioButton::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    m_bDown = TRUE;
    if (m_bIsCheck && !m_bIsFocus) {
        m_bIsFocus = TRUE;
        m_enButtonState = kStateHoverChecked;
        UpdateControl(TRUE);
        return TRUE;
    }
    return ChangeState(HoverState(m_bIsCheck));
}

BOOL CDuiRadioButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable) {
        m_bDown = FALSE;
        return FALSE;
    }
    const BOOL bPressed = m_bDown;
    m_bDown = FALSE;
    if (!m_rc.PtInRect(point))
        return ChangeState(RestingState(m_bIsCheck));
    if (bPressed) {
        m_bIsCheck = TRUE;
        SetCheck();
    }
    const BOOL bChanged = ChangeState(HoverState(m_bIsCheck));
    // The notification goes last: its handler may close the dialog that owns this button.
    if (bPressed)
        SendMessage(kNotifyClick, 0, 0);
    return bChanged || bPressed;
}

BOOL CDuiRadioButton::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    const BOOL bShortcut = (m_nShortcutKey != 0 && nChar == m_nShortcutKey && nFlags == m_nShortcutFlag);
    const BOOL bSpace = (m_bIsFocus && nChar == VK_SPACE && nFlags == 0);
    if (!bShortcut && !bSpace)
        return FALSE;
    if (!m_bIsDisable) {
        const BOOL bWasChecked = m_bIsCheck;
        m_enButtonState = kStateChecked;
        m_bIsCheck = TRUE;
        if (!bWasChecked) {
            SetCheck();
            UpdateControl();
        }
    }
    SendMessage(kNotifyCheck, 0, m_bIsCheck);
    return TRUE;
}
