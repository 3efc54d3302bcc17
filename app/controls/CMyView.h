#pragma once
// "myview": shows the window that a module makes for a view type and parameter. The
// control takes the window over (its base destroys the window and deletes its object) and
// keeps the application's view list in step: the window is listed when it is taken, and
// taken off the list when the control goes.
#include "framework/controls/CDuiNativeWnd.h"

class CMyView : public CDuiNativeWnd
{
public:
    // construction
    CMyView(HWND hWnd, CDuiObject* pParent);
    ~CMyView() override;

    // attributes
    CString GetViewType() const { return m_strType; }
    CString GetViewParam() const { return m_strParam; }

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL OnInit() override;

    // CControlBase overrides
    void HideControlWnd() override;
    void ShowControlWnd() override;

private:
    // A window object the module gave that could not be attached: its window (when it
    // still is one, and its own) is destroyed and the object deleted.
    static void DisposeUnattachedView(CWnd* pView);

    // state
    CString m_strType;
    CString m_strParam;
    CWnd* m_pListedView { nullptr };   // what was put on the view list (may be null)
    BOOL m_bListed { FALSE };
};
