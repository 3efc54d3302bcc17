#pragma once
#include "framework/rich/CDuiActiveX.h"

// The control of element "webbrowser": the WebBrowser control, whose events its site
// receives and, when "duimsg" names "invoke", hands to the parent. It goes only where the web
// view goes: the navigation policy the wke library and the "wkeview" control keep.
class DUIKIT_API CDuiWebBrowserCtrl : public CDuiActiveX
{
public:
    // construction
    CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* pParent);

    // attributes
    BOOL IsEventsToParent() const { return m_bEventsToParent; }
    // A web address (http, https) or a file under the program's folder, as the navigation
    // policy allows.
    static bool IsNavigationAllowed(const CString& strUrl);
    // The address "file://" names: a relative file under the skin's folder; anything else as given.
    static CString ResolveUrl(const CString& strUrl);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CControlBase overrides
    BOOL GetEventMsgByName(LPCTSTR lpszName) override;

    // CDuiActiveX overrides
    void SetDefaultCLSID() override;
    CActiveXCtrl* CreateSite() override;
    void OnControlCreated() override;
    HRESULT Navigate(CString strUrl) override;

private:
    // state
    BOOL m_bEventsToParent { FALSE };
};
