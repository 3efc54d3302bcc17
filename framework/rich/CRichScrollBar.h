#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CPoint.h"
#include <gdiplus.h>

// One scroll bar that a window-less text field draws itself: a track with a thumb whose
// size and place follow the text's range, page and position. It knows the geometry and the
// drag; the field turns the parts it reports into scrolling.
class DUIKIT_API CRichScrollBar
{
public:
    // The parts of the bar under a point.
    enum Part { kNone, kPageBack, kThumb, kPageForward };

    // construction
    explicit CRichScrollBar(BOOL bVertical) : m_bVertical(bVertical) {}

    // attributes
    BOOL IsVertical() const { return m_bVertical; }
    CRect GetRect() const { return m_rc; }
    void SetRect(const CRect& rc) { m_rc = rc; }
    // The text services' figures: the range, the visible page and the first visible pixel.
    void SetState(LONG lMin, LONG lMax, LONG lPage, LONG lPos, BOOL bEnabled);
    LONG GetPos() const { return m_lPos; }
    BOOL IsDragging() const { return m_bDragging; }
    CRect GetThumbRect() const;

    // operations
    Part HitTest(CPoint point) const;
    // A press on the thumb starts a drag; DragTo then gives the position the thumb shows.
    void BeginDrag(CPoint point);
    LONG DragTo(CPoint point) const;
    void EndDrag() { m_bDragging = FALSE; }
    void Draw(Gdiplus::Graphics& graphics) const;

private:
    int TrackLength() const { return m_bVertical ? m_rc.Height() : m_rc.Width(); }
    int Along(CPoint point) const { return m_bVertical ? point.y - m_rc.top : point.x - m_rc.left; }
    int ThumbLength() const;
    int ThumbOffset() const;

    // state
    BOOL m_bVertical { TRUE };
    CRect m_rc;
    LONG m_lMin { 0 };
    LONG m_lMax { 0 };
    LONG m_lPage { 0 };
    LONG m_lPos { 0 };
    BOOL m_bEnabled { FALSE };
    BOOL m_bDragging { FALSE };
    int m_nGrab { 0 };                      // where on the thumb the drag took hold
};
