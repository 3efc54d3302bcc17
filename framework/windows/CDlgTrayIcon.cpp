#include "framework/windows/CDlgTrayIcon.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"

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
    DuiSystem* pSystem = DuiSystem::Instance();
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
        ShowMenu();
        break;
    default:
        break;
    }
}

CRect CDlgTrayIcon::PlaceMenu(CRect rcMenu, int nScreenWidth)
{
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
    dialog.ShowWindow(SW_SHOWNORMAL);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    dialog.BringWindowToTop();
}

// The tray menu is a popup menu of the framework; until the framework has one, nothing is
// shown and FALSE tells so.
BOOL CDlgTrayIcon::ShowMenu()
{
    DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"Tray menu %s not available", GetMenuName().GetString());
    return FALSE;
}
