#pragma once
#include "framework/DuiKitApi.h"
#include "framework/CControlBaseFont.h"
#include <vector>

// The radio button: a check image of six state frames at the left and the title beside
// it. Checking it unchecks the other visible, enabled radio buttons of its group that
// share its parent. Its six looks are drawn once into the memory strip.
class DUIKIT_API CDuiRadioButton : public CControlBaseFont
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
    BOOL GetCheck() const { return m_bIsCheck; }
    int GetButtonState() const { return m_enButtonState; }
    BOOL HasFocusMark() const { return m_bIsFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }

    // operations
    // Clears the check of the other buttons of this button's group under the same parent.
    void SetCheck();

    // overridables
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

protected:
    std::vector<CControlBase*>* SiblingList();
    void DrawStrip(CDC& dc, int nWidth, int nHeight);
    BOOL ChangeState(int nState);
    HRESULT OnAttributeCheck(const CString& strValue, BOOL bLoading);

    // state
    CString m_strGroupName;                 // "group"
    CString m_strValue;                     // "value"
    Gdiplus::Color m_clrText { 0xFE000000 };
    // 0 unchecked, 1 hover, 2 checked, 3 disabled, 4 hover and checked, 5 disabled and checked
    int m_enButtonState { 0 };
    BOOL m_bIsCheck { FALSE };
    BOOL m_bDown { FALSE };                 // a left press began on the button
    BOOL m_bIsFocus { FALSE };
    BOOL m_bShowFocus { TRUE };
};
