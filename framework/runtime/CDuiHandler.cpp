/*
 * Lookups for handlers: controls are found through DuiSystem relative to the object the handler
 * serves, and a control's dialog is found through the control.
 */
#include "framework/runtime/CDuiHandler.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"

// operations

CControlBase* CDuiHandler::GetControl(CString strControlName)
{
    return DuiSystem::GetControl(m_pDuiObject, strControlName);
}

CDlgBase* CDuiHandler::GetControlDialog(UINT uControlID)
{
    CControlBase* pControl = DuiSystem::GetControl(m_pDuiObject, uControlID);
    return pControl ? pControl->GetParentDialog(TRUE) : nullptr;
}
