/*
 * Makes the toggle button a check box named "chkbtn", whose check flag changes through SetCheck,
 * the "check" attribute, a released click or a toggle key. A click toggles only when the press
 * began on the box and the button is released inside it. The click path sets the new face first
 * and notifies afterwards. The key path goes through SetCheck and reports the new flag in the
 * notification's lParam.
 */
#include "framework/controls/CDuiCheckButton.h"
#include "framework/DuiDefines.h"

// construction

CDuiCheckButton::CDuiCheckButton(HWND hWnd, CDuiObject* pParent) : CDuiToggleButton(hWnd, pParent, 0)
{
}

// CDuiObject overrides

BOOL CDuiCheckButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"chkbtn") == 0)
        return TRUE;
    return CDuiToggleButton::IsClass(lpszName);
}

LPCTSTR CDuiCheckButton::GetClassName()
{
    return L"chkbtn";
}

HRESULT CDuiCheckButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiToggleButton::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    // An empty value fails; "true" checks the box, and any other value clears it.
    if (strName == L"check") {
        if (strValue.IsEmpty())
            return E_FAIL;
        SetCheck(strValue == L"true");
        return LoadingResult(bLoading);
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
    // The resting face is set even when the flag is unchanged, but only a change repaints.
    m_enButtonState = RestingState(bCheck);
    if (bChanged)
        UpdateControl();
    return m_bCheck;
}

// overridables

BOOL CDuiCheckButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable) {
        m_bDown = FALSE;
        return FALSE;
    }
    // m_bDown is set only by a press on this box, so a release that began elsewhere never toggles.
    const BOOL bToggle = m_bDown;
    m_bDown = FALSE;
    if (!m_rc.PtInRect(point))
        return ChangeState(RestingState(m_bCheck));
    if (bToggle)
        m_bCheck = !m_bCheck;
    const BOOL bChanged = ChangeState(HoverState(m_bCheck));
    // The notification goes last: its handler may close the dialog that owns this box.
    if (bToggle)
        SendMessage(DuiKit::kNotifyClick, 0, 0);
    return bChanged;
}

BOOL CDuiCheckButton::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    if (m_bIsDisable || !IsToggleKey(nChar, nFlags))
        return FALSE;
    const BOOL bCheck = SetCheck(!m_bCheck);
    SendMessage(DuiKit::kNotifyCheck, 0, bCheck);
    return TRUE;
}
