#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/rich/CGridData.h"
#include "framework/rich/DuiFrameImage.h"
#include <gdiplus.h>
#include <memory>

class CPopupPageNum;

// The table control ("gridctrl"): an optional header row with column titles, then rows of
// cells with check boxes, images, two-line texts, links and child controls; sorting by a
// header click, column edges dragged to resize, frozen leading columns, tips for cut
// cells, keyboard row selection and paging with a page bar and a page-number popup. Rows
// and columns are only ever added. The work lies in parts of its own that act on the state
// declared here: the records (CGridData), the loading of its XML (CGridLoader), the drawing
// (CGridPainter) and the input (CGridInput).
class DUIKIT_API CDuiGridCtrl : public CDuiPanel
{
public:
    // The notifications the grid sends to its parent (wParam row, lParam cell or state).
    enum : UINT
    {
        kNotifyRowDown = 1,
        kNotifyRowClick = 2,
        kNotifyRowDblClick = 3,
        kNotifyCheck = 4,
        kNotifyRowRButtonDown = 11,
        kNotifyRowRButtonUp = 12,
        kNotifyPageNumber = 28,      // from the page-number popup: wParam the chosen page
        kMsgPagePopup = 0x407,       // the popup's message id when the grid opens it itself
    };

    // construction
    CDuiGridCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiGridCtrl() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;
    void LoadChildren(CRect rc, DuiXmlRef pNode) override;

    // attributes
    int GetColumnCount() const { return m_data.GetColumnCount(); }
    int GetRowCount() const { return m_data.GetRowCount(); }
    int GetRowHeight() const { return m_data.GetRowHeight(); }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    const GridColumnInfo* GetColumnInfo(int nColumn) const { return m_data.GetColumn(nColumn); }
    int GetHoverRow() const { return m_nHoverRow; }
    int GetCurrentRow() const { return m_nDownRow; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    long long GetVirtualTopOffset() const { return m_nVirtualTop; }
    int GetVirtualLeftOffset() const { return m_nVirtualLeft; }
    int GetHeaderCheck() const { return m_nHeaderCheck; }
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }
    int GetPageSize() const { return m_nPageRowSize; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetPageCount() const { return m_data.PageCount(m_nPageRowSize); }
    BOOL IsPaging() const { return m_nPageRowSize > 0 && GetRowCount() > m_nPageRowSize; }
    CRect GetPageUpRect() const { return m_rcPageUp; }
    CRect GetPageDownRect() const { return m_rcPageDown; }
    CRect GetPageNumberRect() const { return m_rcPageNum; }
    int GetFixedColumnCount() const { return m_nFixedColumnCount; }
    int GetColumnDragState() const { return m_nDragColumnState; }
    CString GetTitleFont() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    UINT GetHeaderAlignment() const { return m_uAlignmentHeader; }
    UINT GetHeaderVAlignment() const { return m_uVAlignmentHeader; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    BOOL IsSingleCheck() const { return m_bSingleCheck; }
    const DuiFrameImage& GetCheckImage() const { return m_imgCheck; }
    const DuiFrameImage& GetSortImage() const { return m_imgSort; }
    // The open page-number popup, or null once its window has gone.
    CPopupPageNum* GetPagePopup();
    void SetCompareFunction(GRID_COMPARE_FUNC pfnCompare) { m_pfnCompare = pfnCompare; }

    // operations
    int InsertColumn(int nColumn, CString strTitle, int nWidth = -1, Gdiplus::Color clrText = Gdiplus::Color(0),
        UINT uAlignment = 0xFFFF, UINT uVAlignment = 0xFFFF);
    int InsertRow(int nRow, CString strId, int nImageIndex = -1, Gdiplus::Color clrText = Gdiplus::Color(0),
        CString strImage = CString(), int nRightImageIndex = -1, CString strRightImage = CString(), int nCheck = -1,
        Gdiplus::Color clrBack = Gdiplus::Color(0));
    int InsertRowInfo(int nRow, GridRowInfo rowInfo);
    void SetSubItem(int nRow, int nItem, CString strTitle, CString strContent = CString(), BOOL bUseTitleFont = FALSE,
        int nImageIndex = -1, Gdiplus::Color clrText = Gdiplus::Color(0), CString strImage = CString());
    void SetSubItemLink(int nRow, int nItem, CString strLink, CString strLinkAction = CString(), int nImageIndex = -1,
        Gdiplus::Color clrText = Gdiplus::Color(0), CString strImage = CString());
    GridItemInfo* GetGridItemInfo(int nRow, int nItem);
    CString GetSubItemText(int nRow, int nItem);
    GridRowInfo* GetRowInfo(int nRow);
    int GetTotalColumnWidth();
    int SetColumnWidth(int nColumn, int nWidth, int nNextWidth = -1);
    BOOL EnsureVisible(int nRow, BOOL bRedraw);
    void CalcRowsPos();
    BOOL SortTextItems(int nColumn, BOOL bAscending, int nLow = 0, int nHigh = -1);
    BOOL SortItems(GRID_COMPARE_FUNC pfnCompare, int nColumn, BOOL bAscending, int nLow = 0, int nHigh = -1);
    // Goes to a page, kept within the pages that exist; FALSE when it did not change.
    BOOL SetCurrentPage(int nPage);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    // A column edge's drag ends where the last move left it.
    void OnControlPressEnd() override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnControlMouseScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT nFlags, CPoint point) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    friend class CGridLoader;
    friend class CGridPainter;
    friend class CGridInput;

    // The own image of a row or cell from a file, else the strip's frame size for an index.
    void TakeImage(const CString& strImage, int nImageIndex, std::shared_ptr<Gdiplus::Image>& pImage, CSize& size);
    // The cell (row, item) made ready, with the image and colour both setters give it.
    GridItemInfo* PrepareItemLook(int nRow, int nItem, int nImageIndex, Gdiplus::Color clrText, const CString& strImage);
    // Shows the horizontal scroll bar when the columns pass the control's width.
    void UpdateHorizontalScroll();
    void RunLinkAction(int nRow, int nItem);
    void OpenPagePopup();
    // Asks for a repaint with a fresh picture, once: while one is pending (the picture is
    // marked stale and not drawn yet) a further change rides on it, so that filling a
    // grid cell by cell costs no invalidation per cell.
    void Redraw();
    // Where a check box or an image of that height is drawn from the top of a box.
    int ImageOffset(int nBoxHeight, int nImageHeight) const;
    // Where the row's check box lies (content coordinates), from its index; empty without one.
    CRect CalcRowCheckRect(int nRow) const;
    // The same measured from the row's own top.
    CRect RowCheckBand(int nRow) const;

    // state
    CGridData m_data;
    CString m_strTitleFont;
    int m_nTitleFontSize { 12 };
    int m_nTitleFontStyle { 0 };
    UINT m_uAlignmentHeader { 0x4000 };
    UINT m_uVAlignmentHeader { 0x1000 };
    Gdiplus::Color m_clrHeader { 0xFF202020 };
    Gdiplus::Color m_clrText { 0xE1404040 };
    Gdiplus::Color m_clrTextHover { 0xFF800000 };
    Gdiplus::Color m_clrTextDown { 0xFF0070EB };
    Gdiplus::Color m_clrTitle { 0xFF202020 };
    Gdiplus::Color m_clrSeperator { 0 };
    Gdiplus::Color m_clrRowHover { 0x00808080 };
    Gdiplus::Color m_clrRowCurrent { 0x00808080 };
    int m_nLeftPos { 0 };
    int m_nHeaderHeight { 0 };
    int m_nBkTransparent { 30 };
    BOOL m_bTextWrap { FALSE };
    BOOL m_bShowColumnSeperator { FALSE };
    BOOL m_bSingleCheck { FALSE };
    BOOL m_bHoverHeaderCheck { FALSE };
    int m_nHeaderCheck { -1 };
    CRect m_rcHeaderCheck;
    int m_nHoverRow { 0 };
    int m_nDownRow { -1 };
    BOOL m_bEnableDownRow { FALSE };
    int m_nFirstViewRow { 0 };
    int m_nLastViewRow { 0 };
    long long m_nVirtualTop { 0 };
    int m_nVirtualLeft { 0 };
    BOOL m_bGridTooltip { TRUE };
    int m_nTipRow { -1 };
    int m_nTipItem { -1 };
    long long m_nTipVirtualTop { 0 };
    BOOL m_bEnableModifyColumn { FALSE };
    int m_nDragColumnState { 0 };   // 0 none, 1 released over an edge, 2 dragging
    BOOL m_bHoverSplitColumn { FALSE };
    int m_nDragColumn { -1 };
    BOOL m_bSortOnClick { FALSE };
    BOOL m_bSortAscending { TRUE };
    int m_nSortColumn { -1 };
    GRID_COMPARE_FUNC m_pfnCompare { nullptr };
    int m_nPageRowSize { 0 };
    int m_nCurrentPage { 1 };
    CRect m_rcPageNum;
    CRect m_rcPageUp;
    CRect m_rcPageDown;
    int m_nFixedColumnCount { 0 };
    int m_nFixedHeaderWidth { 0 };
    int m_nFixedBodyWidth { 0 };
    DuiFrameImage m_imgHeader;
    DuiFrameImage m_imgSort;
    DuiFrameImage m_imgColumnSep;
    DuiFrameImage m_imgSeperator;
    DuiFrameImage m_imgCheck;
    std::vector<CControlBase*> m_vecItemControls;   // the cells' controls, owned as children
};
