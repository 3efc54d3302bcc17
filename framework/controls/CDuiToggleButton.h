#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

// What the check box and the radio button share: a check image of six state frames at the
// left with the title beside it, the six looks drawn once into the memory strip, hover,
// press, focus and disabled states. What checking means is each button's own.
class DUIKIT_API CDuiToggleButton : public CControlBaseFont
{
public:
    // CDuiObject overrides
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    BOOL GetCheck() const { return m_bCheck; }
    int GetButtonState() const { return m_enButtonState; }
    BOOL HasFocusMark() const { return m_bIsFocus; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }

    // overridables
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    // The button follows the mouse again, and a release that comes without a press of its
    // own toggles nothing.
    void OnControlPressEnd() override;

protected:
    // The strip's columns, one per state.
    enum : int
    {
        kStateNormal = 0,
        kStateHover = 1,
        kStateChecked = 2,
        kStateDisabled = 3,
        kStateHoverChecked = 4,
        kStateDisabledChecked = 5,
        kColumns = 6,
    };

    // nTitleGap: the extra room between the check image and the title.
    CDuiToggleButton(HWND hWnd, CDuiObject* pParent, int nTitleGap);

    static int RestingState(BOOL bCheck) { return bCheck ? kStateChecked : kStateNormal; }
    static int HoverState(BOOL bCheck) { return bCheck ? kStateHoverChecked : kStateHover; }
    BOOL ChangeState(int nState);
    // The button's shortcut, or the space bar while it has the focus.
    BOOL IsToggleKey(UINT nChar, UINT nFlags) const;
    void DrawStrip(CDC& dc, int nWidth, int nHeight);

    // state
    int m_enButtonState { kStateNormal };
    BOOL m_bCheck { FALSE };
    BOOL m_bDown { FALSE };                 // a left press began on the button
    BOOL m_bIsFocus { FALSE };
    BOOL m_bShowFocus { TRUE };
    Gdiplus::Color m_clrText { 0xFE000000 };
    const int m_nTitleGap;
};
