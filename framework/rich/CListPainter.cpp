/*
 * Paints the list by working out the offset and the rows in view, then drawing only those rows
 * into the list's memory picture, which is as tall as the view, and copying it to the target. Draw
 * calls ComputeView first, which also stores in the list the offset and rows that the hit tests
 * rely on. DrawFace fills the picture, blends the parent's background in, makes one Tools for the
 * whole drawing and hands it to DrawRow for each row in view. DrawRow draws each row and also
 * records in it its rectangle, its layout, its check and link places and whether its texts are
 * cut, for the input side to use.
 */
#include "framework/rich/CListPainter.h"
#include "framework/rich/RowGeometry.h"
#include "framework/rich/CDuiListCtrl.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/objects/CDuiScrollVertical.h"
#include <algorithm>
#include <memory>

namespace {

const int kImageGap = 3;
const int kLinkGap = 10;
const int kRightMargin = 20;   // kept free at the right of the texts

// A colour whose whole ARGB value is 0 counts as no colour, so the fill or line it would give is
// skipped.
bool HasColour(const Gdiplus::Color& clr)
{
    return clr.GetValue() != 0;
}

// A negative width or height becomes 0, so a squeezed text box never turns inside out.
Gdiplus::RectF RectF(int x, int y, int nWidth, int nHeight)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
        static_cast<Gdiplus::REAL>(std::max(0, nWidth)), static_cast<Gdiplus::REAL>(std::max(0, nHeight)));
}

// The no-wrap flags are set only when wrapping is off; they also measure trailing spaces.
void SetFormat(Gdiplus::StringFormat& format, Gdiplus::StringAlignment alignment, UINT uVAlignment, BOOL bWrap)
{
    format.SetAlignment(alignment);
    format.SetLineAlignment(StringAlignmentOfVAlign(uVAlignment));
    if (!bWrap)
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void DrawString(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font* pFont,
    const Gdiplus::RectF& rc, const Gdiplus::StringFormat& format, const Gdiplus::Color& clr)
{
    if (strText.IsEmpty())
        return;
    Gdiplus::SolidBrush brush(clr);
    graphics.DrawString(strText.GetString(), strText.GetLength(), pFont, rc, &format, &brush);
}

} // namespace

// The GDI+ objects of one drawing, made for it and released at its end.
struct CListPainter::Tools
{
    // The graphics draw on the handle passed in, and the fonts come from the list's title and text
    // settings.
    Tools(CDuiListCtrl& list, HDC hDC)
        : graphics(hDC),
          pTitleFont(CreateControlFont(list.m_strTitleFont, list.m_nTitleFontSize, list.m_nTitleFontStyle)),
          pTextFont(CreateControlFont(list.m_strFont, list.m_nFontWidth, list.m_fontStyle))
    {
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        SetFormat(titleFormat, StringAlignmentOfHAlign(list.m_uAlignment), list.m_uVAlignment, list.m_bTextWrap);
        titleFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        SetFormat(rightFormat, Gdiplus::StringAlignmentFar, list.m_uVAlignment, list.m_bTextWrap);
    }

    // The size of a text as the right format lays it out, in the text font.
    CSize MeasureRight(const CString& strText) const
    {
        // Empty text measures 0 by 0 without a call to the measurer.
        return strText.IsEmpty() ? CSize(0, 0) : MeasureTextWithFormat(*pTextFont, strText);
    }

    Gdiplus::Graphics graphics;
    std::unique_ptr<Gdiplus::Font> pTitleFont;
    std::unique_ptr<Gdiplus::Font> pTextFont;
    Gdiplus::StringFormat titleFormat;
    Gdiplus::StringFormat rightFormat;
};

// operations

void CListPainter::Draw(CDC& dc, CRect /*rcUpdate*/)
{
    ComputeView();
    CDuiListCtrl& l = m_list;
    // A view with no width or height draws nothing, not even the copy.
    if (m_nViewWidth <= 0 || l.m_rc.Height() <= 0)
        return;
    // The picture is redrawn only while m_bUpdate is FALSE; otherwise the last picture is copied
    // again.
    if (!l.m_bUpdate)
        DrawFace(dc);
    if (l.m_memDC.GetSafeHdc())
        dc.BitBlt(l.m_rc.left, l.m_rc.top, m_nViewWidth, l.m_rc.Height(), &l.m_memDC, 0, 0, SRCCOPY);
}

void CListPainter::ComputeView()
{
    CDuiListCtrl& l = m_list;
    const int nHeight = l.m_rc.Height();
    const int nRowHeight = l.m_nRowHeight;
    const int nRows = l.GetItemCount();
    m_nViewWidth = l.ViewWidth();

    // The offset comes from the content's full height, the view height and the scroll bar's
    // position and range; a negative result is pulled back to 0 and the bar is reset to match.
    const int nRange = l.m_pScrollV->GetScrollMaxRange();
    long long nOffset = RowGeometry::ScrollOffset(RowGeometry::RowTop(nRows, nRowHeight), nHeight,
        l.m_pScrollV->GetScrollCurrentPos(), nRange);
    if (nOffset < 0) {
        nOffset = 0;
        l.m_pScrollV->SetScrollCurrentPos(0);
    }
    l.m_nScrollOffset = nOffset;

    // m_nRowHeight must be above zero here. With a view 300 tall, rows 100 tall, offset 250 and 10
    // rows, nLast is 550 / 100 = 5 and nFirst is 2. With no rows both become 0.
    const int nLast = static_cast<int>(std::max(0LL, std::min<long long>((nHeight + nOffset) / nRowHeight, nRows - 1)));
    const int nFirst = static_cast<int>(std::max(0LL, std::min<long long>(nOffset / nRowHeight, nLast)));
    l.m_nFirstViewRow = nFirst;
    l.m_nLastViewRow = nLast;
    // The picture holds the view, not the rows whole (a row may be taller than any bitmap):
    // rows are drawn m_nYOffset higher than their place.
    m_nYOffset = std::max(0LL, nOffset - RowGeometry::RowTop(nFirst, nRowHeight));
    m_nDrawHeight = std::max(nHeight, 0);
}

void CListPainter::DrawFace(CDC& dc)
{
    CDuiListCtrl& l = m_list;
    const CRect& rc = l.m_rc;
    // When the memory picture cannot be made, nothing is drawn into it and Draw skips the copy.
    l.PrepareMemDC(dc, m_nViewWidth, m_nDrawHeight);
    if (!l.m_memDC.GetSafeHdc())
        return;
    // White first, then the parent's background blended over it at the list's transparency.
    l.m_memDC.FillSolidRect(0, 0, m_nViewWidth, m_nDrawHeight, RGB(255, 255, 255));
    DrawVerticalAlphaTransition(l.m_memDC, dc, CRect(0, 0, m_nViewWidth, rc.Height()), CPoint(rc.left, rc.top),
        l.m_nBkTransparent, l.m_nBkTransparent);
    // An empty list shows only the background.
    if (l.GetItemCount() == 0)
        return;
    Tools tools(l, l.m_memDC.GetSafeHdc());
    for (int r = l.m_nFirstViewRow; r <= l.m_nLastViewRow; ++r)
        DrawRow(tools, r);
}

void CListPainter::DrawRow(Tools& tools, int nRow)
{
    CDuiListCtrl& l = m_list;
    ListRowInfo& row = l.m_vecRows[static_cast<size_t>(nRow)];
    Gdiplus::Graphics& graphics = tools.graphics;
    const int W = m_nViewWidth;
    const int R = l.m_nRowHeight;
    // the row's top in the picture, and the step from picture to list coordinates
    const int y = RowGeometry::ClampCoordinate(RowGeometry::RowTop(nRow - l.m_nFirstViewRow, R) - m_nYOffset);
    const BOOL bHover = nRow == l.m_nHoverRow;
    const BOOL bCurrent = nRow == l.m_nDownRow;
    const BOOL bSingle = l.m_bSingleLine;
    // The stored rectangle and layout are what the link hit test checks before it trusts the row's
    // link places.
    row.rcRow = l.RowRect(nRow);
    row.uLayout = l.m_uLayout;

    const Gdiplus::Rect rcRow(0, y, W, R);
    // The hover colour wins over the current colour, which wins over the row's own back colour; an
    // unset colour falls through to the next.
    if (bHover && HasColour(l.m_clrRowHover)) {
        Gdiplus::SolidBrush brush(l.m_clrRowHover);
        graphics.FillRectangle(&brush, rcRow);
    } else if (bCurrent && HasColour(l.m_clrRowCurrent)) {
        Gdiplus::SolidBrush brush(l.m_clrRowCurrent);
        graphics.FillRectangle(&brush, rcRow);
    } else if (row.bRowBackColor) {
        Gdiplus::SolidBrush brush(row.clrBack);
        graphics.FillRectangle(&brush, rcRow);
    }

    // The check box is drawn where the hit test looks for it.
    int x = 0;
    row.rcCheck = l.CalcRowCheckRect(nRow);
    if (!row.rcCheck.IsRectEmpty()) {
        const CSize size = l.m_imgCheck.sizeFrame;
        // Frames: 0 unchecked, 1 unchecked under the mouse, 2 checked, 4 checked under the mouse.
        const int nFrame = row.nCheck == 1 ? (bHover ? 4 : 2) : (bHover ? 1 : 0);
        DrawStripFrame(graphics, l.m_imgCheck.pImage.get(), size, nFrame, 0, y + l.RowCheckBand(nRow).top);
        x = size.cx + kImageGap;
    }

    // An own picture whole, else a frame of the list's strip; its width, or -1 for none.
    const auto drawImage = [&](const CListImage& image, CSize size, int nIndex, int nLeft, BOOL bFromRight) -> int {
        if (image) {
            const int nX = bFromRight ? nLeft - size.cx : nLeft;
            graphics.DrawImage(image.Get(), nX, y + l.ImageOffset(size.cy), size.cx, size.cy);
            return size.cx;
        }
        if (nIndex != -1 && l.m_pImage) {
            const CSize frame = l.m_sizeImage;
            const int nX = bFromRight ? nLeft - frame.cx : nLeft;
            DrawStripFrame(graphics, l.m_pImage, frame, nIndex, nX, y + l.ImageOffset(frame.cy));
            return frame.cx;
        }
        return -1;
    };
    const int nLeftWidth = drawImage(row.pImage, row.sizeImage, row.nImageIndex, x, FALSE);
    if (nLeftWidth >= 0)
        x += nLeftWidth + kImageGap;
    const int nRightWidth = drawImage(row.pRightImage, row.sizeRightImage, row.nRightImageIndex, W - 1, TRUE);
    // M is the room the right picture takes, including one spare pixel, or 0 without one.
    const int M = nRightWidth >= 0 ? nRightWidth + 1 : 0;

    // The texts end before the right margin and never run under the right picture.
    const int nLineHeight = (bSingle ? R : R / 2) - 2;
    // For example, with W 300 and a right picture 16 wide, M is 17 and max(20, 20) leaves the
    // texts ending at 280.
    const int nTextRight = W - std::max(kRightMargin, M + kImageGap);
    int nTitleWidth = nTextRight - x;
    const CSize sizeTime = tools.MeasureRight(row.strTime);
    // The time takes its width plus 5 off the title.
    if (!row.strTime.IsEmpty())
        nTitleWidth -= sizeTime.cx + 5;

    // The links, the second one rightmost.
    int L = 0;
    // Each link goes left of the one before, L adding its width plus the gap. With W 300, M 0 and
    // links 30 and 40 wide, link 2 lands at x 260 and link 1 at 210.
    const auto drawLink = [&](const CString& strLink, int nLink, CRect& rcLink) {
        rcLink = CRect();
        if (strLink.IsEmpty())
            return;
        const CSize size = tools.MeasureRight(strLink);
        L += size.cx + kLinkGap;
        const int nX = W - L - M;
        const int nY = y + (R - size.cy) / 2;
        // A link is hot only on the hover or current row, when it is the row's hover link.
        const BOOL bHot = (bHover || bCurrent) && row.nHoverLink == nLink;
        DrawString(graphics, strLink, tools.pTextFont.get(), RectF(nX, nY, size.cx + 8, size.cy), tools.rightFormat,
            bHot ? l.m_clrTextHover : l.m_clrText);
        // Kept relative to the row: a row's own place may lie beyond what a rectangle holds.
        rcLink = CRect(nX, nY - y, nX + size.cx, nY - y + size.cy);
    };
    drawLink(row.strLink2, 1, row.rcLink2);
    drawLink(row.strLink1, 0, row.rcLink1);
    nTitleWidth -= L;
    const int nContentWidth = nTextRight - x - L;

    // The title is measured in the font it is drawn in.
    row.bNeedTitleTip = !row.strTitle.IsEmpty() && nTitleWidth < MeasureTextWithFormat(*tools.pTitleFont, row.strTitle).cx;
    row.bNeedContentTip = !bSingle && nContentWidth < tools.MeasureRight(row.strContent).cx;

    Gdiplus::Color clrTitle, clrOther;
    if (bHover) {
        clrTitle = clrOther = l.m_clrTextHover;
    } else if (bCurrent) {
        clrTitle = clrOther = l.m_clrTextDown;
    } else {
        clrTitle = row.bRowColor ? row.clrText : l.m_clrTitle;
        clrOther = row.bRowColor ? row.clrText : l.m_clrText;
    }
    const Gdiplus::RectF rcTitle = RectF(x, y + 1, nTitleWidth, nLineHeight);
    DrawString(graphics, row.strTitle, tools.pTitleFont.get(), rcTitle, tools.titleFormat, clrTitle);
    if (!row.strTime.IsEmpty()) {
        const int nTimeWidth = sizeTime.cx + kLinkGap;
        DrawString(graphics, row.strTime, tools.pTextFont.get(),
            RectF(W - nTimeWidth - L - M - 2, y + 1, nTimeWidth, bSingle ? R : R / 2), tools.rightFormat, clrOther);
    }
    if (!bSingle) {
        // The content fills the lower half: from half a row plus 3 below the top, half a row less
        // 4 tall, never negative.
        const Gdiplus::RectF rcContent(rcTitle.X, static_cast<Gdiplus::REAL>(y + 1 + R * 0.5 + 2),
            static_cast<Gdiplus::REAL>(std::max(0, nContentWidth)), static_cast<Gdiplus::REAL>(std::max(0.0, R * 0.5 - 4)));
        DrawString(graphics, row.strContent, tools.pTextFont.get(), rcContent, tools.titleFormat, clrOther);
    }

    // The separator lies on the row's last line, inside the row it closes.
    if (l.m_imgSeperator.pImage) {
        const int h = l.m_imgSeperator.sizeFrame.cy;
        graphics.DrawImage(l.m_imgSeperator.pImage.get(), Gdiplus::Rect(0, y + R - h, W - 2, h));
    } else if (HasColour(l.m_clrSeperator)) {
        Gdiplus::SolidBrush brush(l.m_clrSeperator);
        graphics.FillRectangle(&brush, Gdiplus::Rect(0, y + R - 1, W - 2, 1));
    }
}
