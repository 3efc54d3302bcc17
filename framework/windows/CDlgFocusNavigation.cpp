#include "framework/windows/CDlgFocusNavigation.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlHost.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgTooltip.h"
#include "framework/windows/CInputRouter.h"
#include <algorithm>
#include <vector>

namespace {

// Codes the dialog itself sends to the handlers.
const UINT kHandlerLButtonDown = 22;
const UINT kHandlerMessage4CE = 23;
const UINT kHandlerRButtonUp = 26;
// A message of the application's modules that the handlers hear of.
const UINT kMsgModuleNotice = 0x4CE;

} // namespace

// construction

CDlgFocusNavigation::CDlgFocusNavigation(CDlgBase& dialog, CInputRouter& router, CControlHost& body,
    CDlgTooltip& tooltip)
    : m_dialog(dialog), m_router(router), m_body(body), m_tooltip(tooltip)
{
}

// operations

BOOL CDlgFocusNavigation::PreTranslate(const MSG& msg)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    const UINT nMessage = msg.message;
    if (nMessage == WM_KEYDOWN || nMessage == WM_SYSKEYDOWN)
        return OnKeyDown(static_cast<UINT>(msg.wParam));
    if (nMessage == WM_KEYUP || nMessage == WM_SYSKEYUP)
        return m_router.RouteKey(FALSE, static_cast<UINT>(msg.wParam), 1, CInputRouter::GetKeyModifiers());
    if (nMessage == WM_MOUSEMOVE || nMessage == WM_LBUTTONDOWN || nMessage == WM_LBUTTONUP) {
        m_tooltip.Relay(msg);
        if (nMessage == WM_LBUTTONDOWN)
            pSystem->CallDuiHandler(m_dialog.GetID(), m_dialog.GetName(), kHandlerLButtonDown, 0, 0);
    } else if (nMessage == kMsgModuleNotice) {
        // Any program can post the number, and the dialog cannot tell who did: the handlers
        // hear that it came, never its numbers, which none of them could take as its own.
        pSystem->CallDuiHandler(m_dialog.GetID(), m_dialog.GetName(), kHandlerMessage4CE, 0, 0);
    } else if (nMessage == WM_RBUTTONUP) {
        pSystem->CallDuiHandler(m_dialog.GetID(), m_dialog.GetName(), kHandlerRButtonUp, 0, 0);
    }
    return FALSE;
}

// A Tab search that finds nothing while a control has the focus takes the focus away.
BOOL CDlgFocusNavigation::OnKeyDown(UINT nChar)
{
    const UINT nModifiers = CInputRouter::GetKeyModifiers();
    if (nChar == VK_TAB && (nModifiers == 0 || nModifiers == VK_SHIFT)) {
        CControlBase* pNext = FindTabControl(nModifiers == 0);
        if (pNext != m_router.GetFocus()) {
            m_dialog.SetFocusControl(pNext);
            return TRUE;
        }
    }
    if (m_router.RouteKey(TRUE, nChar, 1, nModifiers))
        return TRUE;
    // Enter and Esc never reach the dialog manager, which would end the dialog.
    return (nChar == VK_ESCAPE || nChar == VK_RETURN) ? TRUE : FALSE;
}

CControlBase* CDlgFocusNavigation::FindTabControl(BOOL bForward)
{
    auto qualifies = [](CControlBase* pControl) {
        return pControl->IsShownAndEnabled() && pControl->IsTabStop();
    };
    CControlBase* pFocus = m_router.GetFocus();
    std::vector<CControlBase*> order(m_body.GetControls());
    if (!bForward)
        std::reverse(order.begin(), order.end());
    auto itFocus = std::find(order.begin(), order.end(), pFocus);
    if (itFocus != order.end()) {
        for (auto it = itFocus + 1; it != order.end(); ++it) {
            if (qualifies(*it))
                return *it;
        }
    }
    if (!pFocus || itFocus != order.end()) {
        for (CControlBase* pControl : order) {
            if (qualifies(pControl))
                return pControl;
        }
        return nullptr;
    }
    // The focus lies inside a container: the container under the mouse continues the order.
    if (!m_router.GetHover() && !order.empty())
        m_router.SetHover(order.front());
    CControlBase* pHover = m_router.GetHover();
    if (!pHover)
        return nullptr;
    return bForward ? pHover->GetNextTabControl(pFocus) : pHover->GetPrevTabControl(pFocus);
}
