/*
 * Moves a newly opened dialog window to a screen position chosen by an integer gravity. It works
 * from the window's own rectangle, the work area returned by CDlgFrame::WorkAreaOf, the owner
 * window's rectangle and the rectangle of the object that opened it. It then moves the window
 * without resizing it. ScrolledRect corrects the opener's rectangle for a scrolled panel, and here
 * only gravity 4 uses it.
 */
#include "framework/windows/CDlgPlacement.h"
#include "framework/objects/CDuiObject.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/windows/CDlgFrame.h"
#include "platform/CWnd.h"
#include <algorithm>

// A control in a scrolled panel shows where its rectangle lies moved by the panel's virtual
// offsets: the window opens by what the user sees.
CRect CDlgPlacement::ScrolledRect(CDuiObject* pParent, CRect rc)
{
    const CControlBase* pControl = dynamic_cast<CControlBase*>(pParent);
    // The panel is the parent of the opening control. An opener that is not a control, or a parent
    // that is not a panel, leaves rc unchanged.
    CDuiPanel* pPanel = pControl ? dynamic_cast<CDuiPanel*>(const_cast<CControlBase*>(pControl)->GetParent()) : nullptr;
    if (!pPanel)
        return rc;
    const int nTop = pPanel->GetVirtualTop();
    const int nLeft = pPanel->GetVirtualLeft();
    // Only positive offsets move the rectangle. With a virtual top of 40, a top of 100 becomes 60;
    // zero or negative offsets leave that axis alone.
    rc.OffsetRect(nLeft > 0 ? -nLeft : 0, nTop > 0 ? -nTop : 0);
    return rc;
}

void CDlgPlacement::PlaceByGravity(CWnd& wnd, int nGravity, CDuiObject* pParent)
{
    // Gravity 0 centres the window itself and needs neither the work area nor the owner.
    if (nGravity == 0) {
        wnd.CenterWindow();
        return;
    }
    CRect rcWindow;
    wnd.GetWindowRect(&rcWindow);
    const int w = rcWindow.Width(), h = rcWindow.Height();
    const CRect rcWork = CDlgFrame::WorkAreaOf(wnd.GetSafeHwnd());
    HWND hOwner = ::GetWindow(wnd.GetSafeHwnd(), GW_OWNER);
    // Without an owner window, the owner rectangle is the work area.
    CRect rcOwner = rcWork;
    if (hOwner)
        ::GetWindowRect(hOwner, &rcOwner);
    int x = rcWindow.left, y = rcWindow.top;
    if (nGravity == 1 || nGravity == 2) {
        x = rcOwner.left + (rcOwner.Width() - w) / 2;
        // Example: an owner at left 100 and 800 wide, with a window 300 wide, gives x = 100 + 250
        // = 350. The right edge is clamped first and the left edge last, so the left bound wins
        // for a window wider than the work area.
        x = std::min(x, static_cast<int>(rcWork.right) - w);
        x = std::max(x, static_cast<int>(rcWork.left));
        // Only the top of the work area limits y, so the window may still reach below it.
        y = (nGravity == 1 ? rcOwner.bottom : rcOwner.top) - h;
        y = std::max(y, static_cast<int>(rcWork.top));
    } else if (nGravity >= 3 && nGravity <= 6) {
        // Gravities 3 to 6 need the opener's rectangle; without an opener the window stays where
        // it is.
        if (!pParent)
            return;
        CRect P = pParent->GetRect();
        // When the owner sits at the screen origin, vertical positions use the opener's rectangle
        // as it is. Otherwise the owner's top is added to them.
        const bool bOrigin = rcOwner.left == 0 && rcOwner.top == 0;
        if (nGravity == 6) {
            x = rcWindow.left + P.left;
            y = P.bottom;
        } else if (nGravity == 5) {
            x = rcWindow.left + P.right - w;
            y = bOrigin ? P.top - h : rcOwner.top + P.top - h;
        } else if (nGravity == 4) {
            P = ScrolledRect(pParent, P);
            x = rcWindow.left + P.left;
            y = bOrigin ? P.top - h : rcOwner.top + P.top - h;
        } else {
            x = rcWindow.left + P.left;
            // Gravity 3 at the origin centres on the opener. Example: top 100, bottom 140 and h 60
            // give y = 120 - 30 = 90. Elsewhere it centres on the owner top plus the opener's
            // bottom.
            y = bOrigin ? (P.top + P.bottom) / 2 - h / 2 : rcOwner.top + P.bottom - h / 2;
            // A window whose centre would fall below the work area is lifted so that its bottom
            // meets the owner's bottom.
            if (y + h / 2 > rcWork.bottom)
                y = rcOwner.bottom - h;
        }
    } else {
        return;
    }
    // SWP_NOSIZE makes the zero size ignored, so only the position changes; z-order and activation
    // stay as they were.
    wnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
