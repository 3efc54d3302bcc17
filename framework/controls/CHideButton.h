#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

// A short text that, only while the mouse is over the control, shows the control's title
// after it as a link-like button. A press on the title reports 1, a release over it 2.
class DUIKIT_API CHideButton : public CControlBaseFont
{
public:
    // construction
    CHideButton(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetButtonState() const { return m_enButtonState; }
    BOOL IsMouseOver() const { return m_bOver; }
    CString GetText() const { return m_strTip; }
    CRect GetTitleRect() const { return m_rcText; }
    Gdiplus::Color GetTitleColor(int nIndex) const { return m_clrTitle[nIndex & 3]; }
    Gdiplus::Color GetTextColor() const { return m_clrTip; }
    // The frame the window shows: 0 (text only) unless the mouse is over the control; then
    // the state + 1, or 4 (the disabled colour) while the control is disabled.
    int GetShownFrame() const;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;

protected:
    void DrawFrames(CDC& dc, int nWidth, int nHeight);
    BOOL ChangeState(int nState, BOOL bOver);

    // state
    Gdiplus::Color m_clrTitle[4] { Gdiplus::Color(255, 39, 134, 230), Gdiplus::Color(255, 93, 169, 242),
        Gdiplus::Color(255, 21, 112, 235), Gdiplus::Color(255, 128, 128, 128) };
    Gdiplus::Color m_clrTip { 255, 56, 56, 56 };
    CRect m_rcText;                     // the title, in the window's coordinates
    int m_enButtonState { 0 };          // 0 normal, 1 over the title, 2 pressed
    CString m_strTip;                   // "text": shown before the title
    BOOL m_bOver { FALSE };             // the mouse is over the control
};
