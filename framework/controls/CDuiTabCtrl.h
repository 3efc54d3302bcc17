#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/DuiPosition.h"
#include <gdiplus.h>
#include <vector>

// One item of a tab strip: its looks, its place, and the page panel it shows.
struct TabItemInfo
{
    BOOL bVisible { TRUE };
    Gdiplus::Image* pImage { nullptr };     // owned by the tab control
    int nImageWidth { 0 };                  // one frame
    int nImageHeight { 0 };
    int nImageCount { 1 };
    int nImageIndex { -1 };                 // a frame of the control's own image strip
    CRect rc;
    CString strText;
    CString strAction;
    UINT nItemID { 0 };
    CString strName;
    BOOL bOutLink { FALSE };                // reports a click, never changes the page
    CRect rcButton;                         // close button, relative to the control
    int nButtonState { 0 };                 // 0 normal, 1 hover, 2 pressed
    BOOL bNeedTip { FALSE };                // the painted title was cut
    CControlBase* pControl { nullptr };     // the page, a child of the tab control
};

// A strip of tab items, horizontal along the top or vertical down the left, with one page
// panel per item; the selected item's page is shown. The strip is painted once into three
// cached state bands; a change of page may slide the old page out and the new one in.
class DUIKIT_API CDuiTabCtrl : public CControlBaseFont
{
public:
    enum { TAB_TYPE_HORIZONTAL = 0, TAB_TYPE_VERTICAL = 1 };
    enum { TABIMG_MODE_NORMAL = 0, TABIMG_MODE_EXTRUDE = 1, TABIMG_MODE_MID = 2 };

    // construction
    CDuiTabCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiTabCtrl() override;

    // attributes
    int GetItemCount() const { return static_cast<int>(m_vecItemInfo.size()); }
    int GetSelectItem() const { return m_nDownItem; }
    int GetHoverItem() const { return m_nHoverItem; }
    int GetTabType() const { return m_nTabType; }
    int GetEffectiveItemWidth() const { return m_nTabItemWidth; }
    int GetEffectiveItemHeight() const { return m_nTabItemHeight; }
    int GetTabHeight() const { return m_nTabCtrlHeight; }
    int GetTabWidth() const { return m_nTabCtrlWidth; }
    BOOL IsSliding() const { return m_bRunTime; }
    int GetSlideOffset() const { return m_nTabType == TAB_TYPE_VERTICAL ? m_nAnimateY : m_nAnimateX; }

    // operations
    int GetItemIndex(CString strTabName);
    TabItemInfo* GetItem(int nItem);
    BOOL InsertItem(int nItem, TabItemInfo& itemInfo);
    BOOL InsertItem(int nItem, UINT nItemID, CString strName, CString strItemText, CString strAction,
        CString strImage, CControlBase* pControl, int nImageCount = -1, BOOL bOutLink = FALSE, int nItemWidth = 0);
    BOOL InsertItem(int nItem, UINT nItemID, CString strName, CString strItemText, CString strAction,
        UINT nResourceID, CControlBase* pControl, int nImageCount = -1, BOOL bOutLink = FALSE, int nItemWidth = 0,
        CString strType = L"PNG");
    BOOL InsertItem(int nItem, UINT nItemID, CString strName, CString strItemText, CString strAction,
        int nImageIndex, CControlBase* pControl, BOOL bOutLink = FALSE, int nItemWidth = 0);
    void LayoutTabs();
    void SetItemWidth(int nTabItemMaxWidth, int nTabItemMinWidth, BOOL bRefresh = TRUE);
    void SetItemHeight(int nTabItemMaxHeight, int nTabItemMinHeight, BOOL bRefresh = TRUE);

    // overridables, after those of CControlBaseFont
    virtual BOOL DeleteItem(CString strTabName);
    virtual BOOL DeleteItem(int nItem);
    virtual void SetSelectItem(int nItem);
    virtual BOOL LoadXmlFile(CString strFileName);
    virtual BOOL AddNewTab(CString strTabName, int nArg);
    virtual BOOL LoadTabState(CString strFile, int nArg);
    virtual BOOL SaveTabsXml(CString strFile);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetControlVisible(BOOL bIsVisible) override;
    BOOL OnCheckMouseResponse(UINT nFlags, CPoint point) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlTimer() override;
    void HideControlWnd() override;
    void ShowControlWnd() override;

protected:
    // loading
    void LoadTabElement(DuiXmlRef tab);
    // The item of one "tab" element (its action, link flag and image) showing the page.
    void InsertItemFromXml(DuiXmlRef tab, UINT nId, const CString& strName, const CString& strTitle,
        CControlBase* pPage);
    // The visible and active flags of an item from its "tab" element; FALSE when hidden.
    BOOL ApplyItemStateFromXml(DuiXmlRef tab, int nItem);
    HRESULT OnAttributeTabImage(const CString& strValue, Gdiplus::Image*& pImage, CSize& sizeFrame, int nFrames);
    // layout
    void PlaceItems(BOOL bResetButtons);
    void PlaceItemHorizontal(int i, int& x, int y);
    void PlaceItemVertical(int i, int x, int& y);
    CRect CloseButtonRect(int i, const CRect& rcItem) const;
    void FitItemSize();
    void ShowSelectedPage(BOOL bFocus);
    void CorrectSelection();
    // input
    void RefreshTooltip(int nItem);
    CRect StripRect() const;

    friend class CDuiTabPainter;

    // state
    int m_nTabType { TAB_TYPE_HORIZONTAL };
    std::vector<TabItemInfo> m_vecItemInfo;
    std::vector<CRect> m_vecRcSeperator;
    Gdiplus::Color m_clrText { 0xE1FFFFFF };
    Gdiplus::Color m_clrTextHover { 0 };
    Gdiplus::Color m_clrTextDown { 0 };
    int m_nTabItemWidth { 0 };
    int m_nTabItemMaxWidth { 0 };
    int m_nTabItemMinWidth { 0 };
    int m_nTabCtrlHeight { 0 };
    int m_nTabItemHeight { 0 };
    int m_nTabItemMaxHeight { 0 };
    int m_nTabItemMinHeight { 0 };
    int m_nTabCtrlWidth { 0 };
    BOOL m_bInit { FALSE };
    int m_nHoverItem { 0 };
    int m_nDownItem { 0 };
    int m_nAnimate { 0 };
    int m_nOldItem { -1 };
    int m_nAnimateCount { 10 };
    int m_nAnimateX { 0 };
    int m_nAnimateY { 0 };
    int m_nTabLeftPading { 0 };
    int m_nTabRightPading { 0 };
    int m_nTabTopPading { 0 };
    int m_nTabBottomPading { 0 };
    DuiPosition m_posButton;
    int m_nTabImgMode { TABIMG_MODE_NORMAL };
    int m_nWLT { 0 };
    int m_nHLT { 0 };
    int m_nWRB { 0 };
    int m_nHRB { 0 };
    int m_nTabTip { 1 };
    int m_nTipItem { -1 };
    Gdiplus::Image* m_pImageSeperator { nullptr };
    CSize m_sizeSeperator { 0, 0 };
    Gdiplus::Image* m_pImageHover { nullptr };
    CSize m_sizeHover { 0, 0 };
    Gdiplus::Image* m_pImageTabBtn { nullptr };
    CSize m_sizeTabBtn { 0, 0 };
};
