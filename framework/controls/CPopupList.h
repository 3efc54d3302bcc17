#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CDlgPopup.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

class CDuiScrollVertical;

// The drop-down list of a combo box: one line per item with an optional icon, the
// description of the item under the mouse on a second line, a delete button on that item
// and a vertical scroll bar when the items pass the height limit. It reports a choice
// (16) or a deletion (17) to its owner control with the item's index.
class DUIKIT_API CPopupList : public CDlgPopup
{
    DECLARE_DYNAMIC(CPopupList)

public:
    // One line of the list; the rectangle is in list coordinates (before scrolling).
    struct ListItemInfo
    {
        int nResourceID { 0 };
        CString strImageFile;
        std::shared_ptr<Gdiplus::Image> pImage;
        CSize sizeImage { 0, 0 };
        CString strName;
        CString strDesc;
        CString strValue;
        CRect rcItem;
        Gdiplus::Color clrText { 0xFF000000 };
        Gdiplus::Color clrDesc { 0xFF000000 };
    };

    // construction
    CPopupList();
    ~CPopupList() override;

    // attributes
    int GetItemCount() const { return static_cast<int>(m_vecItem.size()); }
    int GetCurrentItem() const { return m_nHoverItem; }
    const ListItemInfo* GetItemInfo(int nItem) const;
    int GetTotalHeight() const { return m_nHeightAll; }
    int GetHeightLimit() const { return m_nHeight; }
    int GetDeleteState() const { return m_buttonState; }
    CRect GetDeleteRect() const { return m_rcClose; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScroll; }
    BOOL IsScrollShown() const;
    // Pixels the items are moved up by the scroll bar.
    int GetScrollOffset();
    BOOL GetItemName(int nItem, CString& strName) const;
    BOOL GetItemValue(int nItem, CString& strValue) const;
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    void SetHeightLimit(int nHeight) { m_nHeight = nHeight; }
    void SetBackColor(COLORREF clrBack) { m_clrBack = clrBack; }
    void SetFont(CString strFont, int nFontWidth, int nFontStyle);
    void SetHoverColor(Gdiplus::Color clrHover) { m_clrHover = clrHover; }

    // operations
    void AddItem(CString strName, CString strDesc, CString strValue, int nResourceID, CString strImageFile,
        Gdiplus::Color clrText = Gdiplus::Color(0xFF000000), Gdiplus::Color clrDesc = Gdiplus::Color(0xFF000000));
    BOOL DeleteItem(int nItem);
    void SetSelectItem(CString strValue);
    BOOL SetHeadImage(UINT nResourceID, CString strType);
    BOOL SetHeadImage(CString strImage);
    BOOL SetDeleteImage(UINT nResourceID, CString strType);
    BOOL SetDeleteImage(CString strImage);
    HRESULT OnAttributeImageScroll(const CString& strValue, BOOL bLoading);
    void SetItemPosition();

    // CDuiObject overrides
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    using CDlgPopup::Load;
    // The popup's own loading, then every "item" child as an item.
    BOOL Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls) override;

    // CDlgPopup overrides
    void InitUI(CRect rcClient) override;
    void DrawWindowContent(CDC& dc, CRect rcClient) override;
    void DrawWindowEx(CDC& dc, CRect rcClient) override;
    BOOL OnPopupMouseMove(CPoint point) override;
    BOOL OnPopupLButtonDown(CPoint point) override;
    BOOL OnPopupLButtonUp(CPoint point) override;
    // The second press of a double click is a press too: on the delete button it must not
    // turn into a choice of the item beneath when released.
    BOOL OnPopupLButtonDblClk(CPoint point) override;
    BOOL OnPopupKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

protected:
    // message handlers
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

    static BOOL LoadFrameImage(std::unique_ptr<Gdiplus::Image>& pTarget, CSize& sizeFrame, Gdiplus::Image* pImage,
        int nFrames);
    int IndentOfText() const;
    int ItemHeight(int nItem) const;
    int ClientHeight();
    void MoveCurrent(int nItem);
    void KeepCurrentInView();
    void ReportCurrent(UINT uCode);

    // state
    std::vector<ListItemInfo> m_vecItem;
    int m_nHoverItem { -1 };                // the current item
    CString m_strFont;
    int m_nFontWidth { 14 };
    int m_nFontStyle { 0 };
    Gdiplus::Color m_clrHover { 0xE10093D1 };
    BOOL m_bNoDesc { TRUE };
    int m_nHeightAll { 0 };
    CDuiScrollVertical* m_pScroll { nullptr }; // owned through the controls
    int m_nScrollWidth { 8 };
    COLORREF m_clrBack { RGB(255, 255, 255) };
    std::unique_ptr<Gdiplus::Image> m_pHeadImage;
    CSize m_sizeHeadImage { 0, 0 };
    std::unique_ptr<Gdiplus::Image> m_pCloseImage;
    CSize m_sizeCloseImage { 0, 0 };
    CRect m_rcClose;
    int m_buttonState { 0 };                // the delete button: 0 normal, 1 hover, 2 pressed
};
