/*
 * Works out and paints a scroll bar from the range, page and position that SetState stores:
 * ThumbLength and ThumbOffset turn those figures into pixels with MulDiv, and GetThumbRect,
 * HitTest, DragTo and Draw all build on the same two figures. SetRect and SetState must therefore
 * both be current before any of these is asked.
 */
#include "framework/rich/CRichScrollBar.h"
#include <algorithm>

namespace {

// The shortest thumb in pixels, so a long text still leaves something to grab; ThumbLength never
// exceeds the track, though.
const int kMinThumb = 12;
const Gdiplus::ARGB kTrackColour = 0xFFE3E7EB;
const Gdiplus::ARGB kThumbColour = 0xFF9AA3AD;

} // namespace

void CRichScrollBar::SetState(LONG lMin, LONG lMax, LONG lPage, LONG lPos, BOOL bEnabled)
{
    m_lMin = lMin;
    // The figures are clamped so that max is never below min, the page never negative and the
    // position inside [min, max].
    m_lMax = std::max(lMin, lMax);
    m_lPage = std::max(0L, lPage);
    m_lPos = std::min(std::max(lPos, m_lMin), m_lMax);
    // A bar whose range does not exceed its page has nothing to scroll: min 0, max 100, page 100
    // gives a disabled bar and no thumb.
    m_bEnabled = bEnabled && (m_lMax - m_lMin) > m_lPage;
}

int CRichScrollBar::ThumbLength() const
{
    const int nTrack = TrackLength();
    const LONG lRange = m_lMax - m_lMin;
    if (!m_bEnabled || lRange <= 0 || nTrack <= 0)
        return 0;
    // The thumb is to the track as the page is to the range: track 200, page 50, range 400 gives
    // 25 pixels; page 10, range 1000 gives 2, raised to 12.
    return std::min(nTrack, std::max(kMinThumb, ::MulDiv(nTrack, m_lPage, lRange)));
}

int CRichScrollBar::ThumbOffset() const
{
    const LONG lTravel = m_lMax - m_lMin - m_lPage;
    if (lTravel <= 0)
        return 0;
    // The free pixels are shared out in proportion to the position: track 200, thumb 50, travel
    // 300, position 150 gives 150 * 150 / 300 = 75.
    return ::MulDiv(TrackLength() - ThumbLength(), m_lPos - m_lMin, lTravel);
}

CRect CRichScrollBar::GetThumbRect() const
{
    const int nLength = ThumbLength();
    if (nLength <= 0)
        return CRect();
    const int nOffset = ThumbOffset();
    if (m_bVertical)
        return CRect(m_rc.left, m_rc.top + nOffset, m_rc.right, m_rc.top + nOffset + nLength);
    return CRect(m_rc.left + nOffset, m_rc.top, m_rc.left + nOffset + nLength, m_rc.bottom);
}

CRichScrollBar::Part CRichScrollBar::HitTest(CPoint point) const
{
    if (!m_bEnabled || !m_rc.PtInRect(point))
        return kNone;
    const CRect rcThumb = GetThumbRect();
    if (rcThumb.PtInRect(point))
        return kThumb;
    const int nAlong = Along(point);
    // Outside the thumb, the side of the thumb's start decides the direction.
    return nAlong < ThumbOffset() ? kPageBack : kPageForward;
}

void CRichScrollBar::BeginDrag(CPoint point)
{
    m_bDragging = TRUE;
    // The grab keeps the thumb from jumping to the pointer: DragTo subtracts it again.
    m_nGrab = Along(point) - ThumbOffset();
}

LONG CRichScrollBar::DragTo(CPoint point) const
{
    const int nFree = TrackLength() - ThumbLength();
    const LONG lTravel = m_lMax - m_lMin - m_lPage;
    if (nFree <= 0 || lTravel <= 0)
        return m_lPos;
    const int nOffset = std::min(std::max(Along(point) - m_nGrab, 0), nFree);
    // ThumbOffset run backwards: the clamped pixel offset is scaled back onto the travel from min.
    return m_lMin + ::MulDiv(nOffset, lTravel, nFree);
}

void CRichScrollBar::Draw(Gdiplus::Graphics& graphics) const
{
    if (m_rc.IsRectEmpty())
        return;
    Gdiplus::SolidBrush track { Gdiplus::Color(kTrackColour) };
    graphics.FillRectangle(&track, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height());
    const CRect rcThumb = GetThumbRect();
    if (rcThumb.IsRectEmpty())
        return;
    Gdiplus::SolidBrush thumb { Gdiplus::Color(kThumbColour) };
    // The thumb is drawn one pixel inside its rectangle on every side, so a strip of track shows
    // around it.
    graphics.FillRectangle(&thumb, rcThumb.left + 1, rcThumb.top + 1, rcThumb.Width() - 2, rcThumb.Height() - 2);
}
