// wke.dll: the web-view library of the client. It lays out and paints HTML and CSS pages into a
// 32-bit buffer, fetches pages and images over http/https on a worker thread and runs no scripts.
//
// Loading: every function is exported by its plain name (wke.def), with the C calling convention
// of the compiler (__cdecl), so GetProcAddress(module, "wkeLoadURLW") finds it on both the 32- and
// the 64-bit build. The pointer types below (WKE_FN_...) are what a caller casts the result to.
//
// Threads: call everything on one thread, the one that called wkeInitialize; it must run a message
// loop. Every callback is raised on that thread, from inside a call of the library or from the
// library's own work in that loop (a hidden message window of the library), never from a worker.
#pragma once

#include <windows.h>

#define WKE_CALL __cdecl

#ifdef __cplusplus
extern "C" {
#endif

// A view: pointer-sized, opaque; 0 is none.
typedef struct wkeWebViewTag* wkeWebView;
// A text owned by the library, valid during the callback that hands it over.
typedef struct wkeStringTag* wkeString;

// wkeConfigure's block; all zero is the default and is accepted as it is.
typedef struct wkeSettings {
    unsigned int mask;         // no bit is defined yet; kept 0
    unsigned char reserved[1232];
} wkeSettings;

typedef struct wkeRect {
    int x;
    int y;
    int w;
    int h;
} wkeRect;

typedef enum wkeNavigationType {
    WKE_NAVIGATION_TYPE_LINKCLICK = 0,
    WKE_NAVIGATION_TYPE_FORMSUBMITTE = 1,
    WKE_NAVIGATION_TYPE_BACKFORWARD = 2,
    WKE_NAVIGATION_TYPE_RELOAD = 3,
    WKE_NAVIGATION_TYPE_FORMRESUBMITT = 4,
    WKE_NAVIGATION_TYPE_OTHER = 5
} wkeNavigationType;

typedef enum wkeLoadingResult {
    WKE_LOADING_SUCCEEDED = 0,
    WKE_LOADING_FAILED = 1,
    WKE_LOADING_CANCELED = 2
} wkeLoadingResult;

typedef enum wkeConsoleLevel {
    WKE_CONSOLE_LEVEL_LOG = 1,
    WKE_CONSOLE_LEVEL_WARNING = 2,
    WKE_CONSOLE_LEVEL_ERROR = 3
} wkeConsoleLevel;

// Flags of mouse and context-menu events: the MK_ bits of the window message.
enum wkeMouseFlags {
    WKE_LBUTTON = 0x01,
    WKE_RBUTTON = 0x02,
    WKE_SHIFT = 0x04,
    WKE_CONTROL = 0x08,
    WKE_MBUTTON = 0x10
};

// Flags of key events: 0x4000 the key was down before (repeat), 0x100 an extended key.
enum wkeKeyFlags {
    WKE_EXTENDED = 0x0100,
    WKE_REPEAT = 0x4000
};

typedef void (WKE_CALL* wkeTitleChangedCallback)(wkeWebView view, void* param, wkeString title);
typedef void (WKE_CALL* wkeURLChangedCallback)(wkeWebView view, void* param, wkeString url);
// Returns false to refuse the navigation; the page then stays as it is.
typedef bool (WKE_CALL* wkeNavigationCallback)(wkeWebView view, void* param, wkeNavigationType type,
    wkeString url);
// hdc holds the view's whole picture; (x, y, cx, cy) is the part that changed.
typedef void (WKE_CALL* wkePaintUpdatedCallback)(wkeWebView view, void* param, HDC hdc, int x, int y,
    int cx, int cy);
typedef void (WKE_CALL* wkeConsoleMessageCallback)(wkeWebView view, void* param, wkeConsoleLevel level,
    wkeString message, wkeString sourceName, unsigned int line);
// info: the address of the document (a wkeString), for wkeGetStringW.
typedef void (WKE_CALL* wkeDocumentReadyCallback)(wkeWebView view, void* param, void* info);
// failedReason is an empty text on success.
typedef void (WKE_CALL* wkeLoadingFinishCallback)(wkeWebView view, void* param, wkeString url,
    wkeLoadingResult result, wkeString failedReason);

// ---- library ----
void WKE_CALL wkeInitialize(void);
void WKE_CALL wkeConfigure(const wkeSettings* settings);
void WKE_CALL wkeFinalize(void);
const wchar_t* WKE_CALL wkeGetStringW(wkeString string);

// ---- views ----
wkeWebView WKE_CALL wkeCreateWebView(void);
void WKE_CALL wkeDestroyWebView(wkeWebView view);
// Off (the default): the page is drawn on white and every pixel is opaque. On: the page's ground
// is not filled; each pixel's alpha says how much of the page covers it and its colour is
// premultiplied by it, ready to be blended over what lies beneath the view.
void WKE_CALL wkeSetTransparent(wkeWebView view, bool transparent);
void WKE_CALL wkeSetHostWindow(wkeWebView view, HWND window);

// ---- events ----
void WKE_CALL wkeOnTitleChanged(wkeWebView view, wkeTitleChangedCallback callback, void* param);
void WKE_CALL wkeOnURLChanged(wkeWebView view, wkeURLChangedCallback callback, void* param);
void WKE_CALL wkeOnNavigation(wkeWebView view, wkeNavigationCallback callback, void* param);
void WKE_CALL wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param);
void WKE_CALL wkeOnConsoleMessage(wkeWebView view, wkeConsoleMessageCallback callback, void* param);
void WKE_CALL wkeOnDocumentReady(wkeWebView view, wkeDocumentReadyCallback callback, void* param);
void WKE_CALL wkeOnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback callback, void* param);

// ---- loading and history ----
// Addresses: http:// and https://, and file:// or plain paths of files under the program's folder.
void WKE_CALL wkeLoadURLW(wkeWebView view, const wchar_t* url);
void WKE_CALL wkeLoadHTMLW(wkeWebView view, const wchar_t* html);
void WKE_CALL wkeLoadFileW(wkeWebView view, const wchar_t* fileName);
bool WKE_CALL wkeStopLoading(wkeWebView view);
bool WKE_CALL wkeReload(wkeWebView view);
bool WKE_CALL wkeCanGoBack(wkeWebView view);
bool WKE_CALL wkeGoBack(wkeWebView view);
bool WKE_CALL wkeCanGoForward(wkeWebView view);
bool WKE_CALL wkeGoForward(wkeWebView view);

// ---- painting ----
void WKE_CALL wkeResize(wkeWebView view, int width, int height);
void WKE_CALL wkeSetDirty(wkeWebView view, bool dirty);
bool WKE_CALL wkeIsDirty(wkeWebView view);
// bits: a 32-bit top-down buffer of the view's size (BGRA); pitch 0 means width * 4 bytes a row. A
// smaller buffer (made before the view last grew) is filled as far as its memory goes.
void WKE_CALL wkePaint2(wkeWebView view, void* bits, int pitch);

// ---- input (each returns whether the page handled it) ----
bool WKE_CALL wkeFireMouseEvent(wkeWebView view, unsigned int message, int x, int y, unsigned int flags);
bool WKE_CALL wkeFireContextMenuEvent(wkeWebView view, int x, int y, unsigned int flags);
bool WKE_CALL wkeFireMouseWheelEvent(wkeWebView view, int x, int y, int delta, unsigned int flags);
bool WKE_CALL wkeFireKeyDownEvent(wkeWebView view, unsigned int virtualKeyCode, unsigned int flags,
    bool systemKey);
bool WKE_CALL wkeFireKeyUpEvent(wkeWebView view, unsigned int virtualKeyCode, unsigned int flags,
    bool systemKey);
bool WKE_CALL wkeFireKeyPressEvent(wkeWebView view, unsigned int charCode, unsigned int flags,
    bool systemKey);
void WKE_CALL wkeSetFocus(wkeWebView view);
void WKE_CALL wkeKillFocus(wkeWebView view);
// The caret of the focused text input in view pixels; all zero when no input has the focus.
wkeRect WKE_CALL wkeGetCaretRect(wkeWebView view);

#ifdef __cplusplus
}  // extern "C"

// Pointer types for GetProcAddress.
typedef void (WKE_CALL* WKE_FN_Initialize)(void);
typedef void (WKE_CALL* WKE_FN_Configure)(const wkeSettings*);
typedef void (WKE_CALL* WKE_FN_Finalize)(void);
typedef const wchar_t* (WKE_CALL* WKE_FN_GetStringW)(wkeString);
typedef wkeWebView (WKE_CALL* WKE_FN_CreateWebView)(void);
typedef void (WKE_CALL* WKE_FN_DestroyWebView)(wkeWebView);
typedef void (WKE_CALL* WKE_FN_SetTransparent)(wkeWebView, bool);
typedef void (WKE_CALL* WKE_FN_SetHostWindow)(wkeWebView, HWND);
typedef void (WKE_CALL* WKE_FN_OnTitleChanged)(wkeWebView, wkeTitleChangedCallback, void*);
typedef void (WKE_CALL* WKE_FN_OnURLChanged)(wkeWebView, wkeURLChangedCallback, void*);
typedef void (WKE_CALL* WKE_FN_OnNavigation)(wkeWebView, wkeNavigationCallback, void*);
typedef void (WKE_CALL* WKE_FN_OnPaintUpdated)(wkeWebView, wkePaintUpdatedCallback, void*);
typedef void (WKE_CALL* WKE_FN_OnConsoleMessage)(wkeWebView, wkeConsoleMessageCallback, void*);
typedef void (WKE_CALL* WKE_FN_OnDocumentReady)(wkeWebView, wkeDocumentReadyCallback, void*);
typedef void (WKE_CALL* WKE_FN_OnLoadingFinish)(wkeWebView, wkeLoadingFinishCallback, void*);
typedef void (WKE_CALL* WKE_FN_LoadW)(wkeWebView, const wchar_t*);  // URL, HTML and file alike
typedef bool (WKE_CALL* WKE_FN_ViewQuery)(wkeWebView);           // stop, reload and the history
typedef void (WKE_CALL* WKE_FN_Resize)(wkeWebView, int, int);
typedef void (WKE_CALL* WKE_FN_SetDirty)(wkeWebView, bool);
typedef bool (WKE_CALL* WKE_FN_IsDirty)(wkeWebView);
typedef void (WKE_CALL* WKE_FN_Paint2)(wkeWebView, void*, int);
typedef bool (WKE_CALL* WKE_FN_FireMouseEvent)(wkeWebView, unsigned int, int, int, unsigned int);
typedef bool (WKE_CALL* WKE_FN_FireContextMenuEvent)(wkeWebView, int, int, unsigned int);
typedef bool (WKE_CALL* WKE_FN_FireMouseWheelEvent)(wkeWebView, int, int, int, unsigned int);
typedef bool (WKE_CALL* WKE_FN_FireKeyEvent)(wkeWebView, unsigned int, unsigned int, bool);  // down, up, press
typedef void (WKE_CALL* WKE_FN_Focus)(wkeWebView);  // set and kill
typedef wkeRect (WKE_CALL* WKE_FN_GetCaretRect)(wkeWebView);

static_assert(sizeof(wkeSettings) == 1236, "the settings block has its fixed size");
#endif
