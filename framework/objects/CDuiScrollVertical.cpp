/*
 * Builds the vertical bar on the shared scroll base by passing TRUE for vertical, and answers to
 * the element name "scrollv" before deferring other names to the base.
 */
#include "framework/objects/CDuiScrollVertical.h"

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent) : CDuiScroll(hWnd, pParent, TRUE)
{
}

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, TRUE, uID, rc, bIsVisible)
{
}

BOOL CDuiScrollVertical::IsClass(LPCTSTR lpszName)
{
    // A null name skips the comparison and goes straight to CDuiScroll::IsClass.
    if (lpszName && wcscmp(lpszName, L"scrollv") == 0)
        return TRUE;
    return CDuiScroll::IsClass(lpszName);
}

LPCTSTR CDuiScrollVertical::GetClassName()
{
    return L"scrollv";
}
