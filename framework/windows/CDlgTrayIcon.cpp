/*
 * Turns the tray icon's mouse messages into actions on a dialog. Clicks become DuiSystem action
 * tasks under kTrayIconID and the name tray.icon; a double click may raise the window instead; a
 * right-button release opens the tray menu named by GetMenuName.
 */
#include "framework/windows/CDlgTrayIcon.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/controls/CDuiMenu.h"

namespace {

const UINT kTrayIconID = 800;
const WCHAR kTrayIconName[] = L"tray.icon";

} // namespace

CString CDlgTrayIcon::GetMenuName() const
{
    return m_strMenuXml.IsEmpty() ? CString(L"menu_tray") : m_strMenuXml;
}

void CDlgTrayIcon::OnNotify(CDlgBase& dialog, UINT uMouseMessage)
{
    // A notification queued before the framework's release has nothing to reach after it.
    DuiSystem* pSystem = DuiSystem::Instance();
    if (!pSystem)
        return;
    switch (uMouseMessage) {
    case WM_LBUTTONDOWN:
        pSystem->AddDuiActionTask(kTrayIconID, DuiKit::kNotifyClick, 0, 0, kTrayIconName, CString(), &dialog);
        break;
    case WM_LBUTTONDBLCLK:
        if (pSystem->GetConfig(L"trayDbClickMsg") == L"1")
            pSystem->AddDuiActionTask(kTrayIconID, DuiKit::kNotifyDown, 0, 0, kTrayIconName, CString(), &dialog);
        else
            BringToFront(dialog);
        break;
    case WM_RBUTTONUP:
        ShowMenu(dialog);
        break;
    default:
        break;
    }
}

CRect CDlgTrayIcon::PlaceMenu(CRect rcMenu, int nScreenWidth)
{
    // Example: rcMenu (100, 700, 250, 900) moves up to (100, 500, 250, 700). With right 2000 on a
    // 1920 screen it moves left by its width; a top of -30 moves down by 40 to 10.
    rcMenu.OffsetRect(0, -rcMenu.Height());
    if (rcMenu.right > nScreenWidth)
        rcMenu.OffsetRect(-rcMenu.Width(), 0);
    if (rcMenu.top < 0)
        rcMenu.OffsetRect(0, 10 - rcMenu.top);
    return rcMenu;
}

void CDlgTrayIcon::BringToFront(CDlgBase& dialog)
{
    dialog.SetForegroundWindow();
    // SW_SHOWNORMAL restores a minimized or maximized window before it is shown and raised.
    dialog.ShowWindow(SW_SHOWNORMAL);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    dialog.BringWindowToTop();
}

// FALSE when the menu cannot be loaded.
BOOL CDlgTrayIcon::ShowMenu(CDlgBase& dialog)
{
    return CDuiMenu::OpenTrayMenu(&dialog, m_pHandler, GetMenuName()) != nullptr;
}
