#include "framework/windows/CInputRouter.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CDuiObject.h"
#include <cstdlib>

namespace {

// A control changes; the window then looks again for the control under the mouse.
template <class Change>
CControlBase* ChangeControlOf(CInputRouter& router, CControlBase* pControl, Change change)
{
    if (!pControl)
        return nullptr;
    change(*pControl);
    router.RecheckHover();
    return pControl;
}

} // namespace

CInputRouter::CInputRouter(IInputRouterHost& host) : m_host(host)
{
}

CInputRouter::~CInputRouter()
{
    *m_spAlive = false;
}

// operations: mouse

BOOL CInputRouter::TrackMouse()
{
    HWND hWnd = m_host.GetInputWindow();
    if (!m_bTracking && hWnd) {
        TRACKMOUSEEVENT tme { sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, hWnd, 1 };
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    return m_bTracking;
}

BOOL CInputRouter::MoveHover(UINT nFlags, CPoint point, BOOL bHeld)
{
    if (!m_pHover || !m_bTracking)
        return FALSE;
    if (!bHeld && !(m_pHover->PtInRect(point) && m_pHover->OnCheckMouseResponse(nFlags, point)))
        return FALSE;
    m_pHover->OnMouseMove(nFlags, point);
    return TRUE;
}

void CInputRouter::MoveLayers(UINT nFlags, CPoint point)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    CControlBase* pFound = nullptr;
    const IInputRouterHost::Layers layers = m_host.GetInputLayers();
    for (size_t nLayer = 0; nLayer < layers.size(); ++nLayer) {
        if (!m_bTracking && !m_host.MovesUntracked(nLayer))
            continue;
        // Taken as a copy: a control's answer may change the window's controls.
        const bool bEarlierFound = pFound != nullptr;
        for (CControlBase* pControl : std::vector<CControlBase*>(*layers[nLayer])) {
            pControl->OnMouseMove(nFlags, point);
            if (!*alive)
                return;
            if (m_bTracking && !bEarlierFound && m_host.IsHoverCandidate(pControl, point))
                pFound = pControl;
        }
    }
    m_pHover = m_bTracking ? pFound : nullptr;
}

void CInputRouter::LeaveHover()
{
    CControlBase* pHover = m_pHover;
    m_pHover = nullptr;
    if (pHover)
        pHover->OnMouseMove(0, CPoint(-1, -1));
}

void CInputRouter::FindHoverForPress(UINT nFlags, CPoint point)
{
    if (m_pHover && m_bTracking && m_pHover->PtInRect(point))
        return;
    // As the move that brought the mouse there: no button held yet.
    m_host.RouteMouseMove(nFlags & ~(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), point);
}

BOOL CInputRouter::PressHover(UINT nFlags, CPoint point, ButtonHandler pfnHandler, BOOL* pbTaken)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    DropFocusIfNotHover();
    if (!*alive || !m_pHover || !m_host.TakesPress(m_pHover, nFlags, point))
        return FALSE;
    m_host.FocusPressed(m_pHover);
    if (!*alive || !m_pHover)
        return FALSE;
    const BOOL bTaken = (m_pHover->*pfnHandler)(nFlags, point);
    if (pbTaken && *alive)
        *pbTaken = bTaken;
    return TRUE;
}

void CInputRouter::ReleaseHover(UINT nFlags, CPoint point, ButtonHandler pfnHandler, BOOL bDoubleClick)
{
    CControlBase* pHover = m_pHover;
    if (!pHover)
        return;
    if (!m_host.TakesRelease(pHover, bDoubleClick)) {
        m_pHover = nullptr;
        return;
    }
    const std::shared_ptr<bool> alive = m_spAlive;
    const CRect rcBefore = pHover->GetRect();
    (pHover->*pfnHandler)(nFlags, point);
    if (*alive && m_pHover == pHover && !rcBefore.PtInRect(point))
        m_pHover = nullptr;
}

BOOL CInputRouter::RouteWheel(short zDelta, CPoint ptClient)
{
    const short nNotches = static_cast<short>(zDelta / WHEEL_DELTA);
    const UINT nDirection = nNotches <= 0 ? 1 : 0;
    const UINT nAmount = static_cast<UINT>(std::abs(static_cast<int>(nNotches)));
    const std::shared_ptr<bool> alive = m_spAlive;
    if (m_pHover && m_pHover->OnScroll(TRUE, nDirection, ptClient, nAmount))
        return TRUE;
    BOOL bTaken = FALSE;
    for (std::vector<CControlBase*>* pLayer : m_host.GetInputLayers()) {
        if (!*alive)
            return TRUE;
        for (CControlBase* pControl : std::vector<CControlBase*>(*pLayer)) {
            const BOOL bThisTook = pControl->OnScroll(TRUE, nDirection, ptClient, nAmount);
            if (!*alive)
                return TRUE;
            if (bThisTook) {
                bTaken = TRUE;
                break;
            }
        }
    }
    return bTaken;
}

BOOL CInputRouter::OnMouseWheel(short zDelta, CPoint ptScreen)
{
    CPoint point = ptScreen;
    if (HWND hWnd = m_host.GetInputWindow())
        ::ScreenToClient(hWnd, &point);
    return RouteWheel(zDelta, point);
}

void CInputRouter::OnMouseLeave(BOOL bButtonHeld)
{
    m_bTracking = FALSE;
    if (!bButtonHeld)
        LeaveHover();
}

// The cursor is read in screen coordinates; the window's handling takes client ones.
void CInputRouter::RecheckHover()
{
    HWND hWnd = m_host.GetInputWindow();
    if (!hWnd)
        return;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(hWnd, &point);
    m_host.RouteMouseMove(0, point);
}

BOOL CInputRouter::RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    const std::shared_ptr<bool> alive = m_spAlive;
    auto offer = [bDown, nChar, nRepCnt, nModifiers](CControlBase* pControl) {
        return bDown ? pControl->OnKeyDown(nChar, nRepCnt, nModifiers) : pControl->OnKeyUp(nChar, nRepCnt, nModifiers);
    };
    if (m_pHover && offer(m_pHover))
        return TRUE;
    for (std::vector<CControlBase*>* pLayer : m_host.GetInputLayers()) {
        if (!*alive)
            return TRUE;
        for (CControlBase* pControl : std::vector<CControlBase*>(*pLayer)) {
            if (offer(pControl) || !*alive)
                return TRUE;
        }
    }
    return *alive ? FALSE : TRUE;
}

BOOL CInputRouter::RouteChar(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    return m_pFocus ? m_pFocus->OnControlChar(uMsg, wParam, lParam, lResult) : FALSE;
}

UINT CInputRouter::GetKeyModifiers()
{
    return CDuiObject::MakeKeyModifier(::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
        ::GetKeyState(VK_MENU) < 0);
}

// operations: a control changes

CControlBase* CInputRouter::SetControlRect(CControlBase* pControl, CRect rc)
{
    return ChangeControlOf(*this, pControl, [rc](CControlBase& control) { control.SetRect(rc); });
}

CControlBase* CInputRouter::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    return ChangeControlOf(*this, pControl, [bVisible](CControlBase& control) { control.SetVisible(bVisible); });
}

CControlBase* CInputRouter::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    return ChangeControlOf(*this, pControl, [bDisable](CControlBase& control) { control.SetDisable(bDisable); });
}

// operations: focus

void CInputRouter::SetFocusControl(CControlBase* pControl)
{
    // A control hosting a native window that keeps the focus while the keyboard went
    // elsewhere gives it to its window again; a windowless one is left alone, for it may
    // have handed the keyboard to a window of its own (the edit's).
    if (pControl == m_pFocus) {
        if (pControl && pControl->GetFocusWindow())
            MoveKeyboardFocus(pControl);
        return;
    }
    const std::shared_ptr<bool> alive = m_spAlive;
    CControlBase* pOld = m_pFocus;
    m_pFocus = pControl;
    if (pOld)
        pOld->SetControlFocus(FALSE);
    if (!*alive || m_pFocus != pControl)
        return;
    // Before the control hears of it, so that a control that shows a window of its own on
    // gaining the focus (the edit) can hand the keyboard on to it.
    MoveKeyboardFocus(pControl);
    if (pControl && *alive)
        pControl->SetControlFocus(TRUE);
}

void CInputRouter::DropFocusIfNotHover()
{
    if (m_pFocus && m_pFocus != m_pHover) {
        const std::shared_ptr<bool> alive = m_spAlive;
        CControlBase* pOld = m_pFocus;
        m_pFocus = nullptr;
        pOld->SetControlFocus(FALSE);
        if (*alive && !m_pFocus)
            MoveKeyboardFocus(nullptr);
    }
}

bool CInputRouter::PassKeyboardToFocusWindow()
{
    if (!m_pFocus || !m_pFocus->GetFocusWindow())
        return false;
    MoveKeyboardFocus(m_pFocus);
    return true;
}

void CInputRouter::MoveKeyboardFocus(CControlBase* pControl)
{
    HWND hWnd = m_host.GetInputWindow();
    if (!hWnd || !::IsWindow(hWnd))
        return;
    HWND hRoot = ::GetAncestor(hWnd, GA_ROOT);
    HWND hFocus = ::GetFocus();
    const bool bOurs = hFocus ? (hFocus == hRoot || ::IsChild(hRoot, hFocus)) : (::GetActiveWindow() == hRoot);
    if (!bOurs)
        return;
    if (HWND hNative = pControl ? pControl->GetFocusWindow() : nullptr) {
        if (hFocus != hNative && !::IsChild(hNative, hFocus))
            ::SetFocus(hNative);
        return;
    }
    // No focus control: only a child window is left, this window keeps what it has.
    if (!pControl ? (hFocus && ::IsChild(hWnd, hFocus)) : (hFocus != hWnd))
        ::SetFocus(hWnd);
}
