#include "framework/objects/CChildInputRouter.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"

const CChildInputRouter::Button CChildInputRouter::kLeft = {
    &CControlBase::OnLButtonDown, &CControlBase::OnLButtonUp, &CControlBase::OnLButtonDblClk,
    &CControlBase::OnControlLButtonDown, &CControlBase::OnControlLButtonUp, &CControlBase::OnControlLButtonDblClk,
    CControlBase::kReportMouseLDown, CControlBase::kReportMouseLUp, CControlBase::kReportMouseLDblClk,
    DuiKit::kNotifyLButtonDown, DuiKit::kNotifyLButtonUp, DuiKit::kNotifyDblClick,
    TRUE, FALSE,
};

const CChildInputRouter::Button CChildInputRouter::kRight = {
    &CControlBase::OnRButtonDown, &CControlBase::OnRButtonUp, &CControlBase::OnRButtonDblClk,
    &CControlBase::OnControlRButtonDown, &CControlBase::OnControlRButtonUp, &CControlBase::OnControlRButtonDblClk,
    CControlBase::kReportMouseRDown, CControlBase::kReportMouseRUp, CControlBase::kReportMouseRDblClk,
    DuiKit::kNotifyRButtonDown, DuiKit::kNotifyRButtonUp, DuiKit::kNotifyRDblClick,
    FALSE, TRUE,
};

namespace {

// A windowless tree without a host window still routes; a host window that is gone does not.
bool WindowAlive(CControlBase* pControl)
{
    HWND hWnd = pControl->GetHWND();
    return !hWnd || ::IsWindow(hWnd);
}

} // namespace

// attributes

BOOL CChildInputRouter::IsGated() const
{
    return !m_control.m_bRresponse || !m_control.IsShownAndEnabled();
}

CPoint CChildInputRouter::ContentPoint(CPoint point) const
{
    m_control.AdjustPointForScroll(&point);
    return point;
}

// The scroll bars of a scrolling container lie outside its scrolled content.
CPoint CChildInputRouter::ChildPoint(CControlBase* pChild, CPoint point, CPoint ptContent, BOOL bVerticalBarOnly)
{
    const UINT uID = pChild->GetID();
    if (uID == DuiKit::kIdScrollVertical || (!bVerticalBarOnly && uID == DuiKit::kIdScrollHorizontal))
        return point;
    return ptContent;
}

BOOL CChildInputRouter::TakesPress(CControlBase* pChild, CPoint ptChild)
{
    return pChild->PtInRect(ptChild) && !CChildInputRouter(*pChild).IsGated();
}

CControlBase* CChildInputRouter::TopmostPressable(CPoint point, CPoint ptContent) const
{
    const std::vector<CControlBase*>& vecChildren = m_control.GetControls();
    for (auto it = vecChildren.rbegin(); it != vecChildren.rend(); ++it) {
        if (TakesPress(*it, ChildPoint(*it, point, ptContent, FALSE)))
            return *it;
    }
    return nullptr;
}

// operations: the control's routers

BOOL CChildInputRouter::MouseMove(UINT nFlags, CPoint point)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    const CPoint pt = ContentPoint(point);

    if (control.m_pControl && WindowAlive(control.m_pControl)) {
        const CPoint ptChild = ChildPoint(control.m_pControl, point, pt, FALSE);
        if ((control.m_pControl->PtInRect(ptChild) && control.m_pControl->OnCheckMouseResponse(nFlags, ptChild))
            || control.m_bMouseDown)
            return control.m_pControl->OnMouseMove(nFlags, ptChild);
    }
    control.m_pControl = nullptr;

    const DuiControlRareState* pRare = control.PeekRareState();
    if (pRare && !pRare->strTooltip.IsEmpty() && control.m_rc.PtInRect(point)
        && control.OnCheckMouseResponse(nFlags, pt) && control.GetTooltipCtrlID() != control.m_uID) {
        control.SetTooltip(&control, pRare->strTooltip, control.m_rc, FALSE, pRare->nTipWidth);
        control.SetTooltipCtrlID(control.m_uID);
    }
    control.OnControlSetCursor(nFlags, pt);
    BOOL bResult = control.OnControlMouseMove(nFlags, pt);

    if (control.m_bDragEnable && control.m_bMouseDown && control.m_pParentDuiObject
        && control.m_pParentDuiObject->GetRect().PtInRect(point))
        DragBy(pt);

    // The leave is reported once, when the mouse goes out after having been inside.
    if (control.HasReport(CControlBase::kReportMouseMove)) {
        if (!control.m_rc.PtInRect(point)) {
            if (!control.HasReport(CControlBase::kMouseOutside)) {
                control.m_uReports |= CControlBase::kMouseOutside;
                ReportPoint(DuiKit::kNotifyMouseLeave, nFlags, pt);
            }
        } else {
            control.m_uReports &= ~CControlBase::kMouseOutside;
            ReportPoint(DuiKit::kNotifyMouseMove, nFlags, pt);
        }
    }

    if (!control.m_bMouseDown) {
        for (CControlBase* pChild : control.GetControls()) {
            const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
            if (pChild->OnMouseMove(nFlags, ptChild) && pChild->PtInRect(ptChild)) {
                control.m_pControl = pChild;
                bResult = TRUE;
            }
        }
    }
    return bResult;
}

void CChildInputRouter::DragBy(CPoint point)
{
    CControlBase& control = m_control;
    CPoint offset(point.x - control.m_ptLastMouseDown.x, point.y - control.m_ptLastMouseDown.y);
    CRect rc = control.m_rc;
    rc.OffsetRect(offset);
    control.SetRect(rc);
    control.m_ptLastMouseDown = point;
    if (control.HasReport(CControlBase::kReportControlDrag))
        control.SendMessage(DuiKit::kNotifyDrag, reinterpret_cast<WPARAM>(&offset), reinterpret_cast<LPARAM>(&point));
    if (control.m_bIsVisible)
        control.RequestParentUpdate(control.m_rc, TRUE);
}

// The topmost child that takes the press becomes the current child; when none does, the
// current child stays as it was.
BOOL CChildInputRouter::ButtonDown(const Button& button, UINT nFlags, CPoint point)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    const CPoint pt = ContentPoint(point);
    control.m_bMouseDown = button.bHoldsMouse && control.m_rc.PtInRect(point);
    if (control.m_bMouseDown)
        control.m_ptLastMouseDown = pt;
    if (CControlBase* pPressed = TopmostPressable(point, pt))
        control.m_pControl = pPressed;
    return DeliverPress(button, nFlags, point, pt, control.m_rc.PtInRect(point));
}

BOOL CChildInputRouter::DeliverPress(const Button& button, UINT nFlags, CPoint point, CPoint ptContent, BOOL bReport)
{
    CControlBase& control = m_control;
    if (CControlBase* pChild = control.m_pControl)
        return (pChild->*button.pfnDown)(nFlags, ChildPoint(pChild, point, ptContent, FALSE)) > 0;
    if (button.bHoldsMouse) {
        if (CDlgBase* pDialog = control.GetParentDialog(FALSE))
            pDialog->SetFocusControl(&control);
    }
    if (control.HasReport(button.uReportDown) && bReport)
        ReportPoint(button.uDown, nFlags, ptContent);
    return (control.*button.pfnOwnDown)(nFlags, ptContent);
}

// A press that began ends at its release, whether or not the control takes input now (it or
// a parent may have been disabled or hidden while the button was held): the button is let
// go of all the way down, and only a control that takes input hears of the release; one that
// does not is told the press ended (EndPress), so that no drag of its own outlives it.
BOOL CChildInputRouter::ButtonUp(const Button& button, UINT nFlags, CPoint point)
{
    CControlBase& control = m_control;
    if (IsGated()) {
        if (button.bHoldsMouse)
            EndPress(control);
        return FALSE;
    }
    const CPoint pt = ContentPoint(point);
    if (button.bHoldsMouse)
        control.m_bMouseDown = FALSE;
    if (CControlBase* pChild = control.m_pControl)
        return (pChild->*button.pfnUp)(nFlags, ChildPoint(pChild, point, pt, button.bUpVerticalBarOnly)) > 0;
    if (control.HasReport(button.uReportUp))
        ReportPoint(button.uUp, nFlags, pt);
    return (control.*button.pfnOwnUp)(nFlags, pt);
}

// A control that does not take double clicks gets the second click as a press.
BOOL CChildInputRouter::DoubleClick(const Button& button, UINT nFlags, CPoint point)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    const CPoint pt = ContentPoint(point);
    control.m_bMouseDown = FALSE;
    if (CControlBase* pChild = control.m_pControl) {
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        BOOL bTaken = (pChild->*button.pfnDblClk)(nFlags, ptChild);
        if (!bTaken && !pChild->m_bDblClk)
            bTaken = (pChild->*button.pfnDown)(nFlags, ptChild);
        return bTaken;
    }
    if (!control.m_bDblClk)
        return (control.*button.pfnOwnDown)(nFlags, pt);
    if (control.HasReport(button.uReportDblClk) && control.m_rc.PtInRect(point))
        ReportPoint(button.uDblClk, nFlags, pt);
    return (control.*button.pfnOwnDblClk)(nFlags, pt);
}

// The current child first, when the point is on it; then the control itself, then every
// child under the point until one takes it.
BOOL CChildInputRouter::Wheel(BOOL bWithLines, BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    auto routeChild = [=](CControlBase* pChild, CPoint ptChild) {
        return bWithLines ? pChild->OnScroll(bVertical, nFlags, ptChild, nLines)
                          : pChild->OnMouseScroll(bVertical, nFlags, ptChild);
    };
    const CPoint pt = ContentPoint(point);
    if (CControlBase* pChild = control.m_pControl) {
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        if (pChild->PtInRect(ptChild) && pChild->OnCheckMouseResponse(nFlags, ptChild) && routeChild(pChild, ptChild))
            return TRUE;
    }
    if (!control.m_rc.PtInRect(point))
        return FALSE;
    const BOOL bOwn = bWithLines ? control.OnControlScroll(bVertical, nFlags, pt, nLines)
                                 : control.OnControlMouseScroll(bVertical, nFlags, pt);
    if (bOwn)
        return TRUE;
    for (CControlBase* pChild : control.GetControls()) {
        const CPoint ptChild = ChildPoint(pChild, point, pt, FALSE);
        if (pChild->PtInRect(ptChild) && routeChild(pChild, ptChild))
            return TRUE;
    }
    return FALSE;
}

// The current child first, then the control, then every child in order. A "keydown" report
// takes the key whoever handled it; a "keyup" report leaves the answer as it was.
BOOL CChildInputRouter::Key(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    auto route = [=](CControlBase* pTarget) {
        return bDown ? pTarget->OnKeyDown(nChar, nRepCnt, nModifiers) : pTarget->OnKeyUp(nChar, nRepCnt, nModifiers);
    };
    if (control.m_pControl && route(control.m_pControl))
        return TRUE;
    BOOL bTaken = bDown ? control.OnControlKeyDown(nChar, nRepCnt, nModifiers)
                        : control.OnControlKeyUp(nChar, nRepCnt, nModifiers);
    for (size_t i = 0; !bTaken && i < control.GetControls().size(); ++i)
        bTaken = route(control.GetControls()[i]);
    if (control.HasReport(bDown ? CControlBase::kReportKeyDown : CControlBase::kReportKeyUp)) {
        control.SendMessage(bDown ? DuiKit::kNotifyKeyDown : DuiKit::kNotifyKeyUp, nChar, nModifiers);
        if (bDown)
            return TRUE;
    }
    return bTaken;
}

// Every control in the tree ticks, whatever its state.
BOOL CChildInputRouter::Timer()
{
    BOOL bTaken = m_control.OnControlTimer();
    for (CControlBase* pChild : m_control.GetControls()) {
        if (pChild->OnTimer())
            bTaken = TRUE;
    }
    return bTaken;
}

// A control that loses the focus takes it from its children as well.
BOOL CChildInputRouter::Focus(BOOL bFocus)
{
    if (m_control.HasReport(CControlBase::kReportFocusChange))
        m_control.SendMessage(DuiKit::kNotifyFocus, bFocus, 0);
    if (!bFocus) {
        for (CControlBase* pChild : m_control.GetControls())
            pChild->OnFocus(FALSE);
    }
    return FALSE;
}

// Keeps the chain of hover children up to date, so that each can drop its hover look.
BOOL CChildInputRouter::CheckMouseLeave(UINT nFlags, CPoint point)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    const BOOL bHadHover = control.m_pHoverControl != nullptr;
    if (control.m_pHoverControl && WindowAlive(control.m_pHoverControl)) {
        control.m_pHoverControl->OnCheckMouseLeave(nFlags, point);
        if (control.m_pHoverControl->PtInRect(point))
            return TRUE;
    }
    control.m_pHoverControl = nullptr;
    for (CControlBase* pChild : control.GetControls()) {
        if (pChild->PtInRect(point)) {
            pChild->OnCheckMouseLeave(nFlags, point);
            control.m_pHoverControl = pChild;
        }
    }
    return (control.m_pHoverControl || bHadHover || !control.GetControls().empty()) ? TRUE : FALSE;
}

BOOL CChildInputRouter::DropFile(CPoint point, const CString& strFile)
{
    if (IsGated())
        return FALSE;
    CControlBase& control = m_control;
    if (control.m_pControl && control.m_pControl->PtInRect(point))
        return control.m_pControl->OnDropFile(point, strFile);
    if (!control.m_rc.PtInRect(point) || !control.m_bDropFileEnable)
        return FALSE;
    control.SendMessage(DuiKit::kNotifyDropFile, reinterpret_cast<WPARAM>(&point),
        reinterpret_cast<LPARAM>(strFile.GetString()));
    return TRUE;
}

// The press went down the chain of current children: each of them lets go of the button,
// and with it of a drag that follows the mouse.
// The hook is the last thing done at each level: the next child is read after it.
void CChildInputRouter::EndPress(CControlBase& control)
{
    for (CControlBase* pHeld = &control; pHeld; pHeld = pHeld->m_pControl) {
        if (pHeld->m_bMouseDown) {
            pHeld->m_bMouseDown = FALSE;
            pHeld->OnControlPressEnd();
        }
    }
}

void CChildInputRouter::ReportPoint(UINT uMsg, UINT nFlags, CPoint point)
{
    m_control.SendMessage(uMsg, nFlags, reinterpret_cast<LPARAM>(&point));
}
