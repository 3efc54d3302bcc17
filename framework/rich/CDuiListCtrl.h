#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/rich/CListImage.h"
#include "framework/rich/DuiFrameImage.h"
#include <gdiplus.h>
#include <vector>

// One row of a list, in display order. The row rectangle and the place where the check box
// was drawn are in list coordinates (origin at the list's top-left, before scrolling); the
// places where the links were drawn are relative to the row's top-left corner.
struct ListRowInfo
{
    CRect rcRow;
    CString strId;                            // kept for the caller, never shown
    CString strTitle;
    CString strContent;                       // the second line
    CString strTime;                          // right-aligned on the first line
    int nCheck { -1 };                        // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;
    int nImageIndex { -1 };                   // frame of the list's image strip
    CListImage pImage;                        // own image, drawn instead of the frame
    CSize sizeImage { 0, 0 };
    int nRightImageIndex { -1 };
    CListImage pRightImage;
    CSize sizeRightImage { 0, 0 };
    BOOL bRowColor { FALSE };
    Gdiplus::Color clrText { 0xFF000000 };
    BOOL bRowBackColor { FALSE };
    Gdiplus::Color clrBack { 0xFF000000 };
    CString strLink1;
    CString strLinkAction1;
    CRect rcLink1;
    CString strLink2;
    CString strLinkAction2;
    CRect rcLink2;
    int nHoverLink { -1 };                    // -1 none, 0 link 1, 1 link 2
    BOOL bNeedTitleTip { FALSE };             // set by each drawing: the title was cut
    BOOL bNeedContentTip { FALSE };
    // The actions came with the skin and keep their full meaning; actions given at run
    // time come from data and may only open a web address.
    BOOL bSkinActions { FALSE };
    // The layout the drawn rectangles belong to: a rectangle drawn before the rows were laid
    // out again counts as empty, so that no hit test trusts a place a row has left.
    unsigned int uLayout { 0 };
};

// The list of message-like rows ("listctrl"): each row may have a check box, a left image,
// a title with a second line, a time at the right, two links and a right image, in its own
// colours. It scrolls with the panel's vertical bar and reports presses, double clicks and
// check changes to its parent; a pressed link runs its action. Rows are only ever added.
// The drawing (CListPainter) and the input (CListInput) are parts of their own that act
// on the state declared here.
class DUIKIT_API CDuiListCtrl : public CDuiPanel
{
public:
    // The notifications the list sends to its parent.
    enum : UINT
    {
        kNotifyRowDown = 1,       // wParam row, lParam the link pressed (-1, 0, 1)
        kNotifyLinkAction = 2,    // the action task of a link: wParam row, lParam link
        kNotifyRowDblClick = 3,   // wParam row, lParam -1
        kNotifyCheck = 4,         // wParam row, lParam the new state
    };

    // construction
    CDuiListCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiListCtrl() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;
    void LoadChildren(CRect rc, DuiXmlRef pNode) override;

    // attributes
    int GetItemCount() const { return static_cast<int>(m_vecRows.size()); }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHoverRow() const { return m_nHoverRow; }
    int GetCurrentRow() const { return m_nDownRow; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    long long GetScrollOffset() const { return m_nScrollOffset; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    BOOL IsSingleCheck() const { return m_bSingleCheck; }
    CString GetTitleFont() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    const DuiFrameImage& GetCheckImage() const { return m_imgCheck; }
    const DuiFrameImage& GetSeparatorImage() const { return m_imgSeperator; }
    // Where the row's check box lies (list coordinates), from its index; empty without one.
    CRect CalcRowCheckRect(int nRow) const;
    // The same measured from the row's own top.
    CRect RowCheckBand(int nRow) const;

    // operations
    int InsertItem(int nItem, CString strId, CString strTitle, CString strContent = CString(),
        CString strTime = CString(), int nImageIndex = -1, Gdiplus::Color clrText = Gdiplus::Color(0),
        CString strImage = CString(), int nRightImageIndex = -1, CString strRightImage = CString(),
        CString strLink1 = CString(), CString strLinkAction1 = CString(), CString strLink2 = CString(),
        CString strLinkAction2 = CString(), int nCheck = -1, Gdiplus::Color clrBack = Gdiplus::Color(0));
    int InsertItemInfo(int nItem, ListRowInfo rowInfo);
    // The row with its rectangles, or null when out of range.
    ListRowInfo* GetItemInfo(int nRow);
    void CalcRowsPos();
    BOOL EnsureVisible(int nRow, BOOL bRedraw);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnControlMouseScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    friend class CListPainter;
    friend class CListInput;

    void LoadRows(DuiXmlRef pXmlElem);
    // The own image of a row from a file, else the strip's frame size for an index.
    void TakeImage(const CString& strImage, int nImageIndex, CListImage& image, CSize& size) const;
    CRect RowRect(int nRow) const;
    int ViewWidth() const { return m_rc.Width() - m_nScrollWidth; }
    // Shows the scroll bar only when the rows pass the list's height, with their full range.
    void UpdateScrollRange();
    void RunLinkAction(int nRow, int nLink);
    // Where a picture of that height is drawn from the top of a row.
    int ImageOffset(int nImageHeight) const;

    // state
    std::vector<ListRowInfo> m_vecRows;
    CString m_strTitleFont;
    int m_nTitleFontSize { 12 };
    int m_nTitleFontStyle { 0 };
    Gdiplus::Color m_clrText { 0xE1404040 };
    Gdiplus::Color m_clrTextHover { 0xFF800000 };
    Gdiplus::Color m_clrTextDown { 0xFF0070EB };
    Gdiplus::Color m_clrTitle { 0xFF202020 };
    Gdiplus::Color m_clrSeperator { 0 };
    Gdiplus::Color m_clrRowHover { 0x00808080 };
    Gdiplus::Color m_clrRowCurrent { 0x00808080 };
    int m_nRowHeight { 50 };                  // never below 1: every layout divides by it
    int m_nBkTransparent { 30 };
    BOOL m_bSingleLine { TRUE };              // cleared for good by the first row with content
    BOOL m_bTextWrap { FALSE };
    BOOL m_bSingleCheck { FALSE };
    int m_nHoverRow { 0 };
    int m_nDownRow { -1 };
    BOOL m_bEnableDownRow { FALSE };
    int m_nFirstViewRow { 0 };                // written by each drawing
    int m_nLastViewRow { 0 };
    long long m_nScrollOffset { 0 };
    BOOL m_bRowTooltip { TRUE };
    int m_nTipRow { -1 };
    long long m_nTipOffset { 0 };
    unsigned int m_uLayout { 1 };             // raised each time the rows are laid out
    DuiFrameImage m_imgSeperator;
    DuiFrameImage m_imgCheck;
};
