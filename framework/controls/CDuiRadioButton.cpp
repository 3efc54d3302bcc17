/*
 * A radio button built on the toggle button, whose attributes set its group, value and check. A
 * click, a toggle key or the "check" attribute checks it. SetCheck then clears the peers that
 * share its parent host and group name and are visible and enabled. The click and key handlers
 * send their notification only after all state is settled.
 */
#include "framework/controls/CDuiRadioButton.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlHost.h"
#include "framework/objects/DuiObjectTree.h"

namespace {

const int kTitleGap = 3;

} // namespace

// construction

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* pParent) : CDuiToggleButton(hWnd, pParent, kTitleGap)
{
}

// CDuiObject overrides

BOOL CDuiRadioButton::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"radiobtn") == 0)
        return TRUE;
    return CDuiToggleButton::IsClass(lpszName);
}

LPCTSTR CDuiRadioButton::GetClassName()
{
    return L"radiobtn";
}

HRESULT CDuiRadioButton::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiToggleButton::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // "check" goes to its own handler. Group and value pass through ParseDuiString before they are
    // stored, and both return S_FALSE.
    if (strName == L"check")
        return OnAttributeCheck(strValue, bLoading);
    if (strName == L"group") {
        ParseDuiString(strValue);
        m_strGroupName = strValue;
    } else if (strName == L"value") {
        ParseDuiString(strValue);
        m_strValue = strValue;
    } else
        return E_FAIL;
    return S_FALSE;
}

HRESULT CDuiRadioButton::OnAttributeCheck(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    if (!m_bIsDisable) {
        const BOOL bCheck = (strValue == L"true");
        const BOOL bChanged = (bCheck != m_bCheck);
        m_bCheck = bCheck;
        // The resting state follows the new check even when the check did not change; only a
        // change runs SetCheck and the update.
        m_enButtonState = RestingState(bCheck);
        if (bChanged) {
            SetCheck();
            UpdateControl();
        }
    }
    return LoadingResult(bLoading);
}

// operations

void CDuiRadioButton::SetCheck()
{
    CControlHost* pSiblings = DuiObjectTree::GetSiblingHost(this);
    if (!pSiblings)
        return;
    for (CControlBase* pControl : pSiblings->GetControls()) {
        // The cast below relies on only radio buttons and classes built on them answering to
        // radiobtn. Group names compare exactly, so buttons with no group all form one group.
        if (pControl == this || !pControl->IsClass(L"radiobtn"))
            continue;
        auto* pRadio = static_cast<CDuiRadioButton*>(pControl);
        // Hidden and disabled buttons of the group keep their check.
        if (!pRadio->IsControlVisible() || pRadio->GetDisable() || pRadio->m_strGroupName != m_strGroupName)
            continue;
        pRadio->m_bCheck = FALSE;
        pRadio->m_enButtonState = kStateNormal;
        pRadio->UpdateControl();
    }
}

// overridables

BOOL CDuiRadioButton::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable) {
        m_bDown = FALSE;
        return FALSE;
    }
    const BOOL bPressed = m_bDown;
    m_bDown = FALSE;
    // A release outside the button returns it to its resting look without checking. Inside, only a
    // press that began on this button checks it and notifies.
    if (!m_rc.PtInRect(point))
        return ChangeState(RestingState(m_bCheck));
    if (bPressed) {
        m_bCheck = TRUE;
        SetCheck();
    }
    const BOOL bChanged = ChangeState(HoverState(m_bCheck));
    // The notification goes last: its handler may close the dialog that owns this button.
    if (bPressed)
        SendMessage(DuiKit::kNotifyClick, 0, 0);
    return bChanged || bPressed;
}

BOOL CDuiRadioButton::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    if (!IsToggleKey(nChar, nFlags))
        return FALSE;
    if (!m_bIsDisable) {
        const BOOL bWasChecked = m_bCheck;
        // The key only ever checks, never unchecks. A disabled button changes nothing, but the
        // notification with its current check is still sent and the key counts as handled.
        m_enButtonState = kStateChecked;
        m_bCheck = TRUE;
        if (!bWasChecked) {
            SetCheck();
            UpdateControl();
        }
    }
    SendMessage(DuiKit::kNotifyCheck, 0, m_bCheck);
    return TRUE;
}
