#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"

class CControlBase;
class CControlHost;
class CDuiObject;

// How the framework's objects hold one another: a control is held by its parent, a dialog
// or popup by the object that opened it. Every walk up from an object goes through here, and
// ends after kMaxDepth steps, so that a chain of holders that loops back cannot hang it.
class DUIKIT_API DuiObjectTree
{
public:
    // More holders than any skin nests or any chain of popups opens.
    static constexpr int kMaxDepth = 4096;

    // operations
    // The control's parent, or the object that opened the dialog or popup; null for any
    // other object.
    static CDuiObject* GetHolder(CDuiObject* pObject);
    // The first of pObject and its holders, in that order, that match accepts; null when
    // none does.
    template <class Match>
    static CDuiObject* FindUp(CDuiObject* pObject, Match match)
    {
        for (int nDepth = 0; pObject && nDepth < kMaxDepth; ++nDepth, pObject = GetHolder(pObject)) {
            if (match(pObject))
                return pObject;
        }
        return nullptr;
    }
    // The container the control is a member of (its siblings are the container's): its
    // parent's children, a popup's controls, a dialog's body or base; null when the parent
    // holds it in none of them.
    static CControlHost* GetSiblingHost(CControlBase* pControl);
};
