/*
 * Handles the dialog window's mouse messages by feeding each one to the CInputRouter, which calls
 * back through the IInputRouterHost methods at the end for its layers, hover candidates and press
 * rules. Around the router it keeps the held-button, double-click and capture flags, posts caption
 * messages so Windows drags or maximizes the window, and ends control drags through
 * CDlgControlDrag and the dialog. Each handler takes the dialog's alive token first and checks it
 * after every call that can reach a control or handler, because those may delete the dialog; it
 * then returns at once without touching members.
 */
#include "framework/windows/CDlgInput.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CChildInputRouter.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlHost.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgControlDrag.h"
#include <algorithm>

namespace {

// Codes the dialog itself sends to the handlers.
const UINT kHandlerLButtonDown = 22;
const UINT kHandlerOutsideWindow = 25;

} // namespace

// construction

CDlgInput::CDlgInput(CDlgBase& dialog, CControlHost& base, CControlHost& body, CDlgControlDrag& drag)
    : m_dialog(dialog), m_base(base), m_body(body), m_drag(drag)
{
}

// operations: the dialog window's mouse messages

void CDlgInput::OnMouseMove(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    m_router.TrackMouse();
    // Hover follows first, told whether the left button is held.
    m_router.MoveHover(nFlags, point, m_bIsLButtonDown);
    if (!*alive)
        return;
    m_drag.Track(nFlags, point, m_body.GetControls());
    // While the left button is held, the layers get no move: the pressed control keeps the mouse.
    if (!*alive || m_bIsLButtonDown)
        return;
    m_router.MoveLayers(nFlags, point);
}

void CDlgInput::OnMouseLeave()
{
    m_router.OnMouseLeave(m_bIsLButtonDown);
}

BOOL CDlgInput::OnLButtonDown(UINT nFlags, CPoint point, BOOL bWindowDrag)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    m_bIsLButtonDblClk = FALSE;
    BOOL bDragWindow = TRUE;
    const BOOL bWasCaptured = m_bIsSetCapture;
    // Only a fresh press, with neither button held, looks for a new hover; a second button while
    // one is held goes to the control already hovered.
    if (!m_bIsLButtonDown && !m_bIsRButtonDown) {
        m_router.FindHoverForPress(nFlags, point);
        if (!*alive)
            return FALSE;
    }
    // The flag is up before the control hears of the press: a move it causes is its own.
    const BOOL bHoverTakes = TakesPress(m_router.GetHover(), nFlags, point);
    if (bHoverTakes)
        m_bIsLButtonDown = TRUE;
    BOOL bTaken = FALSE;
    const BOOL bPressed = m_router.PressHover(nFlags, point, &CControlBase::OnLButtonDown, &bTaken);
    if (!*alive)
        return FALSE;
    if (bPressed) {
        CControlBase* pHover = m_router.GetHover();
        // Capture is taken once per press, when no control is hovered or the hovered one responds
        // at the point; FALSE keeps the default window drag from following.
        if (!bWasCaptured && (!pHover || pHover->OnCheckMouseResponse(nFlags, point))) {
            m_dialog.SetCapture();
            m_bIsSetCapture = TRUE;
            return FALSE;
        }
        // Example: capture already held and the control took the press (bTaken TRUE) gives no
        // window drag; if either is false, the window may be dragged.
        bDragWindow = !(bWasCaptured && bTaken);
    } else if (bHoverTakes) {
        // The focus change took the control away before it got the press.
        return FALSE;
    }
    // Windows moves the window as if its caption were pressed.
    if (bDragWindow && bWindowDrag)
        PostCaptionMessage(WM_NCLBUTTONDOWN, point);
    return TRUE;
}

BOOL CDlgInput::OnLButtonUp(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    // The capture flag only reflects a capture this class took for a press.
    if (m_bIsSetCapture) {
        // Cleared first: the capture change that this release makes loses no press.
        m_bIsSetCapture = FALSE;
        ::ReleaseCapture();
        if (!*alive)
            return FALSE;
    }
    m_bIsLButtonDown = FALSE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnLButtonUp, FALSE);
    if (!*alive)
        return FALSE;
    // Every press the router still holds ends after the release has gone to the hover.
    m_router.EndPresses();
    if (!*alive)
        return FALSE;
    // A left release ends a control drag with a drop, after the end cursor is set.
    if (m_drag.IsUnderway()) {
        ::SetCursor(m_drag.GetEndCursor());
        m_dialog.EndControlDrag();
        if (!*alive)
            return FALSE;
    }
    m_bIsLButtonDblClk = FALSE;
    return TRUE;
}

// A double click on the caption maximizes or restores the window, as Windows does it.
BOOL CDlgInput::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    m_bIsLButtonDblClk = TRUE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnLButtonDblClk, TRUE);
    if (!*alive)
        return FALSE;
    // The caption is looked up by its name first, then by its id.
    CControlBase* pCaption = m_base.FindDirect(CString(L"win.caption"));
    if (!pCaption)
        pCaption = m_base.FindDirect(DuiKit::kIdCaption);
    if (pCaption && pCaption->PtInRect(point))
        PostCaptionMessage(WM_NCLBUTTONDBLCLK, point);
    return TRUE;
}

BOOL CDlgInput::OnRButtonDown(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    m_bIsRButtonDblClk = FALSE;
    if (!m_bIsLButtonDown && !m_bIsRButtonDown) {
        m_router.FindHoverForPress(nFlags, point);
        if (!*alive)
            return FALSE;
    }
    const BOOL bHoverTakes = TakesPress(m_router.GetHover(), nFlags, point);
    if (bHoverTakes)
        m_bIsRButtonDown = TRUE;
    const BOOL bPressed = m_router.PressHover(nFlags, point, &CControlBase::OnRButtonDown);
    // FALSE when the dialog is gone, or when the hover took the press but was not pressed.
    // Example: bHoverTakes TRUE, bPressed FALSE gives FALSE; bHoverTakes FALSE gives TRUE whatever
    // bPressed is.
    return (*alive && !(bHoverTakes && !bPressed)) ? TRUE : FALSE;
}

BOOL CDlgInput::OnRButtonUp(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    m_bIsRButtonDown = FALSE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnRButtonUp, FALSE);
    if (!*alive)
        return FALSE;
    m_bIsRButtonDblClk = FALSE;
    return TRUE;
}

BOOL CDlgInput::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    m_bIsRButtonDblClk = TRUE;
    m_router.ReleaseHover(nFlags, point, &CControlBase::OnRButtonDblClk, TRUE);
    return *alive ? TRUE : FALSE;
}

BOOL CDlgInput::OnActivate(BOOL bActive)
{
    m_bNCActivate = bActive;
    if (bActive)
        return TRUE;
    // Deactivation drops tracking and the capture flag before any control is told.
    m_router.SetTracking(FALSE);
    m_bIsSetCapture = FALSE;
    m_bIsLButtonDblClk = FALSE;
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    // A held left press gets a release at (-1, -1) and the hover is cleared without a leave; the
    // outside codes are not sent in that case.
    if (m_bIsLButtonDown) {
        m_bIsLButtonDown = FALSE;
        if (CControlBase* pHover = m_router.GetHover())
            pHover->OnLButtonUp(0, CPoint(-1, -1));
        if (!*alive)
            return FALSE;
        m_router.SetHover(nullptr);
        return TRUE;
    }
    // With no press held, the hover is left normally and the outside handler codes follow.
    m_router.LeaveHover();
    if (!*alive)
        return FALSE;
    NotifyOutside();
    return *alive ? TRUE : FALSE;
}

// A control that takes the capture for itself takes it for this window too (the change
// names this window): that loses nothing.
void CDlgInput::OnCaptureChanged(HWND hNew)
{
    if (m_bIsSetCapture && hNew != m_dialog.GetSafeHwnd())
        EndPress();
}

void CDlgInput::OnCancelMode()
{
    // Read before EndPress clears the flag.
    const BOOL bHadCapture = m_bIsSetCapture;
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    EndPress();
    // Released only when this window still holds the capture, so another window's capture is never
    // dropped.
    if (*alive && bHadCapture && ::GetCapture() == m_dialog.GetSafeHwnd())
        ::ReleaseCapture();
}

void CDlgInput::EndPress()
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    // Flags are cleared before the router ends its presses, so a capture change during that call
    // finds no press to end again.
    m_bIsSetCapture = FALSE;
    m_bIsLButtonDown = FALSE;
    m_router.EndPresses();
    // The release that would drop the dragged item may still come, long after and anywhere:
    // it must find no drag.
    if (*alive)
        AbandonControlDrag(FALSE);
}

// operations: a control dragged across the dialog

void CDlgInput::EndControlDrag()
{
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    // A FALSE drop means no control took the item; only then may its template open.
    if (!m_dialog.DropControlAt(m_drag.GetCurrentPoint(), m_drag.GetSplitValue1(), m_drag.GetSplitValue2())) {
        if (!*alive)
            return;
        const CString strXmlTemplate = m_drag.GetXmlTemplate();
        if (!strXmlTemplate.IsEmpty())
            DuiSystem::ShowDuiDialog(strXmlTemplate, &m_dialog, CString(), FALSE);
    }
    if (*alive)
        FinishControlDrag();
}

void CDlgInput::FinishControlDrag()
{
    if (CControlBase* pDragged = m_drag.GetControl())
        pDragged->SetRect(pDragged->GetRect());
    m_drag.Reset();
    // Every body control, not only the dragged one, gets its native windows shown and is redrawn.
    for (CControlBase* pControl : m_body.GetControls()) {
        pControl->ShowControlWnd();
        pControl->UpdateControl(TRUE, FALSE);
    }
}

void CDlgInput::AbandonControlDrag(BOOL bControlLeaves)
{
    if (!m_drag.IsUnderway())
        return;
    // The control is let go of before the shared finish, so a control about to be deleted is not
    // touched by it.
    if (bControlLeaves)
        m_drag.LetGoOfControl();
    FinishControlDrag();
}

void CDlgInput::NotifyOutside()
{
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    CPoint ptClient = ptCursor;
    m_dialog.ScreenToClient(&ptClient);
    // The client point is compared with the dialog's own rectangle.
    const BOOL bInDialog = m_dialog.GetRect().PtInRect(ptClient);
    HWND hParent = ::GetParent(m_dialog.GetSafeHwnd());
    BOOL bOutside = !bInDialog;
    // With a parent, the cursor is outside only when it is outside both the dialog and the
    // parent's client area.
    if (hParent) {
        CRect rcParent;
        ::GetClientRect(hParent, &rcParent);
        CPoint ptParent = ptCursor;
        ::ScreenToClient(hParent, &ptParent);
        bOutside = !bInDialog && !rcParent.PtInRect(ptParent);
    }
    DuiSystem* pSystem = DuiSystem::Instance();
    if (bOutside)
        pSystem->CallDuiHandler(m_dialog.GetID(), m_dialog.GetName(), kHandlerLButtonDown, 0, 0);
    CRect rcWindow;
    m_dialog.GetWindowRect(&rcWindow);
    // Screen cursor against the screen window rectangle: this code is independent of the first
    // one.
    if (!rcWindow.PtInRect(ptCursor))
        pSystem->CallDuiHandler(m_dialog.GetID(), m_dialog.GetName(), kHandlerOutsideWindow, 0, 0);
}

// Windows reads a screen point in these messages.
void CDlgInput::PostCaptionMessage(UINT nMessage, CPoint point)
{
    CPoint ptScreen = point;
    m_dialog.ClientToScreen(&ptScreen);
    // HTCAPTION makes the posted message act as a press on the caption.
    m_dialog.PostMessage(nMessage, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
}

// IInputRouterHost

IInputRouterHost::Layers CDlgInput::GetInputLayers()
{
    // Index 0 is the base chrome, index 1 the body content; the router walks them in this order.
    return Layers { &m_base.GetControls(), &m_body.GetControls() };
}

BOOL CDlgInput::MovesUntracked(size_t nLayer)
{
    // Only the body layer follows the mouse without tracking.
    return nLayer == 1;
}

BOOL CDlgInput::IsResponsive(CControlBase* pControl)
{
    return pControl && !CChildInputRouter(*pControl).IsGated();
}

BOOL CDlgInput::IsHoverCandidate(CControlBase* pControl, CPoint point)
{
    if (!IsResponsive(pControl) || !pControl->PtInRect(point))
        return FALSE;
    // Every other control is a candidate wherever it holds the point.
    if (pControl->GetName() != L"systembar.pannel" || !pControl->IsClass(L"div"))
        return TRUE;
    // The system bar takes the mouse only over its buttons, not over its empty right part.
    CRect rc = pControl->GetRect();
    // Example: text buttons ending at x 120 and 180 give a right edge of 180, so a point at x 200
    // passes to the window; with no text buttons the edge is 0.
    LONG nRight = 0;
    for (CControlBase* pChild : pControl->GetControls()) {
        if (pChild->IsClass(L"textbtn"))
            nRight = std::max(nRight, pChild->GetRect().right);
    }
    rc.right = nRight;
    return rc.PtInRect(point);
}

BOOL CDlgInput::TakesPress(CControlBase* pControl, UINT nFlags, CPoint point)
{
    return IsResponsive(pControl) && pControl->PtInRect(point) && pControl->OnCheckMouseResponse(nFlags, point);
}

BOOL CDlgInput::TakesRelease(CControlBase* pControl, BOOL /*bDoubleClick*/)
{
    // Any responsive control takes a release, single or double.
    return IsResponsive(pControl);
}

void CDlgInput::FocusPressed(CControlBase* pControl)
{
    m_dialog.SetFocusControl(pControl);
}

HWND CDlgInput::GetInputWindow()
{
    return m_dialog.GetSafeHwnd();
}

// The dialog's own handler: a derived dialog's additions to it are not run again.
void CDlgInput::RouteMouseMove(UINT nFlags, CPoint point)
{
    OnMouseMove(nFlags, point);
}
