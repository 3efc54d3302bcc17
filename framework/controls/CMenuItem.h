#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"

class CDuiMenu;

// A row of a popup menu ("menuitem"): a plain command, a check item ("select", optionally
// in a "group" of exclusive items), a separator, or the opener of a sub-menu. All its
// looks are drawn once into bands of its memory image (normal, hover, pressed or checked,
// disabled, checked and hovered, checked and disabled); a state change shows another band.
// It tells its menu of a click (code 2) or a check (code 4), and opens, places and closes
// its own sub-menu.
class DUIKIT_API CMenuItem : public CControlBaseFont
{
public:
    // construction
    CMenuItem(HWND hWnd, CDuiObject* pParent);
    CMenuItem(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, CString strTitle, int nLeft, BOOL bSelect,
        BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bIsPressDown = FALSE);
    ~CMenuItem() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // attributes
    int GetItemState() const { return m_enButtonState; }
    // The menu moves the keyboard's choice with it; 1 is the look under the mouse.
    void SetItemState(int nState);
    BOOL GetCheck() const { return m_bCheck; }
    BOOL IsSelect() const { return m_bSelect; }
    BOOL IsSeparator() const { return m_bIsSeparator; }
    void SetSeparator(BOOL bSeparator);
    BOOL HasSubMenu() const { return m_bIsPopup; }
    CString GetMenuXml() const { return m_strMenuXml; }
    void SetMenuXml(CString strMenuXml) { m_strMenuXml = strMenuXml; }
    CString GetGroup() const { return m_strGroupName; }
    CString GetValue() const { return m_strValue; }
    void SetLeft(int nLeft);
    void SetFrameWidth(int nFrameWidth);
    void SetTextColor(Gdiplus::Color clrText);
    void SetHoverColor(Gdiplus::Color clrHover);
    Gdiplus::Color GetHoverColor() const { return m_clrHover; }
    // Images the menu lends its items; the menu keeps them.
    void SetHoverImage(Gdiplus::Image* pImage);
    void SetArrowImage(Gdiplus::Image* pImage);
    // The sub-menu this item opened, while its window lives.
    CDuiMenu* GetSubMenu();
    // The sub-menu tells its item that it closes.
    void ForgetSubMenu(CDuiMenu* pMenu);

    // operations
    BOOL SetCheck(BOOL bCheck);
    void UncheckGroup();
    CDuiMenu* GetParentMenu();
    void ShowPopupMenu();
    void CloseSubMenu();
    // The keyboard's Enter: what a press and a release on the item do.
    void Choose();

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    // The item follows the mouse again; its pressed look goes.
    void OnControlPressEnd() override;

protected:
    int CheckedState(BOOL bHover) const;
    void ShowState(int nState);
    void ToggleCheck();
    BOOL OpensItself(const CString& strXml, const CString& strText) const;
    void DrawBand(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight);
    void DrawBandImage(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight);
    void DrawPlainMark(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight);
    void DrawBandText(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight);
    int BandCount() const;

    // state
    int m_enButtonState { 0 };   // 0 normal, 1 hover, 2 pressed or checked, 3 disabled, 4 checked hover, 5 checked disabled
    BOOL m_bCheck { FALSE };
    BOOL m_bDown { FALSE };
    BOOL m_bSelect { FALSE };
    BOOL m_bIsSeparator { FALSE };
    BOOL m_bIsPopup { FALSE };
    CDuiMenu* m_pPopupMenu { nullptr };   // not owned: a menu goes with its window
    HWND m_hPopupMenu { nullptr };
    CString m_strMenuXml;
    int m_nLeft { 30 };
    int m_nFrameWidth { 0 };
    CString m_strGroupName;
    CString m_strValue;
    Gdiplus::Color m_clrHover { 0xFE479CEB };
    Gdiplus::Image* m_pImageHover { nullptr };        // the menu's
    CSize m_sizeHover { 0, 0 };
    Gdiplus::Image* m_pImagePopupArrow { nullptr };   // the menu's
    CSize m_sizePopupArrow { 0, 0 };
    Gdiplus::Color m_clrText { 0xFE383838 };
    Gdiplus::Color m_clrTextDisable { 0xFE808080 };
    int m_nTextLeft { -1 };
};
