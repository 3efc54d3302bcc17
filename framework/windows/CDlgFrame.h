#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CRgn.h"
#include "platform/CRect.h"
#include "platform/Win32.h"

class CWnd;

// The frameless dialog window's non-client rules: its resize zones, its client area, the
// first non-client paint, its region, its layered translucency and the limits of its size
// and place (never below the dialog size, maximized onto the work area).
class DUIKIT_API CDlgFrame
{
public:
    // attributes
    int GetBorderX() const { return m_nBorderX; }
    int GetBorderY() const { return m_nBorderY; }
    // The resize borders go while the window is maximized.
    void SetMaximized(BOOL bMaximized) { m_nBorderX = m_nBorderY = bMaximized ? 0 : kBorder; }

    // operations
    // The hit-test answer of a resizable window at a client point, for its window size.
    LRESULT HitTest(CPoint ptClient, CSize sizeWindow) const;
    // The client area is the whole window (inset by one pixel when resizable).
    static void CalcClientRect(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp, const RECT& rcProposed, BOOL bResize);
    // Only the first non-client paint does something: it blacks the frame, if there is one.
    void PaintFirstNonClient(CWnd& wnd);
    // The window rectangle without cornerWidths[i] pixels at both ends of rows i from the top
    // and from the bottom; the window is given the region and a copy is kept.
    void SetupRegion(CWnd& wnd, const int* pCornerWidths, int nRows);
    // The constant alpha (not 255) or else the colour key (not 0xFFFFFF) of a layered window.
    static void ApplyTranslucent(CWnd& wnd, int nAlpha, COLORREF clrTransparent);
    // The work area (and monitor rectangle) of the monitor nearest to the window.
    static CRect WorkAreaOf(HWND hWnd, CRect* pMonitor = nullptr);
    static void LimitMinMaxInfo(HWND hWnd, MINMAXINFO* lpMMI, CSize sizeMinimum);
    static void LimitWindowPos(HWND hWnd, WINDOWPOS* lpwndpos, CSize sizeMinimum);

private:
    static const int kBorder = 3;

    int m_nBorderX { kBorder };
    int m_nBorderY { kBorder };
    int m_nNcPaints { 0 };
    CRgn m_rgn;
};
