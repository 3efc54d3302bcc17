/*
 * Paints a tree control from its data and scroll bars. Draw first runs ComputeView, which turns
 * the scroll positions into the virtual left and top offsets and the range of displayed rows in
 * view, storing some of them in the tree for the hit tests. When m_bUpdate is FALSE, DrawFace
 * repaints only those rows into the tree's memory DC, whose y 0 is the top of the first row in
 * view, and places the items' controls. CopyToTarget then blits the visible window of that
 * picture. Tools holds one drawing's GDI+ objects, and m_placed gathers the controls placed so the
 * rest can be hidden.
 */
#include "framework/rich/CTreePainter.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include <algorithm>

namespace {

// Pixels left between the check box, the images and the text.
const int kImageGap = 3;

bool HasColour(const Gdiplus::Color& clr)
{
    // An ARGB value of 0 means no colour was set, and the next choice in a chain is taken.
    return clr.GetValue() != 0;
}

Gdiplus::RectF RectF(int x, int y, int w, int h)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(w),
        static_cast<Gdiplus::REAL>(h));
}

} // namespace

// The GDI+ objects of one drawing, made for it and released at its end.
struct CTreePainter::Tools
{
    Tools(CDuiTreeCtrl& tree, HDC hDC)
        : graphics(hDC),
          pTitleFont(CreateControlFont(tree.m_strTitleFont, tree.m_nTitleFontSize, tree.m_nTitleFontStyle)),
          pTextFont(CreateControlFont(tree.m_strFont, tree.m_nFontWidth, tree.m_fontStyle)),
          brushTitle(tree.m_clrTitle)
    {
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        format.SetAlignment(StringAlignmentOfHAlign(tree.m_uAlignment));
        format.SetLineAlignment(StringAlignmentOfVAlign(tree.m_uVAlignment));
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        // Without wrapping the text stays on one line and trailing spaces count when it is
        // measured; the word ellipsis applies in both cases.
        if (!tree.m_bTextWrap)
            format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }

    Gdiplus::Graphics graphics;
    std::unique_ptr<Gdiplus::Font> pTitleFont;
    std::unique_ptr<Gdiplus::Font> pTextFont;
    Gdiplus::StringFormat format;
    Gdiplus::SolidBrush brushTitle;
};

// operations

void CTreePainter::Draw(CDC& dc, CRect /*rcUpdate*/)
{
    // The view is worked out on every call, even when the picture is reused, so the offsets follow
    // the scroll bars.
    ComputeView();
    // A tree without rows draws nothing, not even its background.
    if (m_nFirst < 0)
        return;
    // With m_bUpdate set, the memory picture from an earlier drawing is copied as it is.
    if (!m_tree.m_bUpdate)
        DrawFace(dc);
    CopyToTarget(dc);
}

void CTreePainter::ComputeView()
{
    CDuiTreeCtrl& t = m_tree;
    const int nHeight = t.m_rc.Height();
    // The view leaves room for the vertical scroll bar, m_nScrollWidth wide.
    m_nViewWidth = t.m_rc.Width() - t.m_nScrollWidth;
    m_nVirtualWidth = std::max(m_nViewWidth, t.GetTotalColumnWidth());

    const int nRangeH = t.m_pScrollH->GetScrollMaxRange();
    // The scroll position maps linearly onto the hidden width. Example: virtual 800, view 500,
    // range 100, position 50 gives left 300 * 50 / 100 = 150.
    t.m_nVirtualLeft = nRangeH > 0
        ? static_cast<int>(static_cast<double>(m_nVirtualWidth - m_nViewWidth) * t.m_pScrollH->GetScrollCurrentPos() / nRangeH)
        : 0;
    const int nRangeV = t.m_pScrollV->GetScrollMaxRange();
    // Same mapping for the height, done in double so the product cannot overflow int. Example:
    // content 2000, height 400, range 80, position 20 gives top 1600 * 20 / 80 = 400.
    int nTop = nRangeV > 0
        ? static_cast<int>(static_cast<double>(t.m_data.GetContentHeight() - nHeight) * t.m_pScrollV->GetScrollCurrentPos() / nRangeV)
        : 0;
    // Content shorter than the view makes nTop negative; it is clamped to 0 and the scroll bar is
    // put back to 0 to match.
    if (nTop < 0) {
        nTop = 0;
        t.m_pScrollV->SetScrollCurrentPos(0);
    }
    t.m_nVirtualTop = nTop;

    // The rows in view are found by their places, never by a walk over the rows before them.
    m_nFirst = t.m_data.DisplayedRowAt(nTop);
    // No row at nTop leaves nothing in view.
    if (m_nFirst < 0) {
        m_nLast = -1;
        t.m_nFirstViewRow = 0;
        return;
    }
    // max keeps m_nLast no less than m_nFirst, so at least the first row in view is drawn.
    m_nLast = std::max(m_nFirst, t.m_data.DisplayedRowAt(nTop + nHeight));
    t.m_nFirstViewRow = m_nFirst;
    m_nTop = static_cast<int>(t.m_data.NodeAt(t.m_data.DisplayedIndex(m_nFirst))->rcRow.top);
    // The picture spans from the first row's top to the last row's bottom, at least 1. Example:
    // rows 20 high from 0, nTop 30, height 400: rows 1 to 21, m_nTop 20, draw height 440 - 20 =
    // 420, row offset 10.
    m_nDrawHeight = std::max(1, static_cast<int>(t.m_data.NodeAt(t.m_data.DisplayedIndex(m_nLast))->rcRow.bottom) - m_nTop);
    // How far the view starts below the top of the first row in view.
    m_nRowOffset = std::max(0, nTop - m_nTop);
}

void CTreePainter::DrawFace(CDC& dc)
{
    CDuiTreeCtrl& t = m_tree;
    // The memory picture covers all the columns' width but only the rows in view.
    t.PrepareMemDC(dc, m_nVirtualWidth, m_nDrawHeight);
    // Without a memory DC nothing is drawn, and CopyToTarget skips the copy too.
    if (!t.m_memDC.GetSafeHdc())
        return;
    // The rows lie on white with the window's picture under the control showing through.
    t.m_memDC.BitBlt(0, 0, m_nVirtualWidth, m_nDrawHeight, nullptr, 0, 0, WHITENESS);
    const int nBottom = std::min(m_nDrawHeight, m_nRowOffset + t.m_rc.Height());
    // Only the visible part of the picture is blended with the window's picture under the control,
    // m_nBkTransparent being passed as both values.
    DrawVerticalAlphaTransition(t.m_memDC, dc,
        CRect(t.m_nVirtualLeft, m_nRowOffset, t.m_nVirtualLeft + m_nViewWidth, nBottom), CPoint(t.m_rc.left, t.m_rc.top),
        t.m_nBkTransparent, t.m_nBkTransparent);
    {
        // The scope frees the GDI+ objects once the rows are drawn, before the controls are
        // hidden.
        Tools tools(t, t.m_memDC.GetSafeHdc());
        for (int d = m_nFirst; d <= m_nLast; ++d) {
            const int nIndex = t.m_data.DisplayedIndex(d);
            TreeNode& node = *t.m_data.NodeAt(nIndex);
            // A row's y in the picture is its content top less the first row's top.
            DrawRow(tools, node, nIndex, node.rcRow.top - m_nTop);
        }
    }
    HideControlsOutOfView();
}

void CTreePainter::DrawRow(Tools& tools, TreeNode& node, int nIndex, int y)
{
    CDuiTreeCtrl& t = m_tree;
    Gdiplus::Graphics& graphics = tools.graphics;
    const int h = node.rcRow.Height();
    const BOOL bHover = nIndex == t.m_nHoverRow;
    const int nLevel = t.m_data.GetNodeLevel(node.nId);
    const BOOL bChildren = t.m_data.HaveChildNode(node.nId);
    int x = 0;

    const DuiFrameImage& toggle = t.m_imgToggle;
    if (toggle.pImage) {
        // Rows are indented by level times the toggle frame width, and only when a toggle image
        // exists; without one every level starts at x 0.
        x = nLevel * toggle.sizeFrame.cx;
        if (CTreeData::HasToggleGlyph(nLevel, bChildren)) {
            // Collapsed: frame 0, or 1 under the mouse; expanded: frame 3, or 4.
            const int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 4 : 3);
            DrawStripFrame(graphics, toggle.pImage.get(), toggle.sizeFrame, nFrame, x, y + (h - toggle.sizeFrame.cy) / 2);
            x += toggle.sizeFrame.cx;
        }
    }

    // Back colour by precedence: hover colour, then the current row's colour, then the node's own.
    const Gdiplus::Color* pBack = nullptr;
    if (bHover && HasColour(t.m_clrRowHover))
        pBack = &t.m_clrRowHover;
    else if (nIndex == t.m_nDownRow && HasColour(t.m_clrRowCurrent))
        pBack = &t.m_clrRowCurrent;
    else if (node.bRowBackColor)
        pBack = &node.clrBack;
    if (pBack) {
        Gdiplus::SolidBrush brush(*pBack);
        // The fill starts at x, so indentation and the toggle glyph stay uncovered.
        graphics.FillRectangle(&brush, Gdiplus::Rect(x, y, m_nVirtualWidth - x, h));
    }

    const DuiFrameImage& check = t.m_imgCheck;
    if (node.nCheck != -1 && check.pImage) {
        // Checked: frame 2, or 4 under the mouse; any other state: frame 0, or 1.
        const int nFrame = node.nCheck == 1 ? (bHover ? 4 : 2) : (bHover ? 1 : 0);
        DrawStripFrame(graphics, check.pImage.get(), check.sizeFrame, nFrame, x, y + t.ImageOffset(h, check.sizeFrame.cy));
        x += check.sizeFrame.cx + kImageGap;
    }

    // An own image is drawn whole, else the strip's frame of the index; the width drawn, -1 none.
    const auto drawImage = [&](Gdiplus::Image* pImage, int w, int ih, int nImageIndex, int nLeft) -> int {
        if (pImage) {
            graphics.DrawImage(pImage, nLeft, y + t.ImageOffset(h, ih), w, ih);
            return w;
        }
        if (nImageIndex != -1 && t.m_pImage) {
            DrawStripFrame(graphics, t.m_pImage, t.m_sizeImage, nImageIndex, nLeft, y + t.ImageOffset(h, t.m_sizeImage.cy));
            return t.m_sizeImage.cx;
        }
        return -1;
    };
    const int nLeftImage = drawImage(node.pImage.get(), node.nImageWidth, node.nImageHeight, node.nImageIndex, x);
    if (nLeftImage >= 0)
        x += nLeftImage + kImageGap;
    // The right image sits against the right edge, 1 pixel in, its width being the own image's or
    // a strip frame's.
    const int nRightWidth = node.pRightImage ? node.nRightImageWidth : t.m_sizeImage.cx;
    drawImage(node.pRightImage.get(), node.nRightImageWidth, node.nRightImageHeight, node.nRightImageIndex,
        m_nVirtualWidth - nRightWidth - 1);
    // A non-zero m_nLeftPos overrides where the items start, however deep the node is.
    if (t.m_nLeftPos != 0)
        x = t.m_nLeftPos;

    // Items beyond the last column are never drawn.
    const int nItems = std::min(static_cast<int>(node.vecItems.size()), t.GetColumnCount());
    for (int j = 0; j < nItems; ++j)
        DrawItem(tools, node, nIndex, j, x, y);

    // The separator is drawn just below the row, at y + h.
    if (t.m_imgSeperator.pImage) {
        graphics.DrawImage(t.m_imgSeperator.pImage.get(),
            Gdiplus::Rect(0, y + h, m_nVirtualWidth - 2, t.m_imgSeperator.sizeFrame.cy));
    }
}

void CTreePainter::DrawItem(Tools& tools, TreeNode& node, int nIndex, int nItem, int& x, int y)
{
    CDuiTreeCtrl& t = m_tree;
    TreeItem& item = node.vecItems[static_cast<size_t>(nItem)];
    const TreeItemMore& more = item.More();
    Gdiplus::Graphics& graphics = tools.graphics;
    const int h = node.rcRow.Height();
    const BOOL bHover = nIndex == t.m_nHoverRow;
    // Two lines only when there is content and no link.
    const BOOL bTwoLines = !more.strContent.IsEmpty() && more.strLink.IsEmpty();
    const int nItemLeft = x;
    // The first item's text runs from where the row's glyphs end to the item's right edge.
    int w = nItem == 0 ? item.rcItem.right - x : item.rcItem.Width();
    // An item running past the virtual width gives up the vertical scroll bar's width.
    if (x + w > m_nVirtualWidth)
        w -= t.m_nScrollWidth;
    int nTextLeft = x, nTextWidth = w;

    int nDrawn = -1;
    // An own image with more than one frame is not drawn here; it serves as the collapse glyph
    // below.
    if (more.pImage && more.nImageCount <= 1) {
        graphics.DrawImage(more.pImage.get(), x, y + t.ImageOffset(h, item.nImageHeight), item.nImageWidth,
            item.nImageHeight);
        nDrawn = item.nImageWidth;
    } else if (item.nImageIndex != -1 && t.m_pImage) {
        DrawStripFrame(graphics, t.m_pImage, t.m_sizeImage, item.nImageIndex, x, y + t.ImageOffset(h, t.m_sizeImage.cy));
        nDrawn = t.m_sizeImage.cx;
    }
    if (nDrawn >= 0) {
        nTextLeft += nDrawn + kImageGap;
        nTextWidth -= nDrawn + kImageGap;
    }

    if (item.bCollapse) {
        if (more.pImage && item.nImageWidth > 0) {
            const int n = more.nImageCount;
            // An own strip's first half is for collapsed and the second for expanded, each with a
            // hover frame. Example: 4 frames give 0/1 collapsed and 2/3 expanded.
            const int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? n / 2 + 1 : n / 2);
            const CSize sizeFrame(item.nImageWidth, item.nImageHeight);
            DrawStripFrame(graphics, more.pImage.get(), sizeFrame, nFrame, nTextLeft, y + (h - sizeFrame.cy) / 2);
        } else if (t.m_imgCollapse.pImage) {
            const CSize sizeFrame = t.m_imgCollapse.sizeFrame;
            // The tree's collapse strip: frames 0/1 collapsed, 4/5 expanded.
            const int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 5 : 4);
            DrawStripFrame(graphics, t.m_imgCollapse.pImage.get(), sizeFrame, nFrame, nTextLeft, y + (h - sizeFrame.cy) / 2);
        }
    }

    // Text colour by precedence: hover, current row, the item's own, then the node's.
    Gdiplus::Color clr = t.m_clrText;
    if (bHover && HasColour(t.m_clrTextHover))
        clr = t.m_clrTextHover;
    else if (nIndex == t.m_nDownRow && HasColour(t.m_clrTextDown))
        clr = t.m_clrTextDown;
    else if (HasColour(item.clrText))
        clr = item.clrText;
    else if (node.bRowColor && HasColour(node.clrText))
        clr = node.clrText;

    // Both tips are measured with the text font, even when the title is drawn with the title font.
    item.bNeedTitleTip = MeasureTextWithFormat(*tools.pTextFont, item.strTitle).cx > nTextWidth;
    item.bNeedContentTip = MeasureTextWithFormat(*tools.pTextFont, more.strContent).cx > nTextWidth;

    // Example: h 40 in two-line mode gives the title y + 1, 18 high, and the content y + 23, 16
    // high.
    const Gdiplus::RectF rcLine = RectF(nTextLeft, y + 1, nTextWidth, bTwoLines ? h / 2 - 2 : h - 2);
    if (!more.strLink.IsEmpty()) {
        Gdiplus::Color clrLink = t.m_clrText;
        // A link takes the hover colour only while the mouse is over this very item.
        if (bHover && node.nHoverItem == nItem)
            clrLink = t.m_clrTextHover;
        else if (HasColour(item.clrText))
            clrLink = item.clrText;
        Gdiplus::SolidBrush brush(clrLink);
        graphics.DrawString(more.strLink.GetString(), more.strLink.GetLength(), tools.pTextFont.get(), rcLine,
            &tools.format, &brush);
    } else if (item.bUseTitleFont) {
        // The title font is drawn with the title brush, ignoring the colour chosen above.
        graphics.DrawString(item.strTitle.GetString(), item.strTitle.GetLength(), tools.pTitleFont.get(), rcLine,
            &tools.format, &tools.brushTitle);
    } else {
        Gdiplus::SolidBrush brush(clr);
        graphics.DrawString(item.strTitle.GetString(), item.strTitle.GetLength(), tools.pTextFont.get(), rcLine,
            &tools.format, &brush);
    }
    if (bTwoLines) {
        Gdiplus::SolidBrush brush(clr);
        const Gdiplus::RectF rcContent = RectF(nTextLeft, y + 1 + h / 2 + 2, nTextWidth, h / 2 - 4);
        graphics.DrawString(more.strContent.GetString(), more.strContent.GetLength(), tools.pTextFont.get(), rcContent,
            &tools.format, &brush);
    }

    // The item's controls span from its left edge to the right end of its text.
    PlaceItemControls(item, nItemLeft, nTextLeft + nTextWidth, y, h);
    // After the first item x jumps to its right edge; otherwise it advances by the item's width.
    x = nItem == 0 ? item.rcItem.right : x + item.rcItem.Width();
}

// An item's control is shown only where it lies wholly within the tree's height.
void CTreePainter::PlaceItemControls(TreeItem& item, int x, int nRight, int y, int h)
{
    CDuiTreeCtrl& t = m_tree;
    const CRect& rc = t.m_rc;
    for (CControlBase* pControl : item.More().vecControl) {
        // The rectangle starts in picture coordinates, 1 pixel inside the row at top and bottom.
        CRect rcItem(x, y + 1, nRight, y + h - 1);
        if (rcItem.right > m_nVirtualWidth)
            rcItem.right -= t.m_nScrollWidth;
        // To window coordinates: the control's origin, less the horizontal offset and the row
        // offset of the view.
        rcItem.OffsetRect(rc.left - t.m_nVirtualLeft, rc.top - m_nRowOffset);
        pControl->SetRect(rcItem);
        pControl->SetPositionWithParent(rcItem);
        const CRect rcControl = pControl->GetRect();
        // Only the vertical extent is tested; a control cut off at the left or right stays shown.
        const BOOL bInside = rcControl.top >= rc.top && rcControl.bottom <= rc.bottom;
        // Visibility is set only when it changes.
        if (pControl->GetVisible() != bInside)
            pControl->SetControlVisible(bInside);
        m_placed.push_back(pControl);
    }
}

// The controls of the items out of view are hidden: a walk over the items' controls, not
// over the rows, so that a paint costs what is in view however many rows the tree holds.
void CTreePainter::HideControlsOutOfView()
{
    for (CControlBase* pControl : m_tree.m_vecItemControls) {
        // Each visible control is looked up linearly in the ones placed during drawing.
        if (pControl->GetVisible() && std::find(m_placed.begin(), m_placed.end(), pControl) == m_placed.end())
            pControl->SetControlVisible(FALSE);
    }
}

void CTreePainter::CopyToTarget(CDC& dc)
{
    CDuiTreeCtrl& t = m_tree;
    if (!t.m_memDC.GetSafeHdc())
        return;
    const CRect& rc = t.m_rc;
    int h = rc.Height();
    // A horizontal scroll bar, present when the columns are wider than the control, takes its
    // height from the bottom.
    if (t.GetTotalColumnWidth() > rc.Width())
        h -= t.m_nScrollWidth;
    // Never copies past the end of the drawn rows.
    h = std::min(h, m_nDrawHeight - m_nRowOffset);
    if (h <= 0)
        return;
    // The source starts at the horizontal offset and at the row offset inside the first row.
    dc.BitBlt(rc.left, rc.top, m_nViewWidth, h, &t.m_memDC, t.m_nVirtualLeft, m_nRowOffset, SRCCOPY);
}
