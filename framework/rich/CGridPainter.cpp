/*
 * Paints the grid into an off-screen bitmap that holds the header plus only the visible slice of
 * rows, then copies the scrolled part onto the target, and draws the page bar directly on the
 * target. Draw runs the steps in a fixed order. ComputeView writes the scroll offsets and the
 * first and last visible rows on the grid, and stores m_nYOffset and m_nDrawHeight on the painter.
 * DrawFace uses these values to build the bitmap, and CopyToTarget uses them to copy it. Along the
 * way the painter leaves state on the grid for hit testing: the header check box rectangle, each
 * row's check rectangle, the tip flags and the frozen-column widths. Cell controls are positioned
 * as their cells are drawn, and any listed control not found in m_placed is hidden.
 */
#include "framework/rich/CGridPainter.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/RowGeometry.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "platform/CBrush.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include <algorithm>

namespace {

const COLORREF kPageBarBack = RGB(128, 128, 128);
const COLORREF kPageArrowOff = RGB(192, 192, 192);
const COLORREF kPageNumberBack = RGB(0, 0, 255);
const COLORREF kPageNumberText = RGB(0, 255, 0);
const int kImageGap = 3;

bool HasColour(const Gdiplus::Color& clr)
{
    // An ARGB value of 0 is treated as "no colour set", and a colour that fails this test falls
    // back to the next choice.
    return clr.GetValue() != 0;
}

void SetFormat(Gdiplus::StringFormat& format, UINT uAlignment, UINT uVAlignment, BOOL bWrap)
{
    format.SetAlignment(StringAlignmentOfHAlign(uAlignment));
    format.SetLineAlignment(StringAlignmentOfVAlign(uVAlignment));
    // With wrapping on, the format keeps its default flags; with it off, the text stays on one
    // line and trailing spaces count in its extent.
    if (!bWrap)
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

} // namespace

// The GDI+ objects of one drawing, made for it and released at its end.
struct CGridPainter::Tools
{
    // The fonts and the header format are built once per drawing and shared by the header, every
    // row and every cell.
    Tools(CDuiGridCtrl& grid, HDC hDC)
        : graphics(hDC),
          pTitleFont(CreateControlFont(grid.m_strTitleFont, grid.m_nTitleFontSize, grid.m_nTitleFontStyle)),
          pTextFont(CreateControlFont(grid.m_strFont, grid.m_nFontWidth, grid.m_fontStyle))
    {
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        SetFormat(headerFormat, grid.m_uAlignmentHeader, grid.m_uVAlignmentHeader, grid.m_bTextWrap);
    }

    Gdiplus::Graphics graphics;
    std::unique_ptr<Gdiplus::Font> pTitleFont;
    std::unique_ptr<Gdiplus::Font> pTextFont;
    Gdiplus::StringFormat headerFormat;
};

// operations

void CGridPainter::Draw(CDC& dc, CRect /*rcUpdate*/)
{
    // The view is recomputed even when m_bUpdate skips redrawing the face, so the copy step always
    // uses current offsets.
    ComputeView();
    if (!m_grid.m_bUpdate)
        DrawFace(dc);
    CopyToTarget(dc);
    DrawPageBar(dc);
}

void CGridPainter::ComputeView()
{
    CDuiGridCtrl& g = m_grid;
    const int nWidth = g.m_rc.Width();
    const int nHeight = g.m_rc.Height();
    const int nRowHeight = g.GetRowHeight();
    const int nRows = g.GetRowCount();
    // The view excludes the vertical scroll bar. The content width is never less than the view, so
    // the bitmap is at least as wide as what gets copied.
    m_nViewWidth = nWidth - g.m_nScrollWidth;
    m_nContentWidth = std::max(m_nViewWidth, g.GetTotalColumnWidth());

    const int nRangeH = g.m_pScrollH->GetScrollMaxRange();
    // Maps the scroll position to pixels. For example, content 800 and view 500 with range 100 and
    // position 50 gives 300 × 50 / 100 = 150. A range below 1 means no sideways scroll.
    g.m_nVirtualLeft = nRangeH >= 1
        ? static_cast<int>(static_cast<double>(m_nContentWidth - m_nViewWidth) * g.m_pScrollH->GetScrollCurrentPos() / nRangeH)
        : 0;

    const int nRangeV = g.m_pScrollV->GetScrollMaxRange();
    // Paging applies only when the page size is positive and smaller than the row count; otherwise
    // every row belongs to one view.
    const BOOL bPaging = g.m_nPageRowSize > 0 && g.m_nPageRowSize < nRows;
    const int nPage = g.m_nCurrentPage;
    const int nViewRows = bPaging ? g.m_data.RowsOnPage(g.m_nPageRowSize, nPage) : nRows;
    // The content height is kept in 64 bits, because rows times row height can exceed int.
    const long long nContent = g.m_nHeaderHeight + RowGeometry::RowTop(nViewRows, nRowHeight);
    long long nTop = RowGeometry::ScrollOffset(nContent, nHeight, g.m_pScrollV->GetScrollCurrentPos(), nRangeV);
    // A negative offset is clamped to 0, and the scroll bar is moved back to match it.
    if (nTop < 0) {
        nTop = 0;
        g.m_pScrollV->SetScrollCurrentPos(0);
    }
    g.m_nVirtualTop = nTop;

    // The rows of the view, counted from the first of the current page.
    const int nBody = nHeight - g.m_nHeaderHeight;
    const int nPageStart = bPaging ? (nPage - 1) * g.m_nPageRowSize : 0;
    // Row indices are counted from the page's first row. With a page size of 50 on page 2, a row
    // height of 20, nTop 45 and a body of 100, the first row is 50 + 2 = 52 and the last is 50 +
    // 145 / 20 = 57.
    int nFirst = nPageStart + static_cast<int>(nTop / nRowHeight);
    int nLast = nPageStart + static_cast<int>((nBody + nTop) / nRowHeight);
    if (bPaging)
        nLast = std::min(nPage * g.m_nPageRowSize - 1, nLast);
    // With no rows both indices become 0, which is why DrawFace checks the row count before
    // drawing rows.
    nLast = std::max(0, std::min(nLast, nRows - 1));
    nFirst = std::max(0, std::min(nFirst, nLast));
    g.m_nFirstViewRow = nFirst;
    g.m_nLastViewRow = nLast;
    // The picture holds the header and the view's part of the rows, not the rows whole: a
    // row may be taller than any bitmap. Rows are drawn m_nYOffset higher than their place.
    const long long nRowsTop = RowGeometry::RowTop(nFirst - nPageStart, nRowHeight);
    // This is the part of the first visible row that lies above the view. If nTop is 45 and that
    // row starts at 40, rows are drawn 5 pixels higher.
    m_nYOffset = std::max(0LL, nTop - nRowsTop);
    const long long nRowsBelow = RowGeometry::RowTop(nLast - nFirst + 1, nRowHeight) - m_nYOffset;
    // The bitmap height is the header plus the rows still below the offset, capped at the body
    // height and never negative.
    m_nDrawHeight = g.m_nHeaderHeight + static_cast<int>(std::max(0LL, std::min<long long>(nRowsBelow, std::max(nBody, 0))));
}

void CGridPainter::DrawFace(CDC& dc)
{
    CDuiGridCtrl& g = m_grid;
    // If no memory DC results, nothing is drawn, and CopyToTarget returns early for the same
    // reason.
    g.PrepareMemDC(dc, m_nContentWidth, m_nDrawHeight);
    if (!g.m_memDC.GetSafeHdc())
        return;
    // Set again by this drawing when frozen columns stand over a sideways scroll.
    g.m_nFixedHeaderWidth = 0;
    g.m_nFixedBodyWidth = 0;
    DrawBackground(dc);
    {
        Tools tools(g, g.m_memDC.GetSafeHdc());
        DrawHeader(tools);
        if (g.GetRowCount() > 0) {
            for (int r = g.m_nFirstViewRow; r <= g.m_nLastViewRow; ++r)
                DrawRow(tools, r);
        }
        // Column separators through the body.
        if (g.m_bShowColumnSeperator && g.m_imgColumnSep.pImage) {
            int x = 0;
            // Separators go between columns only, with none after the last column.
            for (int i = 0; i + 1 < g.GetColumnCount(); ++i) {
                int w = g.m_data.GetColumn(i)->nWidth;
                // A width of -1 stretches to the rest of the grid's width from x.
                if (w == -1)
                    w = g.m_rc.Width() - x;
                tools.graphics.DrawImage(g.m_imgColumnSep.pImage.get(),
                    Gdiplus::Rect(x + w, g.m_nHeaderHeight, g.m_imgColumnSep.sizeFrame.cx, m_nDrawHeight - g.m_nHeaderHeight));
                x += w;
            }
        }
    }
    HideControlsOutOfView();
}

void CGridPainter::DrawBackground(CDC& dc)
{
    CDuiGridCtrl& g = m_grid;
    const CRect& rc = g.m_rc;
    const int nLeft = g.m_nVirtualLeft;
    const int nHeader = g.m_nHeaderHeight;
    const BOOL bFrozen = g.m_nFixedColumnCount > 0 && nLeft > 0;
    // The pixels under the grid are copied to the bitmap at the scrolled x, where CopyToTarget
    // will read them. With frozen columns they are also copied at x 0, because the frozen strip is
    // read from there.
    g.m_memDC.BitBlt(nLeft, 0, m_nViewWidth, m_nDrawHeight, &dc, rc.left, rc.top, SRCCOPY);
    if (bFrozen)
        g.m_memDC.BitBlt(0, 0, nLeft, m_nDrawHeight, &dc, rc.left, rc.top, SRCCOPY);
    const int nTransparent = g.m_nBkTransparent;
    // The header and body bands are blended separately, each taking its source from its own place
    // on the target, with the same transparency at both ends.
    const auto blend = [&](int x, int nWidth) {
        if (nHeader > 0)
            DrawVerticalAlphaTransition(g.m_memDC, dc, CRect(x, 0, x + nWidth, nHeader), CPoint(rc.left, rc.top),
                nTransparent, nTransparent);
        DrawVerticalAlphaTransition(g.m_memDC, dc, CRect(x, nHeader, x + nWidth, std::min(m_nDrawHeight, rc.Height())),
            CPoint(rc.left, rc.top + nHeader), nTransparent, nTransparent);
    };
    blend(nLeft, m_nViewWidth);
    if (bFrozen)
        blend(0, std::min(nLeft, m_nViewWidth));
}

int CGridPainter::CheckOffset(int nBoxHeight, int nImageHeight) const
{
    return m_grid.ImageOffset(nBoxHeight, nImageHeight);
}

BOOL CGridPainter::IsFrozenColumn(int nItem) const
{
    // The first m_nFixedColumnCount columns are frozen; a count of 0 or less freezes none.
    return nItem < m_grid.m_nFixedColumnCount;
}

void CGridPainter::DrawHeader(Tools& tools)
{
    CDuiGridCtrl& g = m_grid;
    const int nHeader = g.m_nHeaderHeight;
    // With no header or no columns nothing is drawn, and m_rcHeaderCheck keeps its old value.
    if (nHeader <= 0 || g.GetColumnCount() == 0)
        return;
    Gdiplus::Graphics& graphics = tools.graphics;
    if (g.m_imgHeader.pImage) {
        DrawImageFrame(graphics, g.m_imgHeader.pImage.get(), CRect(0, 0, m_nContentWidth, nHeader), 0, 0,
            g.m_imgHeader.sizeFrame.cx, g.m_imgHeader.sizeFrame.cy, 0);
    }
    int x = 0;
    const CSize sizeCheck = g.m_imgCheck.sizeFrame;
    if (g.m_nHeaderCheck != -1 && g.m_imgCheck.pImage) {
        const int y = CheckOffset(nHeader, sizeCheck.cy);
        // Picks the strip frame: 4 for hover and checked, 1 for hover and unchecked, 2 for
        // checked, 0 otherwise.
        const int nFrame = g.m_bHoverHeaderCheck ? (g.m_nHeaderCheck == 1 ? 4 : 1) : (g.m_nHeaderCheck == 1 ? 2 : 0);
        DrawStripFrame(graphics, g.m_imgCheck.pImage.get(), sizeCheck, nFrame, 0, y);
        // The check box rectangle is kept on the grid, in bitmap coordinates, for hit tests.
        g.m_rcHeaderCheck = CRect(0, y, sizeCheck.cx, y + sizeCheck.cy);
        x = sizeCheck.cx + kImageGap;
    }
    Gdiplus::SolidBrush brushHeader(g.m_clrHeader);
    for (int i = 0; i < g.GetColumnCount(); ++i) {
        const GridColumnInfo& column = *g.m_data.GetColumn(i);
        int w = column.nWidth == -1 ? column.rcHeader.Width() : column.nWidth;
        // The first column gives up the check box's width, so every later column keeps its place.
        if (i == 0)
            w -= x;
        if (g.m_imgColumnSep.pImage && i + 1 < g.GetColumnCount()) {
            graphics.DrawImage(g.m_imgColumnSep.pImage.get(),
                Gdiplus::Rect(x + w, 0, g.m_imgColumnSep.sizeFrame.cx, nHeader - 1));
        }
        const Gdiplus::RectF rcTitle(static_cast<Gdiplus::REAL>(x), 0, static_cast<Gdiplus::REAL>(w),
            static_cast<Gdiplus::REAL>(nHeader - 1));
        graphics.DrawString(column.strTitle.GetString(), column.strTitle.GetLength(), tools.pTitleFont.get(), rcTitle,
            &tools.headerFormat, &brushHeader);
        if (g.m_imgSort.pImage && i == g.m_nSortColumn) {
            const CSize sizeSort = g.m_imgSort.sizeFrame;
            // The sort mark uses frame 4 when ascending and 0 otherwise, set 5 pixels in from the
            // column's right edge.
            DrawStripFrame(graphics, g.m_imgSort.pImage.get(), sizeSort, g.m_bSortAscending ? 4 : 0,
                x + w - sizeSort.cx - 5, (nHeader - sizeSort.cy) / 2 + 1);
        }
        x += w;
        // The frozen header width is set only at the last frozen column while scrolled sideways.
        // Otherwise it stays 0 and CopyToTarget skips the second copy.
        if (i == g.m_nFixedColumnCount - 1 && g.m_nVirtualLeft > 0)
            g.m_nFixedHeaderWidth = x;
    }
}

void CGridPainter::DrawRow(Tools& tools, int nRow)
{
    CDuiGridCtrl& g = m_grid;
    GridRowInfo& row = *g.m_data.GetRow(nRow);
    Gdiplus::Graphics& graphics = tools.graphics;
    const int nRowHeight = g.GetRowHeight();
    // The row's top is measured from the first visible row, moved up by m_nYOffset, then clamped
    // to fit an int.
    const int nRowTop = RowGeometry::ClampCoordinate(
        g.m_nHeaderHeight + RowGeometry::RowTop(nRow - g.m_nFirstViewRow, nRowHeight) - m_nYOffset);
    const Gdiplus::Rect rcRow(0, nRowTop, m_nContentWidth, nRowHeight);
    // Background precedence is hover colour, then current-row colour, then the row's own colour.
    // Each of the first two applies only when it is set.
    if (nRow == g.m_nHoverRow && HasColour(g.m_clrRowHover)) {
        Gdiplus::SolidBrush brush(g.m_clrRowHover);
        graphics.FillRectangle(&brush, rcRow);
    } else if (nRow == g.m_nDownRow && HasColour(g.m_clrRowCurrent)) {
        Gdiplus::SolidBrush brush(g.m_clrRowCurrent);
        graphics.FillRectangle(&brush, rcRow);
    } else if (row.bRowBackColor) {
        Gdiplus::SolidBrush brush(row.clrBack);
        graphics.FillRectangle(&brush, rcRow);
    }

    int x = 0;
    // The check rectangle is recomputed on every drawing and kept on the row for hit tests.
    row.rcCheck = g.CalcRowCheckRect(nRow);
    if (!row.rcCheck.IsRectEmpty()) {
        const CSize sizeCheck = g.m_imgCheck.sizeFrame;
        const BOOL bHover = nRow == g.m_nHoverRow;
        const int nFrame = bHover ? (row.nCheck == 1 ? 4 : 1) : (row.nCheck == 1 ? 2 : 0);
        DrawStripFrame(graphics, g.m_imgCheck.pImage.get(), sizeCheck, nFrame, 0, nRowTop + g.RowCheckBand(nRow).top);
        x = sizeCheck.cx + kImageGap;
    }
    // A cell's own image wins over a frame index into the grid's strip. The lambda returns the
    // drawn width, or -1 when nothing was drawn.
    const auto drawImage = [&](const std::shared_ptr<Gdiplus::Image>& pImage, CSize size, int nIndex, int nLeft) -> int {
        if (pImage) {
            graphics.DrawImage(pImage.get(), nLeft, nRowTop + CheckOffset(nRowHeight, size.cy), size.cx, size.cy);
            return static_cast<int>(size.cx);
        }
        if (nIndex != -1 && g.m_pImage) {
            DrawStripFrame(graphics, g.m_pImage, g.m_sizeImage, nIndex, nLeft, nRowTop + CheckOffset(nRowHeight, g.m_sizeImage.cy));
            return static_cast<int>(g.m_sizeImage.cx);
        }
        return -1;
    };
    const int nLeftImage = drawImage(row.pImage, row.sizeImage, row.nImageIndex, x);
    if (nLeftImage >= 0)
        x += nLeftImage + kImageGap;
    const CSize sizeRight = row.pRightImage ? row.sizeRightImage : g.m_sizeImage;
    // The right-hand image sits against the content's right edge and does not move x.
    drawImage(row.pRightImage, row.sizeRightImage, row.nRightImageIndex, m_nContentWidth - sizeRight.cx - 1);
    // A non-zero m_nLeftPos overrides where the cells start, whatever images were drawn before
    // them.
    if (g.m_nLeftPos != 0)
        x = g.m_nLeftPos;

    // Cells beyond the last column are never drawn.
    const int nItems = std::min(static_cast<int>(row.vecItems.size()), g.GetColumnCount());
    for (int i = 0; i < nItems; ++i)
        DrawItem(tools, nRow, row, i, x, nRowTop);

    if (g.m_imgSeperator.pImage) {
        // The separator image goes just below the row. Otherwise the fallback line takes the row's
        // last pixel row.
        graphics.DrawImage(g.m_imgSeperator.pImage.get(),
            Gdiplus::Rect(0, nRowTop + nRowHeight, m_nContentWidth - 2, g.m_imgSeperator.sizeFrame.cy));
    } else if (HasColour(g.m_clrSeperator)) {
        Gdiplus::SolidBrush brush(g.m_clrSeperator);
        graphics.FillRectangle(&brush, Gdiplus::Rect(0, nRowTop + nRowHeight - 1, m_nContentWidth - 2, 1));
    }
}

void CGridPainter::DrawItem(Tools& tools, int nRow, GridRowInfo& row, int nItem, int& x, int nRowTop)
{
    CDuiGridCtrl& g = m_grid;
    GridItemInfo& item = row.vecItems[nItem];
    const GridColumnInfo& column = *g.m_data.GetColumn(nItem);
    Gdiplus::Graphics& graphics = tools.graphics;
    const int nRowHeight = g.GetRowHeight();
    // A cell has two lines only when it has content and no link; a link cell is always one line.
    const BOOL bTwoLines = !item.strContent.IsEmpty() && item.strLink.IsEmpty();
    const int nLineHeight = bTwoLines ? nRowHeight / 2 - 2 : nRowHeight - 2;
    const int nCellLeft = column.rcHeader.left;
    const int nCellWidth = column.rcHeader.Width();
    // The first cell shrinks by x, as in the header. A cell running past the content width loses
    // the scroll bar's width.
    int w = nItem == 0 ? nCellWidth - x : nCellWidth;
    if (x + w > m_nContentWidth)
        w -= g.m_nScrollWidth;
    // The cell's bounds are saved before the image narrows the text area, so controls still cover
    // the whole cell.
    const int xCell = x, wCell = w;

    int nTextLeft = x, nTextWidth = w;
    if (item.pImage) {
        graphics.DrawImage(item.pImage.get(), x, nRowTop + CheckOffset(nRowHeight, item.sizeImage.cy), item.sizeImage.cx,
            item.sizeImage.cy);
        nTextLeft += item.sizeImage.cx + kImageGap;
        nTextWidth -= item.sizeImage.cx + kImageGap;
    } else if (item.nImageIndex != -1 && g.m_pImage) {
        DrawStripFrame(graphics, g.m_pImage, g.m_sizeImage, item.nImageIndex, x,
            nRowTop + CheckOffset(nRowHeight, g.m_sizeImage.cy));
        nTextLeft += g.m_sizeImage.cx + kImageGap;
        nTextWidth -= g.m_sizeImage.cx + kImageGap;
    }

    // Text colour precedence is row hover, then row down, then the cell's colour, then the row's
    // colour, then the grid default.
    Gdiplus::Color clr = g.m_clrText;
    if (nRow == g.m_nHoverRow && HasColour(g.m_clrTextHover))
        clr = g.m_clrTextHover;
    else if (nRow == g.m_nDownRow && HasColour(g.m_clrTextDown))
        clr = g.m_clrTextDown;
    else if (HasColour(item.clrText))
        clr = item.clrText;
    else if (row.bRowColor)
        clr = row.clrText;

    const CSize sizeTitle = MeasureTextWithFormat(*tools.pTextFont, item.strTitle);
    const CSize sizeContent = MeasureTextWithFormat(*tools.pTextFont, item.strContent);
    // Each flag is set when its text is wider than the space left for it, and is kept on the cell.
    item.bNeedTitleTip = nTextWidth < sizeTitle.cx;
    item.bNeedContentTip = nTextWidth < sizeContent.cx;

    Gdiplus::StringFormat format;
    // An alignment of 0xFFFF on the column falls back to the grid's alignment.
    SetFormat(format, column.uAlignment == 0xFFFF ? g.m_uAlignment : column.uAlignment,
        column.uVAlignment == 0xFFFF ? g.m_uVAlignment : column.uVAlignment, g.m_bTextWrap);
    const Gdiplus::RectF rcLine(static_cast<Gdiplus::REAL>(nTextLeft), static_cast<Gdiplus::REAL>(nRowTop + 1),
        static_cast<Gdiplus::REAL>(nTextWidth), static_cast<Gdiplus::REAL>(nLineHeight));
    if (!item.strLink.IsEmpty()) {
        Gdiplus::Color clrLink = g.m_clrText;
        // A link takes the hover colour only when the mouse is over that very cell, not merely
        // over its row.
        if (nRow == g.m_nHoverRow && nItem == row.nHoverItem)
            clrLink = g.m_clrTextHover;
        else if (HasColour(item.clrText))
            clrLink = item.clrText;
        Gdiplus::SolidBrush brush(clrLink);
        graphics.DrawString(item.strLink.GetString(), item.strLink.GetLength(), tools.pTextFont.get(), rcLine, &format,
            &brush);
    } else if (item.bUseTitleFont) {
        Gdiplus::SolidBrush brush(g.m_clrTitle);
        graphics.DrawString(item.strTitle.GetString(), item.strTitle.GetLength(), tools.pTitleFont.get(), rcLine, &format,
            &brush);
    } else {
        Gdiplus::SolidBrush brush(clr);
        graphics.DrawString(item.strTitle.GetString(), item.strTitle.GetLength(), tools.pTextFont.get(), rcLine, &format,
            &brush);
    }
    if (bTwoLines) {
        Gdiplus::SolidBrush brush(clr);
        // The content line fills the lower half of the row, below a small gap.
        const Gdiplus::RectF rcContent(rcLine.X, static_cast<Gdiplus::REAL>(nRowTop + 1 + nRowHeight * 0.5 + 2),
            rcLine.Width, static_cast<Gdiplus::REAL>(nRowHeight * 0.5 - 4));
        graphics.DrawString(item.strContent.GetString(), item.strContent.GetLength(), tools.pTextFont.get(), rcContent,
            &format, &brush);
    }

    PlaceItemControls(item, nItem, xCell, wCell, nRowTop);
    // The first cell jumps to its column's right edge, so the width the check box and images took
    // is not counted twice. Later cells add their full width.
    x = nItem == 0 ? nCellLeft + nCellWidth : x + nCellWidth;
    // This records how wide the frozen part of the body is, for CopyToTarget.
    if (nItem == g.m_nFixedColumnCount - 1 && g.m_nVirtualLeft > 0)
        g.m_nFixedBodyWidth = x;
}

// A cell's control is shown only where it lies wholly in the body of the grid.
void CGridPainter::PlaceItemControls(GridItemInfo& item, int nItem, int x, int w, int nRowTop)
{
    CDuiGridCtrl& g = m_grid;
    const CRect& rc = g.m_rc;
    // Converts bitmap coordinates to window coordinates. Frozen columns ignore the sideways
    // scroll, and the body's y already matches because the bitmap is copied to rc.top.
    const int dx = IsFrozenColumn(nItem) ? rc.left : rc.left - g.m_nVirtualLeft;
    const int dy = rc.top;
    for (CControlBase* pControl : item.vecControl) {
        CRect rcCell(x, nRowTop + 1, x + w, nRowTop + g.GetRowHeight() - 1);
        rcCell.OffsetRect(dx, dy);
        pControl->SetRect(rcCell);
        pControl->SetPositionWithParent(rcCell);
        const CRect rcControl = pControl->GetRect();
        // Any overlap with the header or the grid's edges hides the control.
        const BOOL bInside = rcControl.top >= rc.top + g.m_nHeaderHeight && rcControl.bottom <= rc.bottom
            && rcControl.left >= rc.left && rcControl.right <= rc.right;
        if (pControl->GetVisible() != bInside)
            pControl->SetControlVisible(bInside);
        // Recording each placed control is what lets HideControlsOutOfView tell placed controls
        // from the rest.
        m_placed.push_back(pControl);
    }
}

// The controls of the cells out of view are hidden: a walk over the cells' controls, not
// over the rows, so that a paint costs what is in view however many rows the grid holds.
void CGridPainter::HideControlsOutOfView()
{
    for (CControlBase* pControl : m_grid.m_vecItemControls) {
        // The find is linear in m_placed for each control, so the cost grows with placed controls
        // times item controls.
        if (pControl->GetVisible() && std::find(m_placed.begin(), m_placed.end(), pControl) == m_placed.end())
            pControl->SetControlVisible(FALSE);
    }
}

void CGridPainter::CopyToTarget(CDC& dc)
{
    CDuiGridCtrl& g = m_grid;
    if (!g.m_memDC.GetSafeHdc())
        return;
    const CRect& rc = g.m_rc;
    const int nHeader = g.m_nHeaderHeight;
    const BOOL bFrozen = g.m_nFixedColumnCount > 0;
    if (nHeader > 0) {
        // The header is copied from the scroll position, and then the frozen strip from x 0 is
        // copied over its left part.
        dc.BitBlt(rc.left, rc.top, m_nViewWidth, nHeader, &g.m_memDC, g.m_nVirtualLeft, 0, SRCCOPY);
        if (bFrozen && g.m_nFixedHeaderWidth > 0)
            dc.BitBlt(rc.left, rc.top, g.m_nFixedHeaderWidth, nHeader, &g.m_memDC, 0, 0, SRCCOPY);
    }
    // When the columns are wider than the grid, the body loses the horizontal scroll bar's height.
    // It is then capped at what the bitmap holds.
    int h = rc.Height() - nHeader;
    if (rc.Width() < g.GetTotalColumnWidth())
        h -= g.m_nScrollWidth;
    h = std::min(h, m_nDrawHeight - nHeader);
    if (h <= 0)
        return;
    dc.BitBlt(rc.left, rc.top + nHeader, m_nViewWidth, h, &g.m_memDC, g.m_nVirtualLeft, nHeader, SRCCOPY);
    if (bFrozen && g.m_nFixedBodyWidth > 0)
        dc.BitBlt(rc.left, rc.top + nHeader, g.m_nFixedBodyWidth, h, &g.m_memDC, 0, nHeader, SRCCOPY);
}

void CGridPainter::DrawPageBar(CDC& dc)
{
    CDuiGridCtrl& g = m_grid;
    // The bar is drawn only while paging; its rectangles come from the grid.
    if (!g.IsPaging())
        return;
    const auto arrow = [&dc](const CRect& rc, BOOL bUp, BOOL bOff) {
        dc.FillSolidRect(&rc, kPageBarBack);
        const COLORREF clrPen = bOff ? kPageArrowOff : RGB(0, 0, 0);
        const COLORREF clrBrush = bOff ? kPageBarBack : RGB(0, 0, 0);
        CPen pen(PS_SOLID, 1, clrPen);
        CBrush brush(clrBrush);
        HGDIOBJ hOldPen = ::SelectObject(dc.GetSafeHdc(), pen.GetSafeHandle());
        HGDIOBJ hOldBrush = ::SelectObject(dc.GetSafeHdc(), brush.GetSafeHandle());
        const int xMid = (rc.left + rc.right) / 2;
        POINT points[3];
        if (bUp) {
            points[0] = { rc.left + 1, rc.bottom - 3 };
            points[1] = { rc.right - 1, rc.bottom - 3 };
            points[2] = { xMid, rc.top + 3 };
        } else {
            points[0] = { rc.left + 1, rc.top + 3 };
            points[1] = { rc.right - 1, rc.top + 3 };
            points[2] = { xMid, rc.bottom - 3 };
        }
        ::Polygon(dc.GetSafeHdc(), points, 3);
        ::SelectObject(dc.GetSafeHdc(), hOldBrush);
        ::SelectObject(dc.GetSafeHdc(), hOldPen);
    };
    // "Up" is greyed on page 1. "Down" is greyed once this page reaches the last row; for example,
    // 100 rows with a page size of 50 on page 2 gives 100 <= 100.
    arrow(g.m_rcPageUp, TRUE, g.m_nCurrentPage <= 1);
    arrow(g.m_rcPageDown, FALSE, g.GetRowCount() <= g.m_nCurrentPage * g.m_nPageRowSize);

    const CRect& rcNum = g.m_rcPageNum;
    dc.FillSolidRect(&rcNum, kPageNumberBack);
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    // The font, background mode and text colour are each restored after drawing, so the target DC
    // is left as it was found.
    HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), font.GetSafeHandle());
    const int nOldMode = ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    const COLORREF clrOld = ::SetTextColor(dc.GetSafeHdc(), kPageNumberText);
    CString strPage;
    // The page number goes in the upper half of the box and the fixed label in the lower half.
    strPage.Format(L"%d", g.m_nCurrentPage);
    const int yMid = (rcNum.top + rcNum.bottom) / 2;
    CRect rcUpper(rcNum.left, rcNum.top, rcNum.right, yMid);
    CRect rcLower(rcNum.left, yMid, rcNum.right, rcNum.bottom);
    ::DrawTextW(dc.GetSafeHdc(), strPage.GetString(), -1, &rcUpper, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::DrawTextW(dc.GetSafeHdc(), L"頁", -1, &rcLower, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetTextColor(dc.GetSafeHdc(), clrOld);
    ::SetBkMode(dc.GetSafeHdc(), nOldMode);
    ::SelectObject(dc.GetSafeHdc(), hOldFont);
}
