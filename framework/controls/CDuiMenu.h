#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/objects/DuiPosition.h"
#include <gdiplus.h>
#include <vector>

class CControlBase;
class CDlgBase;
class CDuiHandler;
class CDuiScrollVertical;
class CMenuItem;

// The framework's popup menu: a popup window whose controls are menu items stacked top to
// bottom with a fixed item height, optionally limited to a maximum height with a vertical
// scroll bar. It is read from a "menu" element of a skin XML file or of XML text; nested
// "menu" elements are sub-menus opened by name. A chosen item runs its action or is
// reported to the menu's owner, and the menu closes with every parent menu.
class DUIKIT_API CDuiMenu : public CDlgPopup
{
    DECLARE_DYNAMIC(CDuiMenu)

public:
    // What the opener sets on a named item before the window shows.
    struct MenuItemValue
    {
        CString strName;
        CString strTitle;
        int nVisible { 1 };
        int nDisable { 0 };
        int nCheck { -1 };   // -1: leave it
    };

    // The close message the menu's owner window gets.
    static const UINT kMenuMessage = 0x414;
    static const UINT kActionMenuMessage = 1044;

    // construction
    CDuiMenu(CString strFont = CString(), int nFontSize = 14, int nFontStyle = 0);
    ~CDuiMenu() override;

    // opening: a control's "menu:" action, the dialog's tray icon
    // Opens the menu named strMenu for the control, below it or at its "menupos"; null when
    // the menu cannot be loaded.
    static CDuiMenu* OpenForControl(CControlBase* pControl, CString strMenu, const DuiPosition& posMenu);
    // Opens the tray menu at the cursor for the dialog, with the tray handler when one is set.
    static CDuiMenu* OpenTrayMenu(CDlgBase* pDialog, CDuiHandler* pHandler, CString strMenu);

    // attributes
    CString GetXmlText() const { return m_strXmlText; }
    CString GetSubMenuName() const { return m_strSubMenuName; }
    int GetItemHeight() const { return m_nItemHeight; }
    int GetMenuWidth() const { return m_nMenuWidth; }
    int GetLeft() const { return m_nLeft; }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetMaxHeight() const { return m_nMaxHeight; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScrollV; }
    CString GetFontName() const { return m_strFont; }
    void SetAutoClose(BOOL bAutoClose) { m_bAutoClose = bAutoClose; }
    void SetRowHoverColor(Gdiplus::Color clr) { m_clrRowHover = clr; }
    void AddItemValue(const MenuItemValue& value) { m_vecMenuItemValue.push_back(value); }
    const std::vector<MenuItemValue>& GetItemValues() const { return m_vecMenuItemValue; }

    // operations: loading (each creates the window at the point, owned by pOwner)
    BOOL LoadXmlFileAt(CString strXmlFile, CWnd* pOwner, int x, int y, UINT uMessageID, CString strSubItem);
    BOOL LoadXmlText(CString strXmlText, CWnd* pOwner, int x, int y, UINT uMessageID, CString strSubItem);
    BOOL LoadXmlFile(CString strXmlFile, CString strSubItem);
    BOOL LoadSubMenu(DuiXmlRef pNode, CString strName);
    void LoadMenuItems(DuiXmlRef pNode, CString strXmlFile);

    // operations: items
    int AddMenuItem(CString strTitle, UINT uID, CString strImage, int nCheck, int nIndex = -1);
    int AddMenuItem(CString strTitle, UINT uID, UINT nResourceID, int nCheck, int nIndex = -1);
    int AddSeparator(int nIndex = -1);
    CMenuItem* GetItemAtPoint(CPoint point);
    CMenuItem* GetHoverMenuItem();
    CDuiMenu* GetParentMenu();
    // The first menu met walking up from the object through popups, dialogs and controls.
    static CDuiMenu* FindMenuFrom(CDuiObject* pObject);
    void LayoutItems();
    // Closes this menu only, and gives the keyboard back to its parent menu.
    void CloseLevel();
    // Closes this menu and every parent menu.
    void CloseChain();

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls) override;
    using CDlgPopup::Load;

    // CDlgPopup overrides
    void InitUI(CRect rcClient) override;
    void DrawWindowContent(CDC& dc, CRect rcClient) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCloseWindow() override;
    BOOL OnPopupKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

protected:
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

    BOOL LoadRoot(DuiXmlRef root, CString strSubItem);
    CMenuItem* NewItem(CString strTitle, UINT uID, int nCheck);
    int InsertControl(CControlBase* pControl, int nIndex);
    void LoadItemElements(DuiXmlRef pNode);
    int WidestItemWidth();
    int ScrollOffset();
    HRESULT OnAttributeImage(Gdiplus::Image*& pImage, CSize& size, const CString& strValue, BOOL bLoading);
    void ApplyItemValues();
    std::vector<CMenuItem*> KeyboardItems();
    void MoveKeyboardChoice(int nStep);
    void ScrollIntoView(CMenuItem* pItem);
    void ReleaseOwnerItem();

    // state
    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth { 14 };
    int m_nFontStyle { 0 };
    int m_nLeft { 30 };
    int m_nItemHeight { 30 };
    int m_nMenuWidth { 113 };
    int m_nFrameWidth { 0 };
    int m_nTopHeight { 0 };
    int m_nBottomHeight { 0 };
    int m_nSepHeight { 4 };
    CPoint m_point { 0, 0 };
    CWnd* m_pOwnerWnd { nullptr };
    Gdiplus::Color m_clrRowHover { 0xFE479CEB };
    std::vector<MenuItemValue> m_vecMenuItemValue;
    CString m_strXmlText;                        // the source when loaded from text
    CString m_strSubMenuName;                    // the nested menu this one shows, if any
    int m_nMaxHeight { 0 };
    CDuiScrollVertical* m_pScrollV { nullptr };  // owned through the controls
    int m_nScrollWidth { 8 };
    int m_nContentHeight { 0 };
    Gdiplus::Color m_clrBack { 0xFFFFFFFF };
    BYTE m_bSetBackColor { 0 };
    Gdiplus::Color m_clrText { 0xFE383838 };
    Gdiplus::Image* m_pImageRowHover { nullptr };
    CSize m_sizeRowHover { 0, 0 };
    Gdiplus::Image* m_pImagePopupArrow { nullptr };
    CSize m_sizePopupArrow { 0, 0 };
    int m_nIncludeDepth { 0 };
    std::vector<std::pair<CControlBase*, CRect>> m_layout;   // where each row was laid out
};
