#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CStringT.h"

class CDlgBase;
class CDuiHandler;

// What the main dialog does with the tray icon's mouse messages: a click becomes an action
// task of the control "tray.icon", a double click one as well (with "trayDbClickMsg" "1") or
// brings the window to the front, a right click opens the tray menu.
class DUIKIT_API CDlgTrayIcon
{
public:
    // attributes
    void SetMenu(CDuiHandler* pHandler, const CString& strMenuXml) { m_pHandler = pHandler; m_strMenuXml = strMenuXml; }
    // The menu's name: the dialog's own, else "menu_tray".
    CString GetMenuName() const;

    // operations
    void OnNotify(CDlgBase& dialog, UINT uMouseMessage);
    // Where a tray menu whose window rectangle is rcMenu (opened at the cursor) is shown:
    // above the cursor, inside the screen's width, its top never above 10.
    static CRect PlaceMenu(CRect rcMenu, int nScreenWidth);

private:
    static void BringToFront(CDlgBase& dialog);
    BOOL ShowMenu(CDlgBase& dialog);

    CDuiHandler* m_pHandler { nullptr };   // not owned
    CString m_strMenuXml;
};
