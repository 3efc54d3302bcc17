#pragma once
#include "framework/DuiKitApi.h"
#include "framework/controls/CDuiToggleButton.h"
#include <vector>

// The radio button: a check image of six state frames at the left and the title beside
// it. Checking it unchecks the other visible, enabled radio buttons of its group that
// share its parent.
class DUIKIT_API CDuiRadioButton : public CDuiToggleButton
{
public:
    // construction
    CDuiRadioButton(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    CString GetGroupName() const { return m_strGroupName; }
    CString GetValue() const { return m_strValue; }

    // operations
    // Clears the check of the other buttons of this button's group under the same parent.
    void SetCheck();

    // overridables
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

protected:
    HRESULT OnAttributeCheck(const CString& strValue, BOOL bLoading);

    // state
    CString m_strGroupName;                 // "group"
    CString m_strValue;                     // "value"
};
