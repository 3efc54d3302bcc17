#include "app/handlers/CDuiHandlerPatch.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CDlgBase.h"

void CDuiHandlerPatch::OnInit()
{
    // Nothing to update yet: end the update dialog with OK at once.
    if (auto* pDlg = dynamic_cast<CDlgBase*>(m_pDuiObject))
        ::PostMessageW(pDlg->GetSafeHwnd(), DuiKit::kMsgEndDialog, IDOK, 0);
}
