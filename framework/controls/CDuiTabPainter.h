#pragma once
#include "platform/CDC.h"
#include "platform/CRect.h"
#include <gdiplus.h>

class CDuiTabCtrl;

// Paints a tab strip: three state bands (normal, hover, selected) and their copies without
// close buttons, built only when the control's face is stale, then composed by copying the
// hovered and selected items over the normal band; and the slide of the old page out and
// the new one in while the control's animation runs.
class CDuiTabPainter
{
public:
    explicit CDuiTabPainter(CDuiTabCtrl& tab) : m_tab(tab) {}

    void DrawStrip(CDC& dc);
    void DrawSlide(CDC& dc, CRect rcUpdate);

private:
    int BandExtent() const;
    void DrawBands(CDC& dc);
    void DrawItemInBand(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format, int i,
        int nBand, int& x, int& y);
    void DrawCloseButtons(CDC& dc);
    void ComposeStrip(CDC& dc);

    CDuiTabCtrl& m_tab;
};
