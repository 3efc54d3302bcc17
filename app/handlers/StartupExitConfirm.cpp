/*
 * Asks the user to confirm leaving and, on OK, ends the given start-up dialog.
 */
#include "app/handlers/StartupExitConfirm.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"

BOOL ShowExitConfirm(CDuiObject* pDialogObject)
{
    auto* pDialog = dynamic_cast<CDlgBase*>(pDialogObject);
    if (!pDialog)
        return FALSE;
    const int nAnswer = CDlgBase::DuiMessageBox(pDialog, L"確認是否要離開程式", L"訊息通知", MB_OKCANCEL | MB_ICONHAND);
    if (nAnswer != IDOK)
        return FALSE;
    // The window may be gone once the modal box returns; OK still reports leaving.
    if (::IsWindow(pDialog->GetSafeHwnd()))
        pDialog->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndNo, 0);
    return TRUE;
}
