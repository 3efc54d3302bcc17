#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"
#include "framework/rich/CRenderGDI.h"
#include "framework/rich/CWkeLoader.h"
#include <functional>
#include <memory>

// Codes of the web view's notification (message code DuiKit::kNotifyWebView, in wParam).
namespace WkeViewNotify
{
const UINT kURLChanged = 100;        // lParam: the new URL (const wchar_t*)
const UINT kTitleChanged = 101;      // lParam: the new title (const wchar_t*)
const UINT kDocumentReady = 102;     // lParam: the library's value, unchanged
const UINT kLoadingFinished = 103;   // lParam: a WkeLoadingFinished*
const UINT kNavigation = 104;        // lParam: the target URL (const wchar_t*)
}

// lParam of kLoadingFinished: valid while the parent handles the notification. The texts
// belong to the library.
struct WkeLoadingFinished
{
    const wchar_t* pszUrl;
    int nResult;
    const wchar_t* pszFailedReason;
};

// Element "wkeview": a web page inside a dialog. The page is run by the web-view library;
// the control owns one view of it, a child window that takes the page's input, and the
// picture the library paints. Without the library the control creates nothing and draws
// nothing. Every call into the library runs on the thread of the control's window.
class DUIKIT_API CDuiWkeView : public CControlBase
{
public:
    // construction
    CDuiWkeView(HWND hWnd, CDuiObject* pParent);
    // The same on a given library (a stand-in, or one loaded from elsewhere).
    CDuiWkeView(HWND hWnd, CDuiObject* pParent, CWkeLoader& library);
    ~CDuiWkeView() override;

    // attributes
    wkeWebView GetView() const { return m_view; }
    HWND GetViewWindow() const { return m_hNativeWnd; }
    BOOL IsCreated() const { return m_bCreated; }
    BOOL IsTransparent() const { return m_bTransparent; }
    CString GetUrl() const { return m_strUrl; }
    CString GetHtml() const { return m_strHtml; }
    const CRenderGDI& GetRenderer() const { return m_render; }
    // Pages may come from http and https addresses and from files under the program folder.
    static bool IsNavigationAllowed(const CString& strUrl);

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetControlWndVisible(BOOL bIsVisible) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlTimer() override;

    // operations
    virtual void Navigate(CString strUrl);
    virtual void LoadHtml(CString strHtml);
    virtual void LoadFile(CString strPath);
    virtual void StopLoading();
    virtual bool CanGoBack();
    virtual bool GoBack();
    virtual bool CanGoForward();
    virtual bool GoForward();
    virtual bool Reload();
    virtual LRESULT WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    // Runs a call of the library, which may notify the parent; true while the control still
    // exists after it.
    template <typename F> bool CallLibrary(F&& call)
    {
        const std::shared_ptr<bool> pAlive = m_pAlive;
        call();
        return *pAlive;
    }
    bool CreateView();
    bool CreateViewWindow();
    void ReleaseWindow();
    void Render();
    // Fires an input event at the library, then renders, unless the parent deleted the control.
    LRESULT AfterEvent(const std::function<bool()>& fire, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnKeyDownMessage(WPARAM wParam, LPARAM lParam);
    void PlaceCandidateWindow(HWND hWnd);
    CDlgBase* GetDialog();
    bool IsDialogFocus();
    const wchar_t* Text(wkeString string) const;

    static LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static void WKE_CALL OnTitleChanged(wkeWebView view, void* param, wkeString title);
    static void WKE_CALL OnURLChanged(wkeWebView view, void* param, wkeString url);
    static bool WKE_CALL OnNavigation(wkeWebView view, void* param, wkeNavigationType type, wkeString url);
    static void WKE_CALL OnPaintUpdated(wkeWebView view, void* param, HDC hdc, int x, int y, int cx, int cy);
    static void WKE_CALL OnConsoleMessage(wkeWebView view, void* param, wkeConsoleLevel level, wkeString message,
        wkeString sourceName, unsigned int line);
    static void WKE_CALL OnDocumentReady(wkeWebView view, void* param, void* value);
    static void WKE_CALL OnLoadingFinish(wkeWebView view, void* param, wkeString url, wkeLoadingResult result,
        wkeString failedReason);

    // state
    CWkeLoader& m_library;
    const Wke::Api* m_pApi { nullptr };     // null without the library
    BOOL m_bCreated { FALSE };
    BOOL m_bCreating { FALSE };
    BOOL m_bDelayCreate { FALSE };
    BOOL m_bTransparent { FALSE };
    wkeWebView m_view { nullptr };
    CRenderGDI m_render;
    CString m_strUrl;
    CString m_strHtml;
    int m_nPaintUpdates { 0 };
    // False once the control is destroyed; held across a library call, whose events the parent
    // may answer by deleting the control.
    std::shared_ptr<bool> m_pAlive { std::make_shared<bool>(true) };
};
