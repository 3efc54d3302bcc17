#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <memory>

class CControlBase;
class CControlHost;
class CDlgBase;
class CDlgLifetime;

// The reserved buttons of a dialog's "base": "button.min", "button.max" (which shows what a
// click would do: restore while maximized, maximize otherwise), "button.close" and
// "button.skin", each known by its reserved id or its name.
class DUIKIT_API CDlgSystemButtons
{
public:
    // construction
    CDlgSystemButtons(CDlgBase& dialog, CControlHost& base, CDlgLifetime& lifetime);
    CDlgSystemButtons(const CDlgSystemButtons&) = delete;
    CDlgSystemButtons& operator=(const CDlgSystemButtons&) = delete;

    // operations
    // A base control reported uMsg: minimize, maximize and skin act on a click, the close
    // button as the dialog's ending says; any other base control with the id gets the
    // message itself.
    void OnNotify(CControlBase& control, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
        const std::shared_ptr<bool>& alive);
    // The maximize button's look follows the window's state ("skin1", "skin2").
    void UpdateMaxButton();

private:
    static void ShowMaxButtonSkin(CControlBase& button, LPCTSTR lpszTip, const CString& strSkin);

    CDlgBase& m_dialog;
    CControlHost& m_base;
    CDlgLifetime& m_lifetime;
};
