#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CInputRouter.h"
#include "framework/windows/IInputRouterHost.h"
#include "platform/Win32.h"
#include "platform/CPoint.h"

class CControlBase;
class CControlHost;
class CDlgBase;
class CDlgControlDrag;

// A dialog window's mouse input: its input router, with the dialog's rules (the "base"
// chrome before the "body" content, responsive controls only, the system bar's empty part
// left to the window), and what only a dialog does around it: the capture while a button is
// held on a control, the window dragged by its background, the caption's double click, a
// control drag followed and ended, and the handler codes of a deactivation.
//
// Every handler returns FALSE once the dialog is gone (a control may delete it); the button
// handlers also return FALSE when the window's default handling must not follow.
class DUIKIT_API CDlgInput : private IInputRouterHost
{
public:
    // construction
    CDlgInput(CDlgBase& dialog, CControlHost& base, CControlHost& body, CDlgControlDrag& drag);
    CDlgInput(const CDlgInput&) = delete;
    CDlgInput& operator=(const CDlgInput&) = delete;

    // attributes
    CInputRouter& GetRouter() { return m_router; }
    const CInputRouter& GetRouter() const { return m_router; }
    BOOL IsActive() const { return m_bNCActivate; }

    // operations: the dialog window's mouse messages
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    // bWindowDrag: a press where no control takes it drags the window ("wnd-drag").
    BOOL OnLButtonDown(UINT nFlags, CPoint point, BOOL bWindowDrag);
    BOOL OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnRButtonUp(UINT nFlags, CPoint point);
    BOOL OnRButtonDblClk(UINT nFlags, CPoint point);
    // The input side of WM_NCACTIVATE: a deactivation ends every held button and hover.
    BOOL OnActivate(BOOL bActive);
    // WM_CAPTURECHANGED: another window took the capture that a press on a control holds (a
    // box opened during the press), or it was let go of elsewhere; the release will not come
    // here, so the press ends now, and with it a control drag. hNew is the window that has
    // the capture now.
    void OnCaptureChanged(HWND hNew);
    // WM_CANCELMODE: the system cancels the window's modes (a box opens); the press and a
    // control drag end, and the capture is let go of.
    void OnCancelMode();

    // operations: a control dragged across the dialog
    // The drop at the current point; when no control takes it, the dragged item's dialog
    // template opens modeless. Then the drag is finished.
    void EndControlDrag();
    // The end every drag shares: the dragged control back in its place, the record cleared,
    // every body control's native windows shown and the control redrawn.
    void FinishControlDrag();
    // A drag that ends with no release to drop it: nothing is dropped and no window opens.
    // The dragged control is put back in its place, unless it is leaving the dialog
    // (bControlLeaves: it is about to be deleted), which the drag then never touches again.
    void AbandonControlDrag(BOOL bControlLeaves);

private:
    // IInputRouterHost: base controls before body controls; the body follows the mouse even
    // untracked; a press needs a responsive control that takes the point.
    Layers GetInputLayers() override;
    BOOL MovesUntracked(size_t nLayer) override;
    BOOL IsHoverCandidate(CControlBase* pControl, CPoint point) override;
    BOOL TakesPress(CControlBase* pControl, UINT nFlags, CPoint point) override;
    BOOL TakesRelease(CControlBase* pControl, BOOL bDoubleClick) override;
    void FocusPressed(CControlBase* pControl) override;
    HWND GetInputWindow() override;
    void RouteMouseMove(UINT nFlags, CPoint point) override;

    // The left press ends without a release: no button is held, the capture is not ours, and
    // a control drag, which lives on the press, ends without a drop.
    void EndPress();
    // The control takes input: the control's own gate (CChildInputRouter::IsGated).
    static BOOL IsResponsive(CControlBase* pControl);
    // The handler codes 22 and 25 of a deactivation with the cursor outside.
    void NotifyOutside();
    // The window's own caption action at a client point (WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK).
    void PostCaptionMessage(UINT nMessage, CPoint point);

    CDlgBase& m_dialog;
    CControlHost& m_base;
    CControlHost& m_body;
    CDlgControlDrag& m_drag;
    CInputRouter m_router { *this };
    BOOL m_bIsLButtonDown { FALSE };
    BOOL m_bIsLButtonDblClk { FALSE };
    BOOL m_bIsRButtonDown { FALSE };
    BOOL m_bIsRButtonDblClk { FALSE };
    BOOL m_bIsSetCapture { FALSE };
    BOOL m_bNCActivate { FALSE };
};
