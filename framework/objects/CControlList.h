#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

class CControlBase;

// The look-ups and the clean-up that every holder of a control vector needs (dialogs,
// popups, container controls), written once.
class DUIKIT_API CControlList
{
public:
    typedef std::vector<CControlBase*> Vector;

    // The first control with the id (or name) in order; each element is tested itself, then
    // its children are searched.
    static CControlBase* Find(const Vector& controls, UINT uID);
    static CControlBase* Find(const Vector& controls, const CString& strName);
    // The same without descending into children.
    static CControlBase* FindDirect(const Vector& controls, UINT uID);
    static CControlBase* FindDirect(const Vector& controls, const CString& strName);
    // Every direct member whose id is uID. Taken as a copy: a control's action may change
    // the vector while the members are called.
    static Vector WithID(const Vector& controls, UINT uID);
    // Deletes every control. The vector is emptied first, so that a control whose destructor
    // looks into its owner finds no control already deleted.
    static void DeleteAll(Vector& controls);
};
