/*
 * Finds the object above a framework object and the container that holds a control among its
 * siblings. GetHolder picks the accessor by testing IsClass in a fixed order. GetSiblingHost lists
 * the parent's containers that could hold the control, then returns the first one whose control or
 * area list has it.
 */
#include "framework/objects/DuiObjectTree.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlHost.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include <algorithm>

namespace {

// Searches by pointer, first in the control list and then in the area list, and is true if either
// list has it.
bool IsMember(const CControlHost& host, CControlBase* pControl)
{
    const CControlHost::Vector& controls = host.GetControls();
    const CControlHost::Vector& areas = host.GetAreas();
    return std::find(controls.begin(), controls.end(), pControl) != controls.end()
        || std::find(areas.begin(), areas.end(), pControl) != areas.end();
}

} // namespace

CDuiObject* DuiObjectTree::GetHolder(CDuiObject* pObject)
{
    if (!pObject)
        return nullptr;
    // Controls first: nearly every step of a walk is one, and a control answers IsClass
    // through its whole chain of class names before it says no.
    if (pObject->IsClass(L"control"))
        return static_cast<CControlBase*>(pObject)->GetParent();
    if (pObject->IsClass(L"dlg"))
        return static_cast<CDlgBase*>(pObject)->GetParentObject();
    if (pObject->IsClass(L"popup"))
        return static_cast<CDlgPopup*>(pObject)->GetParentObject();
    return nullptr;
}

CControlHost* DuiObjectTree::GetSiblingHost(CControlBase* pControl)
{
    CDuiObject* pParent = pControl ? pControl->GetParent() : nullptr;
    if (!pParent)
        return nullptr;
    // A dialog offers two containers, checked body first, so a control listed in both is reported
    // as the body's.
    CControlHost* candidates[2] = { nullptr, nullptr };
    if (pParent->IsClass(L"dlg")) {
        candidates[0] = &static_cast<CDlgBase*>(pParent)->GetBodyHost();
        candidates[1] = &static_cast<CDlgBase*>(pParent)->GetBaseHost();
    } else if (pParent->IsClass(L"popup")) {
        candidates[0] = &static_cast<CDlgPopup*>(pParent)->GetControlHost();
    } else if (pParent->IsClass(L"control")) {
        candidates[0] = &static_cast<CControlBase*>(pParent)->GetChildHost();
    }
    // An empty slot is skipped, as is the second slot for a popup or control parent.
    for (CControlHost* pHost : candidates) {
        if (pHost && IsMember(*pHost, pControl))
            return pHost;
    }
    return nullptr;
}
