/*
 * Turns a bare address into a control by walking every open dialog's control tree, and later
 * re-checks that control with the same walk. Find remembers the dialog, its alive token, the id
 * and the name. Get needs the token still true and the address still in that dialog with the same
 * id and name, so the address is never read through before the walk matches it.
 */
#include "app/CControlRef.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <vector>

namespace {

// Depth first: each control is compared before its child controls and then its areas, so the first
// match in that order is returned.
CControlBase* FindAmong(std::vector<CControlBase*>& controls, const void* pAddress)
{
    for (CControlBase* pControl : controls) {
        if (pControl == pAddress)
            return pControl;
        if (CControlBase* pFound = FindAmong(pControl->GetControls(), pAddress))
            return pFound;
        if (CControlBase* pFound = FindAmong(pControl->GetAreas(), pAddress))
            return pFound;
    }
    return nullptr;
}

} // namespace

// construction

CControlRef CControlRef::Find(const void* pAddress)
{
    CControlRef ref;
    DuiSystem* pSystem = DuiSystem::Instance();
    if (!pAddress || !pSystem)
        return ref;
    // Dialogs are asked for by index 0, 1, 2 and so on until GetDuiDialog returns null; the first
    // dialog that holds the address wins.
    for (int i = 0; CDlgBase* pDialog = pSystem->GetDuiDialog(i); ++i) {
        if (CControlBase* pControl = FindIn(pDialog, pAddress)) {
            ref.m_pControl = pControl;
            ref.m_pDialog = pDialog;
            ref.m_spAlive = pDialog->GetAliveToken();
            ref.m_uID = pControl->GetID();
            ref.m_strName = pControl->GetName();
            break;
        }
    }
    return ref;
}

// attributes

CControlBase* CControlRef::Get() const
{
    if (!m_pControl || !m_spAlive || !*m_spAlive)
        return nullptr;
    CControlBase* pControl = FindIn(m_pDialog, m_pControl);
    // Another control made at the address of one that went is not the one remembered.
    if (!pControl || pControl->GetID() != m_uID || pControl->GetName() != m_strName)
        return nullptr;
    return pControl;
}

CString CControlRef::Describe() const
{
    CString strText;
    strText.Format(L"%s (%u)", m_strName.GetString(), m_uID);
    return strText;
}

CControlBase* CControlRef::FindIn(CDlgBase* pDialog, const void* pAddress)
{
    return pDialog ? FindAmong(pDialog->GetControls(), pAddress) : nullptr;
}
