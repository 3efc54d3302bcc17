#include "app/controls/CDuiDateTimeCtrl.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDateTimeCtrl.h"

CDuiDateTimeCtrl::CDuiDateTimeCtrl(HWND hWnd, CDuiObject* pParent) : CDuiNativeWnd(hWnd, pParent)
{
}

CDuiDateTimeCtrl::~CDuiDateTimeCtrl()
{
    // The picker goes before its font: it must never draw with a deleted font.
    ReleaseWindow();
    m_font.DeleteObject();
}

BOOL CDuiDateTimeCtrl::IsClass(LPCTSTR lpszName)
{
    if (lstrcmpW(lpszName, L"datetimectrl") == 0)
        return TRUE;
    return CDuiNativeWnd::IsClass(lpszName);
}

LPCTSTR CDuiDateTimeCtrl::GetClassName()
{
    return L"datetimectrl";
}

BOOL CDuiDateTimeCtrl::OnInit()
{
    CDlgBase* pDialog = GetParentDialog();
    // Made hidden: once attached, the picker shows as the control does.
    auto* pPicker = new CDateTimeCtrl;
    if (!pDialog || !pPicker->Create(WS_CHILD, CRect(0, 0, 0, 0), pDialog, GetID())) {
        delete pPicker;
        return TRUE;
    }
    m_font.CreateFont(18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_STRING_PRECIS,
        CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    pPicker->SetFont(&m_font, TRUE);
    if (!SetNativeWnd(pPicker)) {
        pPicker->DestroyWindow();
        delete pPicker;
    }
    return TRUE;
}
