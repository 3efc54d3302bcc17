#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

#include "tools/wke/wke.h"

// The functions of wke.dll that the web view calls; the library is usable only with all of
// them.
namespace Wke
{
struct Api
{
    WKE_FN_Initialize Initialize;
    WKE_FN_Configure Configure;
    WKE_FN_Finalize Finalize;
    WKE_FN_CreateWebView CreateWebView;
    WKE_FN_DestroyWebView DestroyWebView;
    WKE_FN_SetTransparent SetTransparent;
    WKE_FN_SetHostWindow SetHostWindow;
    WKE_FN_OnTitleChanged OnTitleChanged;
    WKE_FN_OnURLChanged OnURLChanged;
    WKE_FN_OnNavigation OnNavigation;
    WKE_FN_OnPaintUpdated OnPaintUpdated;
    WKE_FN_OnConsoleMessage OnConsoleMessage;
    WKE_FN_OnDocumentReady OnDocumentReady;
    WKE_FN_OnLoadingFinish OnLoadingFinish;
    WKE_FN_LoadW LoadURLW;
    WKE_FN_LoadW LoadHTMLW;
    WKE_FN_LoadW LoadFileW;
    WKE_FN_ViewQuery StopLoading;
    WKE_FN_ViewQuery Reload;
    WKE_FN_ViewQuery CanGoBack;
    WKE_FN_ViewQuery GoBack;
    WKE_FN_ViewQuery CanGoForward;
    WKE_FN_ViewQuery GoForward;
    WKE_FN_Resize Resize;
    WKE_FN_SetDirty SetDirty;
    WKE_FN_IsDirty IsDirty;
    WKE_FN_Paint2 Paint2;
    WKE_FN_FireMouseEvent FireMouseEvent;
    WKE_FN_FireContextMenuEvent FireContextMenuEvent;
    WKE_FN_FireMouseWheelEvent FireMouseWheelEvent;
    WKE_FN_FireKeyEvent FireKeyUpEvent;
    WKE_FN_FireKeyEvent FireKeyDownEvent;
    WKE_FN_FireKeyEvent FireKeyPressEvent;
    WKE_FN_Focus SetFocus;
    WKE_FN_Focus KillFocus;
    WKE_FN_GetCaretRect GetCaretRect;
    WKE_FN_GetStringW GetStringW;
};
}

// wke.dll, loaded on first use from the program folder. It counts as present only when
// every export resolves; otherwise nothing of it is called, ever. The library is started
// once (by the first web view) and finalised once, only when it was started.
class DUIKIT_API CWkeLoader
{
public:
    // construction
    // The library at strPath, loaded when first asked for.
    explicit CWkeLoader(const CString& strPath);
    // A library whose functions are given rather than loaded (a stand-in).
    explicit CWkeLoader(const Wke::Api& api);
    ~CWkeLoader();
    CWkeLoader(const CWkeLoader&) = delete;
    CWkeLoader& operator=(const CWkeLoader&) = delete;

    // The process's library: wke.dll beside the program.
    static CWkeLoader& Shared();

    // attributes
    // The functions, loading the DLL at the first call; null when it is absent or short of
    // an export.
    const Wke::Api* GetApi();
    bool IsInitialized() const { return m_bInitialized; }

    // operations
    // Starts the library unless it has been started; false without the library.
    bool Initialize();
    // Finalises a started library, once; never loads it.
    void Finalize();

private:
    bool Load();

    // state
    CString m_strPath;
    HMODULE m_hModule { nullptr };
    Wke::Api m_api {};
    bool m_bTried { false };
    bool m_bLoaded { false };
    bool m_bInitialized { false };
    bool m_bFinalized { false };
};
