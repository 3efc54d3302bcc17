#include "framework/windows/CPopupInput.h"
#include "framework/objects/CChildInputRouter.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlHost.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/windows/CPopupPicture.h"

// operations

// A move repaints what changed: a control whose look follows the mouse asks for its own
// rectangle (OnControlUpdate), and nothing else is composed again.
void CPopupInput::OnMouseMove(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.TrackMouse();
    if (m_router.MoveHover(nFlags, point, FALSE))
        return;
    m_router.MoveLayers(nFlags, point);
    if (!*alive)
        return;
    if (m_popup.OnPopupMouseMove(point) && *alive)
        m_picture.RepaintNow();
}

void CPopupInput::OnMouseLeave()
{
    m_router.OnMouseLeave(FALSE);
}

BOOL CPopupInput::OnLButtonDown(UINT nFlags, CPoint point)
{
    return RouteButtonDown(nFlags, point, &CControlBase::OnLButtonDown, &CDlgPopup::OnPopupLButtonDown);
}

// The pressed control may have lost the hover to another one before the release (a popup
// follows the mouse while a button is held): its press ends all the same.
BOOL CPopupInput::OnLButtonUp(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    const BOOL bDefault
        = RouteButtonRelease(nFlags, point, &CControlBase::OnLButtonUp, &CDlgPopup::OnPopupLButtonUp, FALSE);
    if (*alive)
        m_router.EndPresses();
    return *alive ? bDefault : FALSE;
}

BOOL CPopupInput::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    return RouteButtonRelease(nFlags, point, &CControlBase::OnLButtonDblClk, &CDlgPopup::OnPopupLButtonDblClk, TRUE);
}

BOOL CPopupInput::OnRButtonDown(UINT nFlags, CPoint point)
{
    return RouteButtonDown(nFlags, point, &CControlBase::OnRButtonDown, &CDlgPopup::OnPopupRButtonDown);
}

BOOL CPopupInput::OnRButtonUp(UINT nFlags, CPoint point)
{
    return RouteButtonRelease(nFlags, point, &CControlBase::OnRButtonUp, &CDlgPopup::OnPopupRButtonUp, FALSE);
}

BOOL CPopupInput::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    return RouteButtonRelease(nFlags, point, &CControlBase::OnRButtonDblClk, &CDlgPopup::OnPopupRButtonDblClk, TRUE);
}

BOOL CPopupInput::OnMouseWheel(short zDelta, CPoint point)
{
    return m_router.OnMouseWheel(zDelta, point);
}

BOOL CPopupInput::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    return RouteKey(TRUE, nChar, nRepCnt, nFlags) ? FALSE : TRUE;
}

BOOL CPopupInput::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    return RouteKey(FALSE, nChar, nRepCnt, nFlags) ? FALSE : TRUE;
}

BOOL CPopupInput::OnDeactivate()
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.SetTracking(FALSE);
    m_router.LeaveHover();
    return *alive ? TRUE : FALSE;
}

void CPopupInput::OnCancelMode()
{
    m_router.EndPresses();
}

void CPopupInput::Forget()
{
    m_router.SetHover(nullptr);
    m_router.SetFocusQuietly(nullptr);
}

// the button and key routes

BOOL CPopupInput::RouteButtonDown(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl,
    PopupButtonHook pfnHook)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.FindHoverForPress(nFlags, point);
    if (!*alive)
        return FALSE;
    m_router.DropFocusIfNotHover();
    if (!*alive)
        return FALSE;
    if (m_router.GetHover() && !m_router.GetHover()->IsControlVisible())
        m_router.SetHover(nullptr);
    m_router.PressHover(nFlags, point, pfnControl);
    if (!*alive)
        return FALSE;
    if ((m_popup.*pfnHook)(point)) {
        if (*alive)
            m_picture.RepaintNow();
        return FALSE;
    }
    if (!*alive)
        return FALSE;
    m_popup.ResetControlState();
    return TRUE;
}

BOOL CPopupInput::RouteButtonRelease(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl,
    PopupButtonHook pfnHook, BOOL bDoubleClick)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    m_router.ReleaseHover(nFlags, point, pfnControl, bDoubleClick);
    if (!*alive)
        return FALSE;
    if ((m_popup.*pfnHook)(point) && *alive)
        m_picture.RepaintNow();
    if (!*alive)
        return FALSE;
    m_popup.ResetControlState();
    return TRUE;
}

// Controls read the third argument of their key routers as the modifier state of the keys
// held (the encoding of shortcut keys), as the dialog hands it to them; only the popup's
// own hooks see the key message's flags. TRUE when the key was taken or the popup is gone.
BOOL CPopupInput::RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_router.RouteKey(bDown, nChar, nRepCnt, CInputRouter::GetKeyModifiers()))
        return TRUE;
    const BOOL bTaken
        = bDown ? m_popup.OnPopupKeyDown(nChar, nRepCnt, nFlags) : m_popup.OnPopupKeyUp(nChar, nRepCnt, nFlags);
    return (bTaken || !*alive) ? TRUE : FALSE;
}

// IInputRouterHost: the router's rules for a popup

IInputRouterHost::Layers CPopupInput::GetInputLayers()
{
    return Layers { &m_controls.GetControls() };
}

BOOL CPopupInput::MovesUntracked(size_t /*nLayer*/)
{
    return FALSE;
}

// A popup's controls take input by the rule of every control (CChildInputRouter::IsGated).
BOOL CPopupInput::IsHoverCandidate(CControlBase* pControl, CPoint point)
{
    return pControl->PtInRect(point) && !CChildInputRouter(*pControl).IsGated();
}

BOOL CPopupInput::TakesPress(CControlBase* pControl, UINT nFlags, CPoint point)
{
    return !CChildInputRouter(*pControl).IsGated() && pControl->PtInRect(point)
        && pControl->OnCheckMouseResponse(nFlags, point);
}

BOOL CPopupInput::TakesRelease(CControlBase* pControl, BOOL /*bDoubleClick*/)
{
    return !CChildInputRouter(*pControl).IsGated();
}

void CPopupInput::FocusPressed(CControlBase* pControl)
{
    m_router.SetFocusQuietly(pControl);
}

HWND CPopupInput::GetInputWindow()
{
    return m_popup.GetSafeHwnd();
}

void CPopupInput::RouteMouseMove(UINT nFlags, CPoint point)
{
    OnMouseMove(nFlags, point);
}
