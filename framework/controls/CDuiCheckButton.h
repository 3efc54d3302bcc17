#pragma once
#include "framework/DuiKitApi.h"
#include "framework/controls/CDuiToggleButton.h"

// The check box: a box image of six state frames at the left and the title beside it,
// toggled by a click or the space key.
class DUIKIT_API CDuiCheckButton : public CDuiToggleButton
{
public:
    // construction
    CDuiCheckButton(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // operations
    // Ignored while disabled; returns the check flag.
    BOOL SetCheck(BOOL bCheck);

    // overridables
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};
