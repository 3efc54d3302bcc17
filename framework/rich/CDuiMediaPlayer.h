#pragma once
#include "framework/rich/CDuiActiveX.h"

// The control of element "mediaplayer": Windows Media Player, playing the "url" given. A
// hidden player's window is hidden as well as its interface.
class DUIKIT_API CDuiMediaPlayer : public CDuiActiveX
{
public:
    // construction
    CDuiMediaPlayer(HWND hWnd, CDuiObject* pParent);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CControlBase overrides
    void SetControlWndVisible(BOOL bIsVisible) override;

    // CDuiActiveX overrides
    void SetDefaultCLSID() override;
    void SetControlProperties(IUnknown* pUnknown) override;
    HRESULT Navigate(CString strUrl) override;
};
