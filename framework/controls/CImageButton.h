#pragma once
#include "framework/DuiKitApi.h"
#include "framework/controls/CDuiButton.h"

// The push button with its hover fade switched on: ten fade steps unless "maxindex"
// says otherwise. The scroll bars build their arrow buttons with the long constructor.
class DUIKIT_API CImageButton : public CDuiButton
{
public:
    // construction
    CImageButton(HWND hWnd, CDuiObject* pParent);
    CImageButton(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bAnimate = TRUE,
        CString strTitle = CString(), BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
};
