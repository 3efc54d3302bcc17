#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"

class CControlBase;
class CControlHost;
class CDlgBase;
class CDlgTooltip;
class CInputRouter;

// A dialog's keyboard, seen before the dialog manager translates a message: Tab and
// Shift+Tab move the focus along the body's Tab stops, other keys go to the controls (the
// hover control first), Esc and Enter never reach the dialog manager, mouse messages are
// relayed to the tooltip, and the handlers hear of presses (22), of message 0x4CE (23, without
// its wParam and lParam, which may come from any program) and of right-button releases (26).
class DUIKIT_API CDlgFocusNavigation
{
public:
    // construction
    CDlgFocusNavigation(CDlgBase& dialog, CInputRouter& router, CControlHost& body, CDlgTooltip& tooltip);
    CDlgFocusNavigation(const CDlgFocusNavigation&) = delete;
    CDlgFocusNavigation& operator=(const CDlgFocusNavigation&) = delete;

    // operations
    // TRUE when the message was consumed; otherwise the standard translation follows.
    BOOL PreTranslate(const MSG& msg);
    // The next (bForward) or previous Tab stop from the focus control: a body control that is
    // shown, enabled and a Tab stop, wrapping round; inside a container, the container under
    // the mouse continues the order. Null for none.
    CControlBase* FindTabControl(BOOL bForward);

private:
    BOOL OnKeyDown(UINT nChar);

    CDlgBase& m_dialog;
    CInputRouter& m_router;
    CControlHost& m_body;
    CDlgTooltip& m_tooltip;
};
