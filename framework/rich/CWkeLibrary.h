#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

// The web-view library's side of the bargain: its handles, the callbacks it raises on the
// user-interface thread, and the functions that wke.dll exports under these names.
namespace Wke
{
typedef void* View;     // one web view; pointer-sized, null = none
typedef void* String;   // a text owned by the library, read through GetStringW

struct CaretRect
{
    int x;
    int y;
    int w;
    int h;
};

// The settings block handed to wkeConfigure: all zero asks for the library's defaults.
const size_t kSettingsSize = 1236;

typedef void (*TitleChangedCallback)(View view, void* param, String title);
typedef void (*URLChangedCallback)(View view, void* param, String url);
typedef bool (*NavigationCallback)(View view, void* param, int navigationType, String url);
typedef void (*PaintUpdatedCallback)(View view, void* param, HDC hdc, int x, int y, int cx, int cy);
typedef void (*ConsoleMessageCallback)(View view, void* param, const void* message);
typedef void (*DocumentReadyCallback)(View view, void* param, void* value);
typedef void (*LoadingFinishCallback)(View view, void* param, String url, int result, String failedReason);

// Every export the web view calls; the library is usable only with all of them.
struct Api
{
    void (*Initialize)();
    void (*Configure)(const void* settings);
    void (*Finalize)();
    View (*CreateWebView)();
    void (*DestroyWebView)(View view);
    void (*SetTransparent)(View view, bool transparent);
    void (*SetHostWindow)(View view, HWND hWnd);
    void (*OnTitleChanged)(View view, TitleChangedCallback callback, void* param);
    void (*OnURLChanged)(View view, URLChangedCallback callback, void* param);
    void (*OnNavigation)(View view, NavigationCallback callback, void* param);
    void (*OnPaintUpdated)(View view, PaintUpdatedCallback callback, void* param);
    void (*OnConsoleMessage)(View view, ConsoleMessageCallback callback, void* param);
    void (*OnDocumentReady)(View view, DocumentReadyCallback callback, void* param);
    void (*OnLoadingFinish)(View view, LoadingFinishCallback callback, void* param);
    void (*LoadURLW)(View view, const wchar_t* url);
    void (*LoadHTMLW)(View view, const wchar_t* html);
    void (*LoadFileW)(View view, const wchar_t* path);
    void (*StopLoading)(View view);
    void (*Reload)(View view);
    bool (*CanGoBack)(View view);
    bool (*GoBack)(View view);
    bool (*CanGoForward)(View view);
    bool (*GoForward)(View view);
    void (*Resize)(View view, int width, int height);
    void (*SetDirty)(View view, bool dirty);
    bool (*IsDirty)(View view);
    void (*Paint2)(View view, void* bits, int pitch);
    bool (*FireMouseEvent)(View view, unsigned int message, int x, int y, unsigned int flags);
    bool (*FireContextMenuEvent)(View view, int x, int y, unsigned int flags);
    bool (*FireMouseWheelEvent)(View view, int x, int y, int delta, unsigned int flags);
    bool (*FireKeyUpEvent)(View view, unsigned int virtualKeyCode, unsigned int flags, bool systemKey);
    bool (*FireKeyDownEvent)(View view, unsigned int virtualKeyCode, unsigned int flags, bool systemKey);
    bool (*FireKeyPressEvent)(View view, unsigned int charCode, unsigned int flags, bool systemKey);
    void (*SetFocus)(View view);
    void (*KillFocus)(View view);
    CaretRect (*GetCaretRect)(View view);
    const wchar_t* (*GetStringW)(String string);
};
}

// wke.dll, loaded on first use from the program folder. It counts as present only when
// every export resolves; otherwise nothing of it is called, ever. The library is started
// once (by the first web view) and finalised once, only when it was started.
class DUIKIT_API CWkeLibrary
{
public:
    // construction
    // The library at strPath, loaded when first asked for.
    explicit CWkeLibrary(const CString& strPath);
    // A library whose functions are given rather than loaded (a stand-in).
    explicit CWkeLibrary(const Wke::Api& api);
    ~CWkeLibrary();
    CWkeLibrary(const CWkeLibrary&) = delete;
    CWkeLibrary& operator=(const CWkeLibrary&) = delete;

    // The process's library: wke.dll beside the program.
    static CWkeLibrary& Shared();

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
