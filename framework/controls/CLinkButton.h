#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

// A windowless hyperlink: its title changes colour under the mouse, and a click opens the
// "href" address with the shell and reports 2 to the parent. Only web and mail addresses
// are opened; anything else is logged and refused.
class DUIKIT_API CLinkButton : public CControlBaseFont
{
public:
    // construction
    CLinkButton(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetButtonState() const { return m_enButtonState; }
    CString GetHref() const { return m_strLink; }
    CRect GetLinkRect() const { return m_rcText; }
    Gdiplus::Color GetStateColor(int nIndex) const { return m_clrText[nIndex & 3]; }

    // operations
    // True for an address with the scheme "http://", "https://" or "mailto:" (any case),
    // something after it, and no blank, control character or quote in it.
    static BOOL IsOpenableAddress(const CString& strHref);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;

protected:
    // overridables
    // Hands an address that passed the check to the shell; TRUE when the shell took it.
    virtual BOOL ShellOpen(const CString& strHref);

    void DrawFrames(CDC& dc, int nWidth, int nHeight);
    BOOL ChangeState(int nState);
    void OpenHref();

    // state
    Gdiplus::Color m_clrText[4] { Gdiplus::Color(255, 39, 134, 230), Gdiplus::Color(255, 21, 112, 235),
        Gdiplus::Color(255, 21, 112, 235), Gdiplus::Color(255, 128, 128, 128) };
    CString m_strLink;                  // "href"
    CRect m_rcText;                     // the title, in the window's coordinates
    int m_enButtonState { 0 };          // 0 normal, 1 over the title, 2 pressed
};
