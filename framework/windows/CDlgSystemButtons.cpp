/*
 * Routes notifications from a dialog's base controls. The four reserved buttons are recognised by
 * id or name and turned into calls on the dialog or its lifetime object; every other control's
 * message is dispatched back to the base. UpdateMaxButton switches the maximize button between its
 * two skins and tips according to the window's current state.
 */
#include "framework/windows/CDlgSystemButtons.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/CControlHost.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgLifetime.h"

// construction

CDlgSystemButtons::CDlgSystemButtons(CDlgBase& dialog, CControlHost& base, CDlgLifetime& lifetime)
    : m_dialog(dialog), m_base(base), m_lifetime(lifetime)
{
}

// operations

void CDlgSystemButtons::OnNotify(CControlBase& control, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
    const std::shared_ptr<bool>& alive)
{
    const BOOL bClick = uMsg == DuiKit::kNotifyClick;
    if (control.IsThisObject(DuiKit::kIdButtonMin, L"button.min")) {
        if (bClick)
            m_dialog.OnMinimize();
    } else if (control.IsThisObject(DuiKit::kIdButtonMax, L"button.max")) {
        if (bClick)
            m_dialog.OnMaximize();
    } else if (control.IsThisObject(DuiKit::kIdButtonClose, L"button.close")) {
        // Every message from the close button is passed on, not only clicks.
        m_lifetime.OnCloseButton(control, uMsg, wParam, lParam);
    } else if (control.IsThisObject(DuiKit::kIdButtonSkin, L"button.skin")) {
        if (bClick)
            m_dialog.OnSkin();
    } else {
        m_base.Dispatch(uID, uMsg, wParam, lParam, alive);
    }
}

// The window's state decides, so repeated size changes while maximized keep the restore look.
void CDlgSystemButtons::UpdateMaxButton()
{
    CControlBase* pButton = m_base.FindThis(DuiKit::kIdButtonMax, L"button.max");
    if (!pButton)
        return;
    // A zoomed window with no skin2 falls through to the skin1 look; with neither skin set, the
    // button is left as it is.
    if (m_dialog.IsZoomed() && !pButton->GetSkin2().IsEmpty()) {
        ShowMaxButtonSkin(*pButton, L"還原", pButton->GetSkin2());
        pButton->SetImgChange(0);
    } else if (!pButton->GetSkin1().IsEmpty()) {
        ShowMaxButtonSkin(*pButton, L"最大化", pButton->GetSkin1());
        pButton->SetImgChange(1);
    }
}

void CDlgSystemButtons::ShowMaxButtonSkin(CControlBase& button, LPCTSTR lpszTip, const CString& strSkin)
{
    button.SetTipText(lpszTip);
    if (button.IsClass(L"controlfont")) {
        CControlBaseFont& fontButton = static_cast<CControlBaseFont&>(button);
        // Only a font-based button has its image count and skin reset; any other class gets just
        // the tip and a repaint.
        fontButton.SetImageCount(4);
        fontButton.OnAttributeSkin(strSkin, FALSE);
    }
    button.UpdateControl(TRUE);
}
