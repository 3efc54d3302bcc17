/*
 * Paints the tab control's strip and its page slide, reading and writing the control's fields
 * directly. When the control's face is stale, DrawStrip rebuilds a memory picture of six bands:
 * three state bands (normal, hover, selected) holding every visible item, then clean copies of
 * those three. When there is a close-button image, each paint restores the state bands from the
 * clean copies and draws the buttons in their present states. The normal band then goes to the
 * screen, with the hovered and selected item rectangles copied over it from their bands. DrawSlide
 * draws both pages off screen and shifts them by the control's slide offset.
 */
#include "framework/controls/CDuiTabPainter.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/drawing/DuiDraw.h"
#include <algorithm>
#include <memory>

namespace {

// One frame of a picture whose frames lie side by side, in the picture's own pixels; the
// strip keeps the sizes it shows them at, which differ from these when the DPI scales.
Gdiplus::Size SourceFrame(Gdiplus::Image* pImage, int nCount)
{
    // A count below one is treated as one, so the division never divides by zero; e.g. a
    // 120-pixel-wide picture with 4 frames gives 30-pixel frames.
    return Gdiplus::Size(static_cast<INT>(pImage->GetWidth()) / std::max(nCount, 1),
        static_cast<INT>(pImage->GetHeight()));
}

// Pictures drawn at their own size stay pixel for pixel; scaled ones are filtered, so that
// lines keep an even weight at 150%.
void SetPictureQuality(Gdiplus::Graphics& graphics)
{
    // At 96 DPI pictures are drawn at their own size, so nearest neighbour keeps them exact; any
    // other DPI scales them and needs bicubic filtering.
    int nDpiX = 96, nDpiY = 96;
    DuiGetDpi(nDpiX, nDpiY);
    const bool bScaled = nDpiX != 96 || nDpiY != 96;
    graphics.SetInterpolationMode(
        bScaled ? Gdiplus::InterpolationModeHighQualityBicubic : Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

// A frame of the picture into the rectangle. Scaled, its edges repeat themselves instead of
// fading into the nothing around the picture.
void DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest, int nSrcX,
    const Gdiplus::Size& source)
{
    // An unscaled frame is copied without image attributes; only a stretched frame needs the
    // tiling wrap mode.
    if (rcDest.Width == source.Width && rcDest.Height == source.Height) {
        graphics.DrawImage(pImage, rcDest, nSrcX, 0, source.Width, source.Height, Gdiplus::UnitPixel);
        return;
    }
    Gdiplus::ImageAttributes attributes;
    // Flipped tiling makes the filter sample mirrored edge pixels instead of the transparent area
    // outside the frame, so stretched edges keep their colour.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    graphics.DrawImage(pImage, rcDest, nSrcX, 0, source.Width, source.Height, Gdiplus::UnitPixel, &attributes);
}

} // namespace

// painting: three state bands (normal, hover, selected) and their copies without close
// buttons, built only when the face is stale; hover and selection only copy rectangles.

int CDuiTabPainter::BandExtent() const
{
    // A band spans the strip's thickness plus the padding before it: the left padding for a
    // vertical strip, the top padding for a horizontal one.
    if (m_tab.m_nTabType == CDuiTabCtrl::TAB_TYPE_VERTICAL)
        return m_tab.m_nTabLeftPading + m_tab.m_nTabCtrlWidth;
    return m_tab.m_nTabTopPading + m_tab.m_nTabCtrlHeight;
}

void CDuiTabPainter::DrawStrip(CDC& dc)
{
    if (m_tab.m_nTabType != CDuiTabCtrl::TAB_TYPE_HORIZONTAL && m_tab.m_nTabType != CDuiTabCtrl::TAB_TYPE_VERTICAL)
        return;
    const int nBand = BandExtent();
    // With no band thickness or an empty control there is nothing to cache, and the six-band
    // picture would have no size.
    if (nBand <= 0 || m_tab.m_rc.Width() <= 0 || m_tab.m_rc.Height() <= 0)
        return;
    // Bands are rebuilt only when the face is marked stale; otherwise the cached picture is reused
    // and only the buttons and the composition are redone.
    if (!m_tab.m_bUpdate)
        DrawBands(dc);
    // Buttons are drawn before composing because ComposeStrip copies from the band picture they
    // are drawn into.
    DrawCloseButtons(dc);
    ComposeStrip(dc);
}

void CDuiTabPainter::DrawBands(CDC& dc)
{
    const bool bVertical = m_tab.m_nTabType == CDuiTabCtrl::TAB_TYPE_VERTICAL;
    const int nBand = BandExtent();
    // Six bands side by side or stacked; e.g. a horizontal strip with top padding 4 and height 30
    // has 34-pixel bands, so the picture is 204 pixels high and band s starts at y = 34 * s.
    const int nWidth = bVertical ? 6 * nBand : m_tab.m_rc.Width();
    const int nHeight = bVertical ? m_tab.m_rc.Height() : 6 * nBand;
    m_tab.PrepareMemDC(dc, nWidth, nHeight);
    for (int s = 0; s < 3; ++s) {
        // Each state band first takes the screen pixels under the strip, so transparent parts of
        // the pictures show the parent's background.
        if (bVertical)
            m_tab.m_memDC.BitBlt(
                s * nBand, 0, nBand, m_tab.m_rc.Height(), &dc, m_tab.m_rc.left, m_tab.m_rc.top, SRCCOPY);
        else
            m_tab.m_memDC.BitBlt(
                0, s * nBand, m_tab.m_rc.Width(), nBand, &dc, m_tab.m_rc.left, m_tab.m_rc.top, SRCCOPY);
    }
    {
        Gdiplus::Graphics graphics(m_tab.m_memDC.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        SetPictureQuality(graphics);
        std::unique_ptr<Gdiplus::Font> pFont
            = CreateControlFont(m_tab.m_strFont, m_tab.m_nFontWidth, m_tab.m_fontStyle);
        Gdiplus::StringFormat format;
        format.SetAlignment(StringAlignmentOfHAlign(m_tab.m_uAlignment));
        format.SetLineAlignment(StringAlignmentOfVAlign(m_tab.m_uVAlignment));
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        for (int s = 0; s < 3; ++s) {
            // Items start after the padding inside the band of state s; DrawItemInBand moves x or
            // y past each item and its separator.
            int x = m_tab.m_nTabLeftPading + (bVertical ? s * nBand : 0);
            int y = m_tab.m_nTabTopPading + (bVertical ? 0 : s * nBand);
            for (int i = 0; i < m_tab.GetItemCount(); ++i) {
                if (m_tab.m_vecItemInfo[i].bVisible)
                    DrawItemInBand(graphics, *pFont, format, i, s, x, y);
            }
        }
    }
    // Bands 0 to 2 are copied whole into 3 to 5; these clean copies, without close buttons, are
    // what DrawCloseButtons restores from.
    if (bVertical)
        m_tab.m_memDC.BitBlt(3 * nBand, 0, 3 * nBand, m_tab.m_rc.Height(), &m_tab.m_memDC, 0, 0, SRCCOPY);
    else
        m_tab.m_memDC.BitBlt(0, 3 * nBand, m_tab.m_rc.Width(), 3 * nBand, &m_tab.m_memDC, 0, 0, SRCCOPY);
}

void CDuiTabPainter::DrawItemInBand(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format,
    int i, int s, int& x, int& y)
{
    TabItemInfo& item = m_tab.m_vecItemInfo[i];
    const bool bVertical = m_tab.m_nTabType == CDuiTabCtrl::TAB_TYPE_VERTICAL;
    // With a maximum or minimum width set, every horizontal item uses the shared item width;
    // otherwise each uses its own laid-out width.
    const bool bFixedWidth = m_tab.m_nTabItemMaxWidth != 0 || m_tab.m_nTabItemMinWidth != 0;
    const int nBoxWidth = bVertical ? m_tab.m_nTabCtrlWidth : (bFixedWidth ? m_tab.m_nTabItemWidth : item.rc.Width());
    const int nBoxHeight = bVertical ? m_tab.m_nTabItemHeight : m_tab.m_nTabCtrlHeight;
    const CPoint ptOffset = CalcAlignOffset(nBoxWidth, nBoxHeight, item.nImageWidth, item.nImageHeight,
        m_tab.HAlignFromFlag(m_tab.m_uAlignment), m_tab.VAlignFromFlag(m_tab.m_uVAlignment));
    if (item.pImage) {
        // A single-frame picture looks the same in every band; otherwise frame s gives the normal,
        // hover and selected looks.
        const int nFrame = item.nImageCount == 1 ? 0 : s;
        const Gdiplus::Size source = SourceFrame(item.pImage, item.nImageCount);
        // In extrude mode the item picture is stretched across the whole box from its left edge
        // instead of being aligned within it.
        const int nDrawWidth = m_tab.m_nTabImgMode == CDuiTabCtrl::TABIMG_MODE_EXTRUDE ? nBoxWidth : item.nImageWidth;
        const int nDrawX = m_tab.m_nTabImgMode == CDuiTabCtrl::TABIMG_MODE_EXTRUDE ? x : x + ptOffset.x;
        DrawPicture(graphics, item.pImage, Gdiplus::Rect(nDrawX, y + ptOffset.y, nDrawWidth, item.nImageHeight),
            nFrame * source.Width, source);
    } else if (item.nImageIndex != -1 && m_tab.m_pImage) {
        int nShownWidth = m_tab.m_sizeImage.cx, nShownHeight = m_tab.m_sizeImage.cy;
        // The shared strip's frame is read at its source size but drawn at the DPI-scaled size, so
        // DrawPicture filters it when the DPI is not 96.
        DuiDpiScaleSize(nShownWidth, nShownHeight);
        if (m_tab.m_nTabImgMode == CDuiTabCtrl::TABIMG_MODE_NORMAL)
            DrawPicture(graphics, m_tab.m_pImage, Gdiplus::Rect(x + ptOffset.x, y + ptOffset.y, nShownWidth, nShownHeight),
                item.nImageIndex * m_tab.m_sizeImage.cx, Gdiplus::Size(m_tab.m_sizeImage.cx, m_tab.m_sizeImage.cy));
        else if (m_tab.m_nTabImgMode == CDuiTabCtrl::TABIMG_MODE_MID)
            DrawImageFrameEx(graphics, m_tab.m_pImage, CRect(x, y, x + nBoxWidth, y + nBoxHeight),
                s * m_tab.m_sizeImage.cx, 0, m_tab.m_sizeImage.cx, m_tab.m_sizeImage.cy, m_tab.m_nWLT, m_tab.m_nHLT,
                m_tab.m_nWRB, m_tab.m_nHRB);
    }
    // The hover picture has two frames: the hover band (s = 1) takes frame 0 and the selected band
    // (s = 2) takes frame 1; the normal band gets none.
    if (s > 0 && m_tab.m_pImageHover) {
        const Gdiplus::Size source = SourceFrame(m_tab.m_pImageHover, 2);
        // Horizontal strips centre it on the item, never left of it; e.g. an 80-pixel item and a
        // 60-pixel picture give an offset of 10.
        const int nHoverX
            = bVertical ? x : x + std::max(static_cast<int>(item.rc.Width() - m_tab.m_sizeHover.cx) / 2, 0);
        DrawPicture(graphics, m_tab.m_pImageHover, Gdiplus::Rect(nHoverX, y, m_tab.m_sizeHover.cx, m_tab.m_sizeHover.cy),
            (s - 1) * source.Width, source);
    }
    if (!item.strText.IsEmpty()) {
        Gdiplus::Color clr = m_tab.m_clrText;
        if (i == m_tab.m_nHoverItem && m_tab.m_clrTextHover.GetValue() != 0)
            clr = m_tab.m_clrTextHover;
        else if (i == m_tab.m_nDownItem && m_tab.m_clrTextDown.GetValue() != 0)
            clr = m_tab.m_clrTextDown;
        // The title leaves room for a close button, and starts one pixel below the item picture
        // when the box is taller than the picture.
        const int nTextWidth = item.rc.Width() - (m_tab.m_pImageTabBtn ? m_tab.m_sizeTabBtn.cx : 0);
        const int nTitleTop = item.nImageHeight > 0 ? item.nImageHeight + 1 : 0;
        const int nTextTop = nBoxHeight > item.nImageHeight ? nTitleTop : 0;
        const Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y + nTextTop),
            static_cast<Gdiplus::REAL>(std::max(nTextWidth, 0)), static_cast<Gdiplus::REAL>(nBoxHeight - nTextTop));
        Gdiplus::RectF rcMeasured;
        graphics.MeasureString(item.strText.GetString(), item.strText.GetLength(), &font,
            Gdiplus::PointF(0, 0), &format, &rcMeasured);
        // Measured without wrapping, a title wider than its room is marked for a tooltip; e.g. a
        // 95-pixel title in 80 pixels sets bNeedTip.
        item.bNeedTip = rcMeasured.Width > rcText.Width ? TRUE : FALSE;
        Gdiplus::SolidBrush brush(clr);
        graphics.DrawString(item.strText.GetString(), item.strText.GetLength(), &font, rcText, &format, &brush);
    }
    const bool bLast = i == m_tab.GetItemCount() - 1;
    // A separator follows every item but the last; the position then moves past both the item and
    // the separator.
    if (!bLast && m_tab.m_pImageSeperator) {
        const Gdiplus::Size source = SourceFrame(m_tab.m_pImageSeperator, 1);
        if (bVertical) {
            y += item.rc.Height();
            DrawPicture(graphics, m_tab.m_pImageSeperator,
                Gdiplus::Rect(x, y, item.rc.Width(), m_tab.m_sizeSeperator.cy), 0, source);
            y += m_tab.m_sizeSeperator.cy;
        } else {
            x += item.rc.Width();
            DrawPicture(graphics, m_tab.m_pImageSeperator,
                Gdiplus::Rect(x, y, m_tab.m_sizeSeperator.cx, item.rc.Height()), 0, source);
            x += m_tab.m_sizeSeperator.cx;
        }
    } else if (bVertical) {
        y += item.rc.Height();
    } else {
        x += item.rc.Width();
    }
}

// Close buttons change with the mouse alone: the bands are restored from their clean
// copies and the buttons drawn in their present state, without painting the items again.
void CDuiTabPainter::DrawCloseButtons(CDC& /*dc*/)
{
    // Without a button image, or before any band picture exists, the bands stay as DrawBands left
    // them.
    if (!m_tab.m_pImageTabBtn || !m_tab.m_memDC.GetSafeHdc())
        return;
    const bool bVertical = m_tab.m_nTabType == CDuiTabCtrl::TAB_TYPE_VERTICAL;
    const int nBand = BandExtent();
    // Restoring from the clean copies wipes the buttons of the previous paint, so a changed button
    // state never leaves an old frame behind.
    if (bVertical)
        m_tab.m_memDC.BitBlt(0, 0, 3 * nBand, m_tab.m_rc.Height(), &m_tab.m_memDC, 3 * nBand, 0, SRCCOPY);
    else
        m_tab.m_memDC.BitBlt(0, 0, m_tab.m_rc.Width(), 3 * nBand, &m_tab.m_memDC, 0, 3 * nBand, SRCCOPY);
    Gdiplus::Graphics graphics(m_tab.m_memDC.GetSafeHdc());
    // The button picture has four frames side by side; nButtonState picks one, and the same state
    // is drawn in all three bands.
    const Gdiplus::Size source = SourceFrame(m_tab.m_pImageTabBtn, 4);
    if (source.Width != m_tab.m_sizeTabBtn.cx || source.Height != m_tab.m_sizeTabBtn.cy)
        SetPictureQuality(graphics);
    for (int s = 0; s < 3; ++s) {
        const int dx = bVertical ? s * nBand : 0, dy = bVertical ? 0 : s * nBand;
        for (const TabItemInfo& item : m_tab.m_vecItemInfo) {
            if (!item.bVisible || item.rcButton.IsRectEmpty())
                continue;
            // Button rectangles are relative to the control, which matches the band picture's
            // origin plus the band offset.
            DrawPicture(graphics, m_tab.m_pImageTabBtn,
                Gdiplus::Rect(
                    item.rcButton.left + dx, item.rcButton.top + dy, m_tab.m_sizeTabBtn.cx, m_tab.m_sizeTabBtn.cy),
                item.nButtonState * source.Width, source);
        }
    }
}

void CDuiTabPainter::ComposeStrip(CDC& dc)
{
    const bool bVertical = m_tab.m_nTabType == CDuiTabCtrl::TAB_TYPE_VERTICAL;
    const int nBand = BandExtent();
    if (bVertical)
        dc.BitBlt(m_tab.m_rc.left, m_tab.m_rc.top, nBand, m_tab.m_rc.Height(), &m_tab.m_memDC, 0, 0, SRCCOPY);
    else
        dc.BitBlt(m_tab.m_rc.left, m_tab.m_rc.top, m_tab.m_rc.Width(), nBand, &m_tab.m_memDC, 0, 0, SRCCOPY);
    // Hover is copied first and selection second, so an item that is both shows its selected look.
    for (int s = 1; s <= 2; ++s) {
        const TabItemInfo* pItem = m_tab.GetItem(s == 1 ? m_tab.m_nHoverItem : m_tab.m_nDownItem);
        if (!pItem || !pItem->bVisible || pItem->rc.IsRectEmpty())
            continue;
        // The source is the item's place within the band of state s; e.g. with 34-pixel bands, an
        // item 100 pixels in and 4 down is hovered from (100, 38).
        const int sx = pItem->rc.left - m_tab.m_rc.left + (bVertical ? s * nBand : 0);
        const int sy = pItem->rc.top - m_tab.m_rc.top + (bVertical ? 0 : s * nBand);
        dc.BitBlt(
            pItem->rc.left, pItem->rc.top, pItem->rc.Width(), pItem->rc.Height(), &m_tab.m_memDC, sx, sy, SRCCOPY);
    }
}

void CDuiTabPainter::DrawSlide(CDC& dc, CRect rcUpdate)
{
    // Both indices must be valid items with pages; they are used without checks.
    CControlBase* pOld = m_tab.m_vecItemInfo[m_tab.m_nOldItem].pControl;
    CControlBase* pNew = m_tab.m_vecItemInfo[m_tab.m_nDownItem].pControl;
    const int nRight = m_tab.m_rc.right, nBottom = m_tab.m_rc.bottom;
    CDC dcOld, dcNew;
    CBitmap bmpOld, bmpNew;
    // The off-screen pictures reach the control's right and bottom edges so they can share the
    // screen's coordinates; if any creation fails nothing is drawn.
    if (!dcOld.CreateCompatibleDC(&dc) || !dcNew.CreateCompatibleDC(&dc) || !bmpOld.CreateCompatibleBitmap(&dc, nRight,
            nBottom) || !bmpNew.CreateCompatibleBitmap(&dc, nRight, nBottom))
        return;
    const HGDIOBJ hOldA = ::SelectObject(dcOld.GetSafeHdc(), bmpOld.GetSafeHandle());
    const HGDIOBJ hOldB = ::SelectObject(dcNew.GetSafeHdc(), bmpNew.GetSafeHandle());
    // Both pictures start from the present screen pixels, so each page is drawn over the same
    // background.
    dcOld.BitBlt(m_tab.m_rc.left, m_tab.m_rc.top, m_tab.m_rc.Width(), m_tab.m_rc.Height(), &dc, m_tab.m_rc.left,
        m_tab.m_rc.top, SRCCOPY);
    dcNew.BitBlt(m_tab.m_rc.left, m_tab.m_rc.top, m_tab.m_rc.Width(), m_tab.m_rc.Height(), &dc, m_tab.m_rc.left,
        m_tab.m_rc.top, SRCCOPY);
    // Visibility is switched around each Draw so that only the page being captured paints; the new
    // page is left visible and the old one hidden.
    pOld->SetControlVisible(TRUE);
    pNew->SetControlVisible(FALSE);
    pOld->Draw(dcOld, rcUpdate);
    pOld->SetControlVisible(FALSE);
    pNew->SetControlVisible(TRUE);
    pNew->Draw(dcNew, rcUpdate);

    const CRect rcPage = pNew->GetRect();
    if (m_tab.m_nTabType == CDuiTabCtrl::TAB_TYPE_VERTICAL) {
        const int d = m_tab.m_nAnimateY, H = m_tab.m_rc.Height(), y0 = m_tab.m_rc.top;
        const int x = rcPage.left, w = m_tab.m_rc.right - rcPage.left;
        // A positive offset moves the old page up by d and brings the new page's top d rows in at
        // the bottom; e.g. H = 200, d = 50 shows old rows 50 to 200 at the top and new rows 0 to
        // 50 below them.
        if (d >= 1) {
            dc.BitBlt(x, y0, w, H - d, &dcOld, x, y0 + d, SRCCOPY);
            dc.BitBlt(x, y0 + H - d, w, d, &dcNew, x, y0, SRCCOPY);
        } else {
            dc.BitBlt(x, y0 - d, w, H + d, &dcOld, x, y0, SRCCOPY);
            dc.BitBlt(x, y0, w, -d, &dcNew, x, y0 + H + d, SRCCOPY);
        }
    } else {
        // The slide covers the control's full width from the page's top, so a horizontal strip
        // above the page stays still.
        const int d = m_tab.m_nAnimateX, W = m_tab.m_rc.Width(), x0 = m_tab.m_rc.left;
        const int y = rcPage.top, h = m_tab.m_rc.bottom - rcPage.top;
        if (d >= 1) {
            dc.BitBlt(x0, y, W - d, h, &dcOld, x0 + d, y, SRCCOPY);
            dc.BitBlt(x0 + W - d, y, d, h, &dcNew, x0, y, SRCCOPY);
        } else {
            dc.BitBlt(x0 - d, y, W + d, h, &dcOld, x0, y, SRCCOPY);
            dc.BitBlt(x0, y, -d, h, &dcNew, x0 + W + d, y, SRCCOPY);
        }
    }
    ::SelectObject(dcOld.GetSafeHdc(), hOldA);
    ::SelectObject(dcNew.GetSafeHdc(), hOldB);
}

