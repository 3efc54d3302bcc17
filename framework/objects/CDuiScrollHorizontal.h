#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiScroll.h"

// The horizontal scroll bar ("scrollh"): arrow buttons 3 (left) and 4 (right).
class DUIKIT_API CDuiScrollHorizontal : public CDuiScroll
{
public:
    // construction
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent);
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bIsVisible = TRUE);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
};
