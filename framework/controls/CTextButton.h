#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

// A button that shows only its title, in a colour per state, optionally after a coloured
// bar at its left edge. Its four looks are drawn once into the memory strip.
class DUIKIT_API CTextButton : public CControlBaseFont
{
public:
    // construction
    CTextButton(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetButtonState() const { return m_enButtonState; }
    // The column of the strip that the window shows now.
    int GetShownColumn() const;
    BOOL IsTextType() const { return m_bTextType; }
    Gdiplus::Color GetStateColor(int nState) const;
    Gdiplus::Color GetLineColor() const { return m_clrLine; }

    // overridables
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;

protected:
    void DrawStrip(CDC& dc, int nWidth, int nHeight);
    BOOL ChangeState(int nState);

    // state
    Gdiplus::Color m_clrLine { 0xFF000000 };        // "text_crline"
    BOOL m_bTextType { FALSE };                     // "text_type": the left bar
    Gdiplus::Color m_clrText { 0xFF2786E6 };        // state 0
    Gdiplus::Color m_clrTextHover { 0xFF5DA9F2 };   // state 1
    Gdiplus::Color m_clrTextDown { 0xFF1570EB };    // state 2
    Gdiplus::Color m_clrTextDisable { 0xFF808080 }; // state 3
    int m_enButtonState { 0 };                      // 0 normal, 1 hover, 2 pressed, 3 disabled
};
