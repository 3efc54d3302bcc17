/*
 * Implements the "gridctrl" element: rows, cells and column layout live in m_data, while drawing
 * goes to CGridPainter, input to CGridInput and the XML children to CGridLoader, each built as a
 * temporary over this grid for a single call. A change of columns or of the control's rectangle
 * relays the columns out against the width, then sets the horizontal bar, then CalcRowsPos sets
 * the vertical bar and page bar, and finally the control is repainted. The hover, down and tip row
 * indices, paging state and the page popup are shared with those helpers; inserts and sorts keep
 * the row indices on their records.
 */
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/CGridInput.h"
#include "framework/rich/CGridLoader.h"
#include "framework/rich/CGridPainter.h"
#include "framework/rich/CPopupPageNum.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/objects/DuiFontAttribute.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// A word of the list sets the flag; another word fails and leaves it.
HRESULT SetAlignmentWord(UINT& uFlag, const CString& strValue, std::initializer_list<std::pair<LPCWSTR, UINT>> words)
{
    // The first matching word wins; the match is exact and case-sensitive (CString equality).
    for (const auto& word : words) {
        if (strValue == word.first) {
            uFlag = word.second;
            return S_OK;
        }
    }
    return E_FAIL;
}

} // namespace

// construction

CDuiGridCtrl::CDuiGridCtrl(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    // Without a running system the title font stays empty.
    m_strTitleFont = DuiSystem::Instance() ? DuiSystem::Instance()->GetDefaultFont(CString()) : CString();
    // A double click reaches the double-click handler instead of a second press.
    m_bDblClk = TRUE;
}

CDuiGridCtrl::~CDuiGridCtrl() = default;

// CDuiObject overrides

BOOL CDuiGridCtrl::IsClass(LPCTSTR lpszName)
{
    // Answers for its own name, then for every name the panel answers for.
    if (lpszName && wcscmp(lpszName, L"gridctrl") == 0)
        return TRUE;
    return CDuiPanel::IsClass(lpszName);
}

LPCTSTR CDuiGridCtrl::GetClassName()
{
    return L"gridctrl";
}

LPCTSTR CDuiGridCtrl::GetBaseClassName()
{
    return L"div";
}

HRESULT CDuiGridCtrl::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Panel attributes first; the grid's table is only consulted for names the panel refuses.
    const HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    typedef DuiAttributeTable<CDuiGridCtrl> Table;
    // Builds an entry that parses a colour into the given member, with the member's current value
    // as ParseColor's third argument, and always reports S_FALSE.
    const auto colour = [](LPCWSTR lpszName, Gdiplus::Color CDuiGridCtrl::*pField) -> Table::Entry {
        return { lpszName, [pField](CDuiGridCtrl& grid, const CString& strValue, BOOL) {
                    CDuiObject::ParseColor(grid.*pField, strValue, grid.*pField);
                    return S_FALSE;
                } };
    };
    // Builds an entry that loads an image of nFrames frames into the given member and returns the
    // image's own HRESULT.
    const auto frameImage = [](LPCWSTR lpszName, DuiFrameImage CDuiGridCtrl::*pField, int nFrames) -> Table::Entry {
        return { lpszName, [pField, nFrames](CDuiGridCtrl& grid, const CString& strValue, BOOL bLoading) {
                    return (grid.*pField).SetAttribute(strValue, nFrames, bLoading);
                } };
    };
    // Built once on first use and shared by all grids; entries capture only member pointers and
    // frame counts, and reach a grid through the reference passed in.
    static const Table table {
        { L"valign-header", [](CDuiGridCtrl& grid, const CString& strValue, BOOL) {
             // An unknown word fails this entry and leaves the alignment as it was.
             return SetAlignmentWord(grid.m_uVAlignmentHeader, strValue,
                 { { L"top", 0 }, { L"middle", 0x1000 }, { L"bottom", 0x2000 } });
         } },
        { L"align-header", [](CDuiGridCtrl& grid, const CString& strValue, BOOL) {
             return SetAlignmentWord(grid.m_uAlignmentHeader, strValue,
                 { { L"left", 0 }, { L"center", 0x4000 }, { L"right", 0x8000 } });
         } },
        frameImage(L"img-header", &CDuiGridCtrl::m_imgHeader, 1),
        frameImage(L"img-header-sort", &CDuiGridCtrl::m_imgSort, 8),
        frameImage(L"img-colsep", &CDuiGridCtrl::m_imgColumnSep, 1),
        frameImage(L"img-sep", &CDuiGridCtrl::m_imgSeperator, 1),
        frameImage(L"img-check", &CDuiGridCtrl::m_imgCheck, 6),
        { L"font-title", [](CDuiGridCtrl& grid, const CString& strValue, BOOL bLoading) {
             // The title font's name, size and style are all parsed from the one value.
             return SetFontAttribute(strValue, bLoading, grid.m_strTitleFont, grid.m_nTitleFontSize,
                 grid.m_nTitleFontStyle);
         } },
        colour(L"crheader", &CDuiGridCtrl::m_clrHeader),
        colour(L"crtext", &CDuiGridCtrl::m_clrText),
        colour(L"crhover", &CDuiGridCtrl::m_clrTextHover),
        colour(L"crpush", &CDuiGridCtrl::m_clrTextDown),
        colour(L"crtitle", &CDuiGridCtrl::m_clrTitle),
        colour(L"crsep", &CDuiGridCtrl::m_clrSeperator),
        colour(L"crrowhover", &CDuiGridCtrl::m_clrRowHover),
        colour(L"crrowcurrent", &CDuiGridCtrl::m_clrRowCurrent),
        { L"row-height", [](CDuiGridCtrl& grid, const CString& strValue, BOOL) {
             // The height is kept by m_data, which places rows from it.
             grid.m_data.SetRowHeight(DuiAttributeIndex::ReadDecimal(strValue.GetString()));
             return S_FALSE;
         } },
        Table::Number(L"header-height", &CDuiGridCtrl::m_nHeaderHeight, S_FALSE),
        Table::Number(L"header-check", &CDuiGridCtrl::m_nHeaderCheck, S_FALSE),
        Table::Number(L"left-pos", &CDuiGridCtrl::m_nLeftPos, S_FALSE),
        Table::Number(L"bk-transparent", &CDuiGridCtrl::m_nBkTransparent, S_FALSE),
        Table::Number(L"page-row-size", &CDuiGridCtrl::m_nPageRowSize, S_FALSE),
        Table::Number(L"fixed-column-count", &CDuiGridCtrl::m_nFixedColumnCount, S_FALSE),
        Table::Flag(L"wrap", &CDuiGridCtrl::m_bTextWrap, S_FALSE),
        Table::Flag(L"down-row", &CDuiGridCtrl::m_bEnableDownRow, S_FALSE),
        Table::Flag(L"grid-tip", &CDuiGridCtrl::m_bGridTooltip, S_FALSE),
        Table::Flag(L"column-sep", &CDuiGridCtrl::m_bShowColumnSeperator),
        Table::Flag(L"modify-column-width", &CDuiGridCtrl::m_bEnableModifyColumn),
        Table::Flag(L"sort-click", &CDuiGridCtrl::m_bSortOnClick),
        Table::Flag(L"single-check", &CDuiGridCtrl::m_bSingleCheck),
    };
    return table.Set(*this, strName, strValue, bLoading);
}

// The control's own elements are its data, not controls: nothing is made or logged for them.
void CDuiGridCtrl::LoadChildren(CRect /*rc*/, DuiXmlRef pNode)
{
    // "row" and "column" elements are skipped here; Load reads them through CGridLoader instead.
    LoadChildrenExcept(pNode, { L"row", L"column" });
}

BOOL CDuiGridCtrl::Load(DuiXmlRef pXmlElem)
{
    // A panel failure stops before any grid data is read.
    if (!CDuiPanel::Load(pXmlElem))
        return FALSE;
    // Rows and columns from the XML first, then the horizontal bar for the new column total, then
    // the vertical bar for the row count.
    CGridLoader(*this).Load(pXmlElem);
    UpdateHorizontalScroll();
    CalcRowsPos();
    return TRUE;
}

// attributes

CPopupPageNum* CDuiGridCtrl::GetPagePopup()
{
    // The dialog popup taken as a page popup; OnControlMessage compares its ID before acting on
    // its page.
    return static_cast<CPopupPageNum*>(GetDlgPopup());
}

// operations

int CDuiGridCtrl::InsertColumn(int nColumn, CString strTitle, int nWidth, Gdiplus::Color clrText, UINT uAlignment,
    UINT uVAlignment)
{
    GridColumnInfo column;
    column.strTitle = strTitle;
    column.clrText = clrText;
    column.nWidth = nWidth;
    column.uAlignment = uAlignment;
    column.uVAlignment = uVAlignment;
    m_data.InsertColumn(nColumn, std::move(column));
    // Columns are laid out against the width before the horizontal bar, whose range needs the new
    // total.
    m_data.LayoutColumns(m_rc.Width());
    UpdateHorizontalScroll();
    Redraw();
    // Returns 1 whatever index the column got.
    return 1;
}

// A named file is loaded, owned by pImage and sized from the image; otherwise an index other than
// -1 takes the grid's shared image size; with neither, or a failed load, the slot is empty and
// 0x0. The file wins over the index.
void CDuiGridCtrl::TakeImage(const CString& strImage, int nImageIndex, std::shared_ptr<Gdiplus::Image>& pImage,
    CSize& size)
{
    pImage.reset();
    size = CSize(0, 0);
    if (!strImage.IsEmpty()) {
        Gdiplus::Image* pLoaded = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(strImage, FALSE, pLoaded) && pLoaded) {
            pImage.reset(pLoaded);
            size = CSize(static_cast<int>(pLoaded->GetWidth()), static_cast<int>(pLoaded->GetHeight()));
        }
    } else if (nImageIndex != -1) {
        size = m_sizeImage;
    }
}

int CDuiGridCtrl::InsertRow(int nRow, CString strId, int nImageIndex, Gdiplus::Color clrText, CString strImage,
    int nRightImageIndex, CString strRightImage, int nCheck, Gdiplus::Color clrBack)
{
    GridRowInfo row;
    row.strId = strId;
    row.nCheck = nCheck;
    row.nImageIndex = nImageIndex;
    TakeImage(strImage, nImageIndex, row.pImage, row.sizeImage);
    row.nRightImageIndex = nRightImageIndex;
    TakeImage(strRightImage, nRightImageIndex, row.pRightImage, row.sizeRightImage);
    // A zero colour value (transparent black) means no row colour; the background follows the same
    // rule.
    row.bRowColor = clrText.GetValue() != 0;
    row.clrText = clrText;
    row.bRowBackColor = clrBack.GetValue() != 0;
    row.clrBack = clrBack;
    // -1: no cell of the new row is hovered.
    row.nHoverItem = -1;
    return InsertRowInfo(nRow, std::move(row));
}

int CDuiGridCtrl::InsertRowInfo(int nRow, GridRowInfo rowInfo)
{
    const int nIndex = m_data.InsertRow(nRow, std::move(rowInfo));
    // A row put before the selected ones moves them down with their records.
    if (nIndex < GetRowCount() - 1) {
        if (m_nDownRow >= nIndex)
            ++m_nDownRow;
        if (m_nHoverRow >= nIndex)
            ++m_nHoverRow;
    }
    // Row places follow from their index, so only the bars need updating for the new count.
    CalcRowsPos();
    Redraw();
    return nIndex;
}

GridItemInfo* CDuiGridCtrl::PrepareItemLook(int nRow, int nItem, int nImageIndex, Gdiplus::Color clrText,
    const CString& strImage)
{
    // When the store gives no item for this row and cell, nothing is set and callers return
    // without a repaint.
    GridItemInfo* pItem = m_data.PrepareItem(nRow, nItem, FALSE);
    if (!pItem)
        return nullptr;
    pItem->nImageIndex = nImageIndex;
    pItem->clrText = clrText;
    // The cell's previous image is released even when strImage is empty.
    TakeImage(strImage, nImageIndex, pItem->pImage, pItem->sizeImage);
    return pItem;
}

void CDuiGridCtrl::SetSubItem(int nRow, int nItem, CString strTitle, CString strContent, BOOL bUseTitleFont,
    int nImageIndex, Gdiplus::Color clrText, CString strImage)
{
    GridItemInfo* pItem = PrepareItemLook(nRow, nItem, nImageIndex, clrText, strImage);
    if (!pItem)
        return;
    pItem->strTitle = strTitle;
    pItem->strContent = strContent;
    pItem->bUseTitleFont = bUseTitleFont;
    Redraw();
}

void CDuiGridCtrl::SetSubItemLink(int nRow, int nItem, CString strLink, CString strLinkAction, int nImageIndex,
    Gdiplus::Color clrText, CString strImage)
{
    GridItemInfo* pItem = PrepareItemLook(nRow, nItem, nImageIndex, clrText, strImage);
    if (!pItem)
        return;
    pItem->strLink = strLink;
    pItem->strLinkAction = strLinkAction;
    // Links set at run time are marked as not coming from the skin, so RunLinkAction only lets web
    // links through for them.
    pItem->bSkinAction = FALSE;
    Redraw();
}

GridItemInfo* CDuiGridCtrl::GetGridItemInfo(int nRow, int nItem)
{
    GridItemInfo* pItem = m_data.GetItem(nRow, nItem);
    // rcItem is written on each call from the layout of the moment.
    if (pItem)
        pItem->rcItem = m_data.CellRect(nRow, nItem);
    return pItem;
}

CString CDuiGridCtrl::GetSubItemText(int nRow, int nItem)
{
    const GridItemInfo* pItem = m_data.GetItem(nRow, nItem);
    // Only the title is returned, never the content text.
    return pItem ? pItem->strTitle : CString();
}

GridRowInfo* CDuiGridCtrl::GetRowInfo(int nRow)
{
    GridRowInfo* pRow = m_data.GetRow(nRow);
    if (pRow) {
        // The row spans the width without the vertical bar; both rectangles are recomputed on each
        // call.
        pRow->rcRow = m_data.RowRect(nRow, m_rc.Width() - m_nScrollWidth);
        pRow->rcCheck = CalcRowCheckRect(nRow);
    }
    return pRow;
}

int CDuiGridCtrl::GetTotalColumnWidth()
{
    return m_data.GetTotalColumnWidth(m_rc.Width());
}

int CDuiGridCtrl::SetColumnWidth(int nColumn, int nWidth, int nNextWidth)
{
    GridColumnInfo* pColumn = m_data.GetColumn(nColumn);
    if (!pColumn)
        return 0;
    pColumn->nWidth = nWidth;
    // -1 leaves the next column alone; a next width for the last column finds no column and is
    // dropped.
    if (nNextWidth != -1) {
        if (GridColumnInfo* pNext = m_data.GetColumn(nColumn + 1))
            pNext->nWidth = nNextWidth;
    }
    m_data.LayoutColumns(m_rc.Width());
    UpdateHorizontalScroll();
    CalcRowsPos();
    UpdateControl(TRUE);
    // Read back from the header rectangle the layout gave; the column is known to exist from the
    // check above.
    return m_data.GetColumn(nColumn)->rcHeader.Width();
}

void CDuiGridCtrl::Redraw()
{
    // While m_bUpdate is false, changes are kept without a repaint.
    if (m_bUpdate)
        UpdateControl(TRUE);
}

void CDuiGridCtrl::UpdateHorizontalScroll()
{
    const int nTotal = GetTotalColumnWidth();
    // Shown only when the columns overflow: a total of 900 in a 600-wide control shows it with
    // range 900.
    const BOOL bShow = nTotal > m_rc.Width();
    if (bShow)
        m_pScrollH->SetControlRect(CRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth,
            m_rc.bottom));
    m_pScrollH->SetControlVisible(bShow);
    m_pScrollH->SetScrollMaxRange(nTotal);
}

// The rows' places follow from their index (CGridData), so the layout costs the same for
// ten rows as for a million: only the scroll bars and the page bar are placed here.
void CDuiGridCtrl::CalcRowsPos()
{
    const int nRowHeight = GetRowHeight();
    // Counted in 64 bits: a million rows of 3000 pixels is 3e9, past INT_MAX, so the range is
    // clamped there.
    const long long nAllHeight = static_cast<long long>(GetRowCount()) * nRowHeight;
    const int nBodyHeight = m_rc.Height() - m_nHeaderHeight;
    const int nRange = static_cast<int>(std::min<long long>(nAllHeight, INT_MAX));
    m_pScrollV->SetControlVisible(nAllHeight > nBodyHeight);
    if (m_pScrollV->GetScrollMaxRange() != nRange)
        m_pScrollV->SetScrollMaxRange(nRange);
    if (m_pScrollV->GetScrollRowRange() != nRowHeight)
        m_pScrollV->SetScrollRowRange(nRowHeight);

    // Page rectangles are cleared first, so a grid that stops paging keeps no page bar.
    m_rcPageNum = m_rcPageUp = m_rcPageDown = CRect();
    if (!IsPaging())
        return;
    // In paging the vertical bar gives up the bottom 60 pixels to the page bar, stacked as
    // page-up, number and page-down areas.
    m_pScrollV->SetControlRect(CRect(m_rc.right - m_nScrollWidth, m_rc.top + m_nHeaderHeight, m_rc.right,
        m_rc.bottom - 60));
    const CRect rcBar(m_rc.right - m_nScrollWidth, m_rc.bottom - 60, m_rc.right, m_rc.bottom);
    m_rcPageUp = CRect(rcBar.left, rcBar.top, rcBar.right, rcBar.top + 15);
    m_rcPageNum = CRect(rcBar.left, rcBar.top + 15, rcBar.right, rcBar.bottom - 15);
    m_rcPageDown = CRect(rcBar.left, rcBar.bottom - 15, rcBar.right, rcBar.bottom);
    // The bar stays visible while paging even when the page fits; its range is then 0.
    m_pScrollV->SetControlVisible(TRUE);
    // The range covers the rows of the current page only: 50 rows of 20 pixels give 1000, which in
    // a 600-pixel body becomes the range, and a position past it is pulled back.
    const int nPageHeight = static_cast<int>(std::min<long long>(
        RowGeometry::RowTop(m_data.RowsOnPage(m_nPageRowSize, m_nCurrentPage), nRowHeight), INT_MAX));
    if (nPageHeight <= nBodyHeight) {
        m_pScrollV->SetScrollMaxRange(0);
    } else {
        m_pScrollV->SetScrollMaxRange(nPageHeight);
        if (m_pScrollV->GetScrollCurrentPos() > nPageHeight)
            m_pScrollV->SetScrollCurrentPos(nPageHeight);
    }
}

// The scroll position maps onto the rows that pass the view, not onto pixels: the row is
// brought into view by the offset it needs, turned into the position that gives it.
BOOL CDuiGridCtrl::EnsureVisible(int nRow, BOOL bRedraw)
{
    // A row already between the first and last view rows moves nothing and causes no repaint.
    if (nRow >= m_nFirstViewRow && nRow <= m_nLastViewRow)
        return TRUE;
    const int nRowHeight = GetRowHeight();
    const int nBody = m_rc.Height() - m_nHeaderHeight;
    // In paging, indices count from the page's first row: with 50 rows a page, page 3 starts at
    // row 100.
    const int nPageStart = IsPaging() ? (m_nCurrentPage - 1) * m_nPageRowSize : 0;
    const long long nRows = IsPaging() ? m_data.RowsOnPage(m_nPageRowSize, m_nCurrentPage) : GetRowCount();
    // Example: 100 rows of 20 in a 400-pixel body can pass 1600 pixels; row 50 from below wants
    // 51*20-400 = 620, from above 50*20 = 1000, each clamped to 0..1600 and then turned by
    // ScrollPosition into a position in the bar's range.
    const long long nPass = nRows * nRowHeight - nBody;   // the pixels the view can move
    const long long nRange = m_pScrollV->GetScrollMaxRange();
    const long long nIndex = nRow - nPageStart;
    const RowGeometry::Towards towards = nRow > m_nLastViewRow ? RowGeometry::Towards::RowBottom
                                                                : RowGeometry::Towards::RowTop;
    long long nOffset = towards == RowGeometry::Towards::RowBottom ? (nIndex + 1) * nRowHeight - nBody
                                                                    : nIndex * nRowHeight;
    nOffset = std::max(0LL, std::min(nOffset, std::max(nPass, 0LL)));
    // Nothing moves when everything fits or the bar has no range; TRUE is returned all the same.
    if (nPass > 0 && nRange > 0)
        m_pScrollV->SetScrollCurrentPos(RowGeometry::ScrollPosition(nOffset, nPass, static_cast<int>(nRange), towards));
    if (bRedraw)
        UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiGridCtrl::SortTextItems(int nColumn, BOOL bAscending, int nLow, int nHigh)
{
    return SortItems(nullptr, nColumn, bAscending, nLow, nHigh);
}

// The records move with everything they hold; the hover and current rows, and the tip,
// follow their records.
BOOL CDuiGridCtrl::SortItems(GRID_COMPARE_FUNC pfnCompare, int nColumn, BOOL bAscending, int nLow, int nHigh)
{
    // A null compare function sorts by text (see SortTextItems); the store remaps the three row
    // indices as their records move.
    const BOOL bSorted = m_data.SortRows(nColumn, bAscending, nLow, nHigh, pfnCompare,
        { &m_nHoverRow, &m_nDownRow, &m_nTipRow });
    if (bSorted)
        UpdateControl(TRUE);
    return bSorted;
}

BOOL CDuiGridCtrl::SetCurrentPage(int nPage)
{
    // Clamped to 1..page count, so asking for page 9 of 5 goes to page 5; FALSE when the page
    // stays, with no repaint.
    nPage = std::max(1, std::min(nPage, GetPageCount()));
    if (nPage == m_nCurrentPage)
        return FALSE;
    m_nCurrentPage = nPage;
    CalcRowsPos();
    UpdateControl(TRUE);
    return TRUE;
}

// Actions given at run time come from data: only a web address may be opened that way;
// the skin's own actions keep their full meaning.
void CDuiGridCtrl::RunLinkAction(int nRow, int nItem)
{
    const GridItemInfo* pItem = m_data.GetItem(nRow, nItem);
    if (!pItem || pItem->strLinkAction.IsEmpty())
        return;
    const CString& strAction = pItem->strLinkAction;
    // Actions from the skin skip this check.
    if (!pItem->bSkinAction) {
        if (!CDuiActionRunner::IsWebLinkAction(strAction)) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiGridCtrl %s refused the action \"%s\" of row %d cell %d",
                m_strName.GetString(), strAction.GetString(), nRow, nItem);
            return;
        }
    }
    // Handed to the system with the row, cell, grid name and parent, under the row-click
    // notification.
    DuiSystem::Instance()->AddDuiActionTask(m_uID, kNotifyRowClick, nRow, nItem, m_strName, strAction,
        GetParent());
}

void CDuiGridCtrl::OpenPagePopup()
{
    CPopupPageNum* pPopup = new CPopupPageNum;
    pPopup->SetParentObject(this);
    pPopup->SetPageCount(GetPageCount());
    pPopup->SetCurrentPage(m_nCurrentPage);
    // Placed to the left of the page-down area, ending at its bottom.
    const CRect rc(m_rcPageDown.left - 400, m_rcPageDown.bottom - 70, m_rcPageDown.left, m_rcPageDown.bottom);
    // The popup is kept here as well as by the dialog: either may outlive it, and it never
    // reports to this grid once the grid has gone.
    if (CDlgBase* pDialog = GetParentDialog()) {
        pDialog->OpenDlgPopup(pPopup, rc, kMsgPagePopup, TRUE);
        // The dialog may not keep this popup; only a popup the dialog actually holds is kept here.
        RareState().popup.Keep(pDialog->GetDlgPopup() == pPopup ? pPopup : nullptr);
    } else {
        // Without a dialog the control opens the popup itself.
        OpenDlgPopup(pPopup, rc, kMsgPagePopup, TRUE);
    }
}

int CDuiGridCtrl::ImageOffset(int nBoxHeight, int nImageHeight) const
{
    // Centred when the box is less than twice the image or middle alignment is set: box 30 and
    // image 16 give 8; otherwise a fixed top margin of 3.
    if (nBoxHeight < 2 * nImageHeight || m_uVAlignment == DUI_VALIGN_MIDDLE)
        return (nBoxHeight - nImageHeight) / 2 + 1;
    return 3;
}

CRect CDuiGridCtrl::CalcRowCheckRect(int nRow) const
{
    const CRect rc = RowCheckBand(nRow);
    if (rc.IsRectEmpty())
        return rc;
    // Row tops are 64-bit; the sums are clamped into int coordinates for huge grids.
    const long long nTop = m_data.RowTop(nRow);
    return CRect(rc.left, RowGeometry::ClampCoordinate(nTop + rc.top), rc.right, RowGeometry::ClampCoordinate(nTop + rc.bottom));
}

CRect CDuiGridCtrl::RowCheckBand(int nRow) const
{
    const GridRowInfo* pRow = m_data.GetRow(nRow);
    // No band for a missing row, a row whose nCheck is -1, or a grid without a check image.
    if (!pRow || pRow->nCheck == -1 || !m_imgCheck.pImage)
        return CRect();
    const CSize size = m_imgCheck.sizeFrame;
    // The band is relative to the row's top; CalcRowCheckRect adds the top.
    const int nTop = ImageOffset(GetRowHeight(), size.cy);
    return CRect(0, nTop, size.cx, nTop + size.cy);
}

// CControlBase overrides

void CDuiGridCtrl::DrawControl(CDC& dc, CRect rcUpdate)
{
    CGridPainter(*this).Draw(dc, rcUpdate);
}

void CDuiGridCtrl::SetControlRect(CRect rc)
{
    m_rc = rc;
    // The vertical bar sits right of the body, below the header; CalcRowsPos shortens it again
    // while paging.
    m_pScrollV->SetControlRect(CRect(rc.right - m_nScrollWidth, rc.top + m_nHeaderHeight, rc.right, rc.bottom));
    m_data.LayoutColumns(rc.Width());
    UpdateHorizontalScroll();
    CalcRowsPos();
}

BOOL CDuiGridCtrl::OnControlMouseMove(UINT nFlags, CPoint point)
{
    return CGridInput(*this).MouseMove(nFlags, point);
}

BOOL CDuiGridCtrl::OnControlLButtonDown(UINT nFlags, CPoint point)
{
    return CGridInput(*this).LButtonDown(nFlags, point);
}

BOOL CDuiGridCtrl::OnControlLButtonUp(UINT nFlags, CPoint point)
{
    return CGridInput(*this).LButtonUp(nFlags, point);
}

void CDuiGridCtrl::OnControlPressEnd()
{
    m_nDragColumn = -1;
    // Only drag state 2 is reset and repainted; any other state stays as it is.
    if (m_nDragColumnState != 2)
        return;
    m_nDragColumnState = 0;
    UpdateControl(TRUE);
}

BOOL CDuiGridCtrl::OnControlLButtonDblClk(UINT nFlags, CPoint point)
{
    return CGridInput(*this).LButtonDblClk(nFlags, point);
}

BOOL CDuiGridCtrl::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    return CGridInput(*this).Scroll(bVertical, nFlags, point, nLines);
}

BOOL CDuiGridCtrl::OnControlMouseScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    // One wheel notch scrolls as one line.
    return OnControlScroll(bVertical, nFlags, point, 1);
}

BOOL CDuiGridCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    // Keys the grid does not use go on to the panel.
    if (CGridInput(*this).KeyDown(nChar, nModifiers))
        return TRUE;
    return CDuiPanel::OnControlKeyDown(nChar, nRepCnt, nModifiers);
}

BOOL CDuiGridCtrl::OnControlRButtonDown(UINT nFlags, CPoint point)
{
    return CGridInput(*this).RButtonDown(nFlags, point);
}

BOOL CDuiGridCtrl::OnControlRButtonUp(UINT nFlags, CPoint point)
{
    return CGridInput(*this).RButtonUp(nFlags, point);
}

LRESULT CDuiGridCtrl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A move of either scroll bar repaints; every message still reaches the panel afterwards.
    if (uMsg == DuiKit::kNotifyPosition && (uID == DuiKit::kIdScrollVertical || uID == DuiKit::kIdScrollHorizontal)) {
        UpdateControl(TRUE);
    } else if (uMsg == kNotifyRowDown && uID == m_uID && static_cast<int>(lParam) != -1) {
        RunLinkAction(static_cast<int>(wParam), static_cast<int>(lParam));
    } else if (uMsg == kNotifyPageNumber) {
        // Only the popup this grid opened chooses its page.
        CPopupPageNum* pPopup = GetPagePopup();
        if (pPopup && uID == pPopup->GetID())
            SetCurrentPage(static_cast<int>(wParam));
    }
    return CDuiPanel::OnControlMessage(uID, uMsg, wParam, lParam);
}
