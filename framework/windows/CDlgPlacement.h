#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CRect.h"

class CDuiObject;
class CWnd;

// Where a new dialog window goes ("gravity"): 0 centred; 1 and 2 centred on its owner with
// its bottom on the owner's bottom or top; 3 to 6 against the rectangle of the object that
// opened it. Other values leave the window where it is.
class DUIKIT_API CDlgPlacement
{
public:
    static void PlaceByGravity(CWnd& wnd, int nGravity, CDuiObject* pParent);
    // The rectangle of a control as gravity 4 takes it: in a scrolled panel, moved up and left
    // by the panel's virtual offsets.
    static CRect ScrolledRect(CDuiObject* pParent, CRect rc);
};
