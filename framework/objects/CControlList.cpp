/*
 * Looks up and deletes control pointers for whatever holds a vector of them. The lookups go by id
 * or by name, either down through each control's GetControl or over the direct members only.
 * WithID copies out every direct match, and DeleteAll empties the caller's vector before deleting.
 */
#include "framework/objects/CControlList.h"
#include "framework/objects/CControlBase.h"

CControlBase* CControlList::Find(const Vector& controls, UINT uID)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            return pControl;
        // The search is depth first: a control's whole subtree is searched before the next sibling
        // is tested. A match deep inside an earlier control therefore wins over a later direct
        // member with the same id.
        if (CControlBase* pFound = pControl->GetControl(uID))
            return pFound;
    }
    return nullptr;
}

CControlBase* CControlList::Find(const Vector& controls, const CString& strName)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetName() == strName)
            return pControl;
        // Same depth-first order as the id search; names compare by CString equality, so the match
        // is case-sensitive.
        if (CControlBase* pFound = pControl->GetControl(strName))
            return pFound;
    }
    return nullptr;
}

CControlBase* CControlList::FindDirect(const Vector& controls, UINT uID)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            return pControl;
    }
    return nullptr;
}

CControlBase* CControlList::FindDirect(const Vector& controls, const CString& strName)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetName() == strName)
            return pControl;
    }
    return nullptr;
}

CControlList::Vector CControlList::WithID(const Vector& controls, UINT uID)
{
    // Stays empty when no member has the id; the order of the matches is their order in the
    // vector.
    Vector targets;
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            targets.push_back(pControl);
    }
    return targets;
}

void CControlList::DeleteAll(Vector& controls)
{
    Vector owned;
    // After the swap the caller's vector is empty and owned holds every pointer, each deleted
    // once; owned's storage goes when the function returns.
    owned.swap(controls);
    for (CControlBase* pControl : owned)
        delete pControl;
}
