/*
 * Builds the horizontal bar on the shared scroll base by passing FALSE for vertical, and answers
 * to the element name "scrollh" before deferring any other name to the base.
 */
#include "framework/objects/CDuiScrollHorizontal.h"

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent) : CDuiScroll(hWnd, pParent, FALSE)
{
}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, FALSE, uID, rc, bIsVisible)
{
}

BOOL CDuiScrollHorizontal::IsClass(LPCTSTR lpszName)
{
    // The own name is tested first; any other name, null included, is left to CDuiScroll::IsClass.
    if (lpszName && wcscmp(lpszName, L"scrollh") == 0)
        return TRUE;
    return CDuiScroll::IsClass(lpszName);
}

LPCTSTR CDuiScrollHorizontal::GetClassName()
{
    return L"scrollh";
}
