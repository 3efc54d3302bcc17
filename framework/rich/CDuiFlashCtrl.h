#pragma once
#include "framework/rich/CDuiActiveX.h"

// The control of element "flash": the Shockwave Flash control, made only where its player
// is installed. Local security stays on and scripts of the movie reach only its own domain.
class DUIKIT_API CDuiFlashCtrl : public CDuiActiveX
{
public:
    // construction
    CDuiFlashCtrl(HWND hWnd, CDuiObject* pParent);
    // A new control, or null where no Flash player is installed (asked once per process).
    static CDuiFlashCtrl* Create(HWND hWnd, CDuiObject* pParent);
    // Whether the player's key names an existing player: its "PlayerPath" value, when it
    // has one, read bounded whatever the registry holds.
    static bool IsPlayerKeyValid(HKEY hKey);
    static bool IsPlayerInstalled();

    // attributes
    BOOL IsTransparent() const { return m_bTransparent; }
    CString GetVars() const { return m_strVars; }

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CDuiActiveX overrides
    void SetDefaultCLSID() override;
    void SetControlProperties(IUnknown* pUnknown) override;
    HRESULT Navigate(CString strUrl) override;

private:
    // state
    BOOL m_bTransparent { FALSE };
    CString m_strVars;
};
