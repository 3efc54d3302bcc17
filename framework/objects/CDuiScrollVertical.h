#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiScroll.h"

// The vertical scroll bar ("scrollv"): arrow buttons 1 (up) and 2 (down).
class DUIKIT_API CDuiScrollVertical : public CDuiScroll
{
public:
    // construction
    CDuiScrollVertical(HWND hWnd, CDuiObject* pParent);
    CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bIsVisible = TRUE);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
};
