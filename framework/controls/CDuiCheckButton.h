#pragma once
#include "framework/DuiKitApi.h"
#include "framework/CControlBaseFont.h"

// The check box: a box image of six state frames at the left and the title beside it,
// toggled by a click or the space key. Its six looks are drawn once into the memory strip.
class DUIKIT_API CDuiCheckButton : public CControlBaseFont
{
public:
    // construction
    CDuiCheckButton(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    BOOL GetCheck() const { return m_bCheck; }
    int GetButtonState() const { return m_enButtonState; }
    BOOL HasFocusMark() const { return m_bIsFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }

    // operations
    // Ignored while disabled; returns the check flag.
    BOOL SetCheck(BOOL bCheck);

    // overridables
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

protected:
    void DrawStrip(CDC& dc, int nWidth, int nHeight);
    BOOL ChangeState(int nState);

    // state
    // 0 normal, 1 hover, 2 checked, 3 disabled, 4 hover and checked, 5 disabled and checked
    int m_enButtonState { 0 };
    BOOL m_bCheck { FALSE };
    BOOL m_bDown { FALSE };         // a left press began inside
    BOOL m_bIsFocus { FALSE };
    BOOL m_bShowFocus { TRUE };
    Gdiplus::Color m_clrText { 0xFE000000 };
};
