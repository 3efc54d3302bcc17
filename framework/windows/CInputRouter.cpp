#include "framework/windows/CInputRouter.h"
#include "framework/objects/CChildInputRouter.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CDuiObject.h"
#include <cstdlib>

namespace {

// A control changes; the window then looks again for the control under the mouse, and
// places the keyboard once the change is done.
template <class Change>
CControlBase* ChangeControlOf(CInputRouter& router, CControlBase* pControl, Change change)
{
    if (!pControl)
        return nullptr;
    const std::shared_ptr<bool> alive = router.GetAliveToken();
    change(*pControl);
    if (*alive)
        router.RecheckHover();
    if (*alive)
        router.PlaceKeyboardLater();
    return pControl;
}

// Whether the keyboard is in hRoot or one of its child windows; with no keyboard window in
// this thread, whether hRoot is the active window.
bool KeyboardIsWithin(HWND hRoot, HWND hFocus)
{
    return hFocus ? (hFocus == hRoot || ::IsChild(hRoot, hFocus)) : ::GetActiveWindow() == hRoot;
}

// Whether a window can take keys: it shows, and neither it nor a window above it below the
// top-level window is disabled (Windows still sends keys to a window inside a disabled one).
bool WindowTakesKeys(HWND hWnd, HWND hRoot)
{
    if (!::IsWindowVisible(hWnd))
        return false;
    for (HWND hCurrent = hWnd; hCurrent && hCurrent != hRoot; hCurrent = ::GetParent(hCurrent)) {
        if (!::IsWindowEnabled(hCurrent))
            return false;
    }
    return true;
}

// The native window of the control while it can take keys: the control is shown and enabled
// up through its parents, and its window shows and is enabled. A hidden window (its panel
// hidden) would swallow what is typed, and so would a window left showing by a control that
// is hidden, or one under a disabled container.
HWND KeyboardWindowOf(CControlBase& control)
{
    const HWND hNative = control.GetFocusWindow();
    if (!hNative || !control.IsShownAndEnabled() || !WindowTakesKeys(hNative, ::GetAncestor(hNative, GA_ROOT)))
        return nullptr;
    return hNative;
}

// The control, among these or below them, whose native window is hWnd or holds it, whether
// or not it can take keys now.
CControlBase* FindHostIn(const std::vector<CControlBase*>& controls, HWND hWnd)
{
    for (CControlBase* pControl : controls) {
        const HWND hNative = pControl->GetFocusWindow();
        if (hNative && (hNative == hWnd || ::IsChild(hNative, hWnd)))
            return pControl;
        if (CControlBase* pFound = FindHostIn(pControl->GetControls(), hWnd))
            return pFound;
    }
    return nullptr;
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
    const std::shared_ptr<bool> alive = m_spAlive;
    if (!m_host.TakesRelease(pHover, bDoubleClick)) {
        m_pHover = nullptr;
        // A press that began before the control stopped taking input still ends here: its
        // router lets go of the button without telling the control (no click).
        if (!bDoubleClick)
            (pHover->*pfnHandler)(nFlags, point);
        return;
    }
    const CRect rcBefore = pHover->GetRect();
    (pHover->*pfnHandler)(nFlags, point);
    if (*alive && m_pHover == pHover && !rcBefore.PtInRect(point))
        m_pHover = nullptr;
}

void CInputRouter::EndPresses()
{
    const std::shared_ptr<bool> alive = m_spAlive;
    for (std::vector<CControlBase*>* pLayer : m_host.GetInputLayers()) {
        // Taken as a copy: a control told may change the window's controls.
        for (CControlBase* pControl : std::vector<CControlBase*>(*pLayer)) {
            CChildInputRouter::EndPress(*pControl);
            if (!*alive)
                return;
        }
    }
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
    // A focus control hidden or disabled since it took the focus would take what is typed
    // where nobody sees it.
    if (!m_pFocus || !m_pFocus->IsShownAndEnabled())
        return FALSE;
    return m_pFocus->OnControlChar(uMsg, wParam, lParam, lResult);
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
    const std::shared_ptr<bool> alive = m_spAlive;
    if (pControl != m_pFocus) {
        CControlBase* pOld = m_pFocus;
        m_pFocus = pControl;
        if (pOld)
            pOld->SetControlFocus(FALSE);
        if (!*alive || m_pFocus != pControl)
            return;
        // A control that shows a window of its own on gaining the focus (the edit) has shown
        // it when the keyboard is placed.
        if (pControl)
            pControl->SetControlFocus(TRUE);
        if (!*alive || m_pFocus != pControl)
            return;
    }
    PlaceKeyboard();
}

void CInputRouter::DropFocusIfNotHover()
{
    if (m_pFocus && m_pFocus != m_pHover) {
        const std::shared_ptr<bool> alive = m_spAlive;
        CControlBase* pOld = m_pFocus;
        m_pFocus = nullptr;
        pOld->SetControlFocus(FALSE);
        if (*alive && !m_pFocus)
            PlaceKeyboard();
    }
}

void CInputRouter::FocusWindowPressed(HWND hPressed)
{
    CControlBase* pHost = hPressed ? FindControlHosting(hPressed) : nullptr;
    if (pHost && KeyboardWindowOf(*pHost))
        SetFocusControl(pHost);
}

CControlBase* CInputRouter::FindControlHosting(HWND hWnd)
{
    for (std::vector<CControlBase*>* pLayer : m_host.GetInputLayers()) {
        if (CControlBase* pFound = FindHostIn(*pLayer, hWnd))
            return pFound;
    }
    return nullptr;
}

// operations: the keyboard

void CInputRouter::PlaceKeyboard()
{
    if (m_bPlacingKeyboard)
        return;
    HWND hWnd = m_host.GetInputWindow();
    if (!hWnd || !::IsWindow(hWnd))
        return;
    const HWND hFocus = ::GetFocus();
    if (!KeyboardIsWithin(::GetAncestor(hWnd, GA_ROOT), hFocus))
        return;
    const HWND hNative = m_pFocus ? KeyboardWindowOf(*m_pFocus) : nullptr;
    const HWND hTarget = hNative ? hNative : hWnd;
    // A hosted window may pass the keyboard on to a window inside it (an ActiveX control's).
    if (hFocus == hTarget || (hNative && ::IsChild(hNative, hFocus)))
        return;
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bPlacingKeyboard = true;
    ::SetFocus(hTarget);
    if (*alive)
        m_bPlacingKeyboard = false;
}

void CInputRouter::PlaceKeyboardLater()
{
    if (m_bPlacementPosted)
        return;
    HWND hWnd = m_host.GetInputWindow();
    if (hWnd && ::IsWindow(hWnd) && ::PostMessageW(hWnd, KeyboardPlacementMessage(), 0, 0))
        m_bPlacementPosted = true;
}

void CInputRouter::OnKeyboardPlacementDue()
{
    m_bPlacementPosted = false;
    if (!KeyboardMustMove())
        return;
    PlaceKeyboard();
}

// After a change the keyboard moves only from where it cannot stay: from nowhere, from this
// window itself (the focus control's window may take it now), from a window that is hidden
// or disabled, or from one whose control is hidden or disabled up through its parents. A
// window that no control hosts (a field's drop-down calendar) keeps it while it can take
// keys, and so does the window of a control that can take them.
bool CInputRouter::KeyboardMustMove()
{
    HWND hWnd = m_host.GetInputWindow();
    const HWND hFocus = ::GetFocus();
    if (!hWnd || !hFocus || hFocus == hWnd)
        return true;
    const HWND hRoot = ::GetAncestor(hWnd, GA_ROOT);
    if (!KeyboardIsWithin(hRoot, hFocus))
        return false;
    if (!WindowTakesKeys(hFocus, hRoot))
        return true;
    CControlBase* pHost = FindControlHosting(hFocus);
    return pHost && !KeyboardWindowOf(*pHost);
}

UINT CInputRouter::KeyboardPlacementMessage()
{
    static const UINT uMessage = ::RegisterWindowMessageW(L"DuiKit.PlaceKeyboard");
    return uMessage;
}
