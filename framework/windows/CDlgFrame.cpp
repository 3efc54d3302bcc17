/*
 * Works the non-client side of a frameless dialog window. It hit-tests the resize border, sizes
 * the client area and paints only the first non-client paint. It cuts the window region's corners
 * and makes the window layered. It also holds maximizing and resizing to the monitor's work area
 * and a minimum size. Its state is the border widths, a count of non-client paints and a copy of
 * the last region.
 */
#include "framework/windows/CDlgFrame.h"
#include "platform/CWnd.h"
#include "platform/CWindowDC.h"
#include <algorithm>

// Corners are tested before edges, so a point inside both borders gets a corner code. Example:
// with borders 4 and a 200x100 window, (2,2) gives HTTOPLEFT, (2,50) gives HTLEFT, (198,98) gives
// HTBOTTOMRIGHT and (100,50) gives HTCLIENT.
LRESULT CDlgFrame::HitTest(CPoint ptClient, CSize sizeWindow) const
{
    const int w = sizeWindow.cx, h = sizeWindow.cy;
    const int bx = m_nBorderX, by = m_nBorderY;
    const int x = ptClient.x, y = ptClient.y;
    if (x < bx && y < by)
        return HTTOPLEFT;
    if (x <= bx && y >= h - by)
        return HTBOTTOMLEFT;
    if (x > w - bx && y < by)
        return HTTOPRIGHT;
    if (x >= w - bx && y >= h - by)
        return HTBOTTOMRIGHT;
    if (x < bx)
        return HTLEFT;
    if (x >= w - bx)
        return HTRIGHT;
    if (y < by)
        return HTTOP;
    if (y > h - by)
        return HTBOTTOM;
    return HTCLIENT;
}

// While the window is being positioned, the client area becomes the whole new window rectangle,
// less one pixel on each side when resizing is on. Otherwise the proposed rectangle stands.
void CDlgFrame::CalcClientRect(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp, const RECT& rcProposed, BOOL bResize)
{
    if (bCalcValidRects && lpncsp->lppos) {
        const WINDOWPOS& pos = *lpncsp->lppos;
        CRect rc(pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);
        if (bResize)
            rc.DeflateRect(1, 1);
        lpncsp->rgrc[0] = rc;
    } else {
        lpncsp->rgrc[0] = rcProposed;
    }
}

void CDlgFrame::PaintFirstNonClient(CWnd& wnd)
{
    // The counter keeps rising, so only the very first non-client paint draws anything.
    if (m_nNcPaints++ != 0)
        return;
    CRect rcWindow, rcClient;
    wnd.GetWindowRect(&rcWindow);
    wnd.GetClientRect(&rcClient);
    wnd.ClientToScreen(&rcClient);
    // With both rectangles now relative to the window, equal rectangles mean there is no
    // non-client area to fill.
    rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
    rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
    if (rcWindow == rcClient)
        return;
    CWindowDC dc(&wnd);
    dc.FillSolidRect(&rcWindow, RGB(0, 0, 0));
}

// Row i of pCornerWidths removes c pixels at both ends of row i from the top and from the bottom.
// Example: {3,1} on a 100x50 window removes x 0–2 and 97–99 in rows 0 and 49, and x 0 and 99 in
// rows 1 and 48.
void CDlgFrame::SetupRegion(CWnd& wnd, const int* pCornerWidths, int nRows)
{
    CRect rcWindow;
    wnd.GetWindowRect(&rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, w, h);
    for (int i = 0; pCornerWidths && i < nRows; ++i) {
        const int c = pCornerWidths[i];
        if (c <= 0)
            continue;
        CRgn rgnCut;
        for (const RECT& rc : { RECT { 0, i, c, i + 1 }, RECT { w - c, i, w, i + 1 }, RECT { 0, h - 1 - i, c, h - i },
                 RECT { w - c, h - 1 - i, w, h - i } }) {
            rgnCut.DeleteObject();
            rgnCut.CreateRectRgnIndirect(&rc);
            rgn.CombineRgn(&rgn, &rgnCut, RGN_DIFF);
        }
    }
    // The window owns the region it is given; the frame keeps its own copy.
    m_rgn.DeleteObject();
    m_rgn.CreateRectRgn(0, 0, 0, 0);
    m_rgn.CopyRgn(&rgn);
    wnd.SetWindowRgn(static_cast<HRGN>(rgn.Detach()), TRUE);
}

void CDlgFrame::ApplyTranslucent(CWnd& wnd, int nAlpha, COLORREF clrTransparent)
{
    // An alpha below 255 wins over the colour key. With alpha 255 and key 0xFFFFFF, the window's
    // style is left untouched.
    if (nAlpha != 255) {
        wnd.ModifyStyleEx(0, WS_EX_LAYERED);
        wnd.SetLayeredWindowAttributes(0, static_cast<BYTE>(nAlpha), LWA_ALPHA);
    } else if (clrTransparent != 0xFFFFFF) {
        wnd.ModifyStyleEx(0, WS_EX_LAYERED);
        wnd.SetLayeredWindowAttributes(clrTransparent, 255, LWA_COLORKEY);
    }
}

// The monitor nearest the window is used. If its information cannot be read, the SPI_GETWORKAREA
// work area serves as both the work area and the monitor rectangle.
CRect CDlgFrame::WorkAreaOf(HWND hWnd, CRect* pMonitor)
{
    MONITORINFO info {};
    info.cbSize = sizeof(info);
    HMONITOR hMonitor = ::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
    if (!hMonitor || !::GetMonitorInfoW(hMonitor, &info)) {
        CRect rcWork;
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
        if (pMonitor)
            *pMonitor = rcWork;
        return rcWork;
    }
    if (pMonitor)
        *pMonitor = info.rcMonitor;
    return info.rcWork;
}

void CDlgFrame::LimitMinMaxInfo(HWND hWnd, MINMAXINFO* lpMMI, CSize sizeMinimum)
{
    lpMMI->ptMinTrackSize.x = sizeMinimum.cx;
    lpMMI->ptMinTrackSize.y = sizeMinimum.cy;
    CRect rcMonitor;
    const CRect rcWork = WorkAreaOf(hWnd, &rcMonitor);
    // ptMaxPosition is relative to the monitor. Example: a work area starting 40 pixels below the
    // monitor's top gives y 40.
    lpMMI->ptMaxPosition.x = rcWork.left - rcMonitor.left;
    lpMMI->ptMaxPosition.y = rcWork.top - rcMonitor.top;
    lpMMI->ptMaxSize.x = rcWork.Width();
    lpMMI->ptMaxSize.y = rcWork.Height();
}

void CDlgFrame::LimitWindowPos(HWND hWnd, WINDOWPOS* lpwndpos, CSize sizeMinimum)
{
    // A zoomed window is forced to fill its work area whatever position is asked for. The minimum
    // size is then applied, but only when the size changes.
    if (::IsZoomed(hWnd)) {
        const CRect rcWork = WorkAreaOf(hWnd);
        lpwndpos->x = rcWork.left;
        lpwndpos->y = rcWork.top;
        lpwndpos->cx = rcWork.Width();
        lpwndpos->cy = rcWork.Height();
    }
    if ((lpwndpos->flags & SWP_NOSIZE) == 0) {
        lpwndpos->cx = std::max(lpwndpos->cx, static_cast<int>(sizeMinimum.cx));
        lpwndpos->cy = std::max(lpwndpos->cy, static_cast<int>(sizeMinimum.cy));
    }
}
