#include "WkeStandIn.h"
#include <memory>

namespace WkeStandIn
{

namespace {

struct State
{
    // The log in call order, read by Calls and CallsStartingWith.
    std::vector<Call> calls;
    // Held through unique_ptr so a View's address, which is its handle, stays the same when the
    // vector grows. Entries are never removed, neither by DestroyWebView nor by Reset.
    std::vector<std::unique_ptr<View>> views;
    int nInitialize { 0 };
    int nFinalize { 0 };
    // Set by Configure: true only when a non-null settings block was all zero bytes.
    bool bSettingsZero { false };
    // When true, FinishInside raises the registered finished-load callback from inside loads,
    // history steps, stops and some input calls.
    bool bFinishInsideCalls { false };
};

// A function-local static, built on first use, so the state exists before any Api function or test
// query touches it.
State& Get()
{
    static State state;
    return state;
}

// Tags each entry with GetCurrentThreadId so a test can check which thread the control called
// from.
void Note(const std::wstring& strText)
{
    Get().calls.push_back({ strText, ::GetCurrentThreadId() });
}

// Upper-case hexadecimal with no prefix or padding: 0x201 gives "201" and 0x2E gives "2E". Sixteen
// characters hold any 32-bit value.
std::wstring Hex(unsigned int u)
{
    wchar_t sz[16] {};
    swprintf(sz, 16, L"%X", u);
    return sz;
}

// A handle and its View are the same pointer, cast in either direction.
View* ViewOf(wkeWebView view)
{
    return reinterpret_cast<View*>(view);
}

wkeWebView Handle(View* pView)
{
    return reinterpret_cast<wkeWebView>(pView);
}

// As the library does for a page it has at hand: the load finishes inside the call.
void FinishInside(wkeWebView view)
{
    // Does nothing unless the switch is on and a finish callback was registered, so by default a
    // load never finishes. The url and reason are wide literals passed as wkeString and read back
    // through GetStringW.
    View* pView = ViewOf(view);
    if (Get().bFinishInsideCalls && pView && pView->pfnFinish)
        pView->pfnFinish(view, pView->pFinish, reinterpret_cast<wkeString>(const_cast<wchar_t*>(L"about:blank")),
            WKE_LOADING_SUCCEEDED, reinterpret_cast<wkeString>(const_cast<wchar_t*>(L"")));
}

void Initialize() { ++Get().nInitialize; Note(L"initialize"); }
void Configure(const wkeSettings* settings)
{
    // Checks all sizeof(wkeSettings) bytes of the block; a null pointer counts as not zero.
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(settings);
    bool bZero = pBytes != nullptr;
    for (size_t i = 0; bZero && i < sizeof(wkeSettings); ++i)
        bZero = pBytes[i] == 0;
    Get().bSettingsZero = bZero;
    Note(L"configure");
}
void Finalize() { ++Get().nFinalize; Note(L"finalize"); }
wkeWebView CreateWebView()
{
    // Each call adds a View with the header's defaults: dirty, not transparent, zero size and no
    // callbacks.
    Get().views.push_back(std::make_unique<View>());
    Note(L"create");
    return Handle(Get().views.back().get());
}
// Only logged. The View stays in State, so the handle still points at live memory.
void DestroyWebView(wkeWebView) { Note(L"destroy"); }
void SetTransparent(wkeWebView view, bool b) { ViewOf(view)->bTransparent = b; Note(std::wstring(L"transparent ") + (b ? L"1" : L"0")); }
void SetHostWindow(wkeWebView, HWND) { Note(L"host"); }
void OnTitleChanged(wkeWebView view, wkeTitleChangedCallback cb, void* p) { ViewOf(view)->pfnTitle = cb; ViewOf(view)->pTitle = p; Note(L"on title"); }
void OnURLChanged(wkeWebView view, wkeURLChangedCallback cb, void* p) { ViewOf(view)->pfnUrl = cb; ViewOf(view)->pUrl = p; Note(L"on url"); }
void OnNavigation(wkeWebView view, wkeNavigationCallback cb, void* p) { ViewOf(view)->pfnNavigation = cb; ViewOf(view)->pNavigation = p; Note(L"on navigation"); }
void OnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback cb, void* p) { ViewOf(view)->pfnPaint = cb; ViewOf(view)->pPaint = p; Note(L"on paint"); }
void OnConsoleMessage(wkeWebView, wkeConsoleMessageCallback, void*) { Note(L"on console"); }
void OnDocumentReady(wkeWebView view, wkeDocumentReadyCallback cb, void* p) { ViewOf(view)->pfnReady = cb; ViewOf(view)->pReady = p; Note(L"on ready"); }
void OnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback cb, void* p) { ViewOf(view)->pfnFinish = cb; ViewOf(view)->pFinish = p; Note(L"on finish"); }
void LoadURLW(wkeWebView view, const wchar_t* psz) { Note(std::wstring(L"loadurl ") + psz); FinishInside(view); }
void LoadHTMLW(wkeWebView view, const wchar_t* psz) { Note(std::wstring(L"loadhtml ") + psz); FinishInside(view); }
void LoadFileW(wkeWebView view, const wchar_t* psz) { Note(std::wstring(L"loadfile ") + psz); FinishInside(view); }
bool StopLoading(wkeWebView view) { Note(L"stop"); FinishInside(view); return true; }
bool Reload(wkeWebView view) { Note(L"reload"); FinishInside(view); return true; }
// Fixed answers: going back is reported possible, going forward is not, and GoForward itself
// returns false.
bool CanGoBack(wkeWebView) { Note(L"cangoback"); return true; }
bool GoBack(wkeWebView view) { Note(L"goback"); FinishInside(view); return true; }
bool CanGoForward(wkeWebView) { Note(L"cangoforward"); return false; }
bool GoForward(wkeWebView view) { Note(L"goforward"); FinishInside(view); return false; }
// Stores the size that Paint2 fills and marks the view dirty, logging for example "resize 100 80".
void Resize(wkeWebView view, int w, int h)
{
    ViewOf(view)->nWidth = w;
    ViewOf(view)->nHeight = h;
    ViewOf(view)->bDirty = true;
    Note(L"resize " + std::to_wstring(w) + L" " + std::to_wstring(h));
}
void SetDirty(wkeWebView view, bool b) { ViewOf(view)->bDirty = b; }
bool IsDirty(wkeWebView view) { return ViewOf(view)->bDirty; }
void Paint2(wkeWebView view, void* bits, int)
{
    View* pView = ViewOf(view);
    const COLORREF cr = pView->crFill;
    // Reorders the COLORREF, which keeps red in its low byte, into an opaque 0xAARRGGBB pixel:
    // RGB(0xE5, 0x39, 0x35) becomes 0xFFE53935.
    const DWORD dwPixel = 0xFF000000 | (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
    DWORD* pPixels = static_cast<DWORD*>(bits);
    // Writes nWidth * nHeight pixels row after row with no padding and ignores the third argument,
    // so the buffer must hold at least that many DWORDs.
    for (int i = 0; i < pView->nWidth * pView->nHeight; ++i)
        pPixels[i] = dwPixel;
    // A paint leaves the view clean until Resize, SetDirty or a test sets bDirty again.
    pView->bDirty = false;
    Note(L"paint");
}
bool FireMouseEvent(wkeWebView view, unsigned int message, int x, int y, unsigned int flags)
{
    // Logs the message and flags in hex and the coordinates in decimal, for example "mouse 201 10
    // 12 1".
    Note(L"mouse " + Hex(message) + L" " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " + Hex(flags));
    FinishInside(view);
    return true;
}
// Logs only the position and never finishes a load.
bool FireContextMenuEvent(wkeWebView, int x, int y, unsigned int) { Note(L"menu " + std::to_wstring(x) + L" " + std::to_wstring(y)); return true; }
bool FireMouseWheelEvent(wkeWebView view, int x, int y, int delta, unsigned int)
{
    Note(L"wheel " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " + std::to_wstring(delta));
    FinishInside(view);
    return true;
}
// KeyUp logs only the key and never finishes a load, unlike KeyDown and KeyPress.
bool FireKeyUpEvent(wkeWebView, unsigned int key, unsigned int, bool) { Note(L"keyup " + Hex(key)); return true; }
bool FireKeyDownEvent(wkeWebView view, unsigned int key, unsigned int flags, bool) { Note(L"keydown " + Hex(key) + L" " + Hex(flags)); FinishInside(view); return true; }
// Unhandled, as a page without a text field answers: the default handling comes next.
bool FireKeyPressEvent(wkeWebView view, unsigned int ch, unsigned int, bool) { Note(L"press " + Hex(ch)); FinishInside(view); return false; }
void SetFocus(wkeWebView view) { Note(L"focus"); FinishInside(view); }
void KillFocus(wkeWebView) { Note(L"killfocus"); }
// Always an empty rectangle at the origin.
wkeRect GetCaretRect(wkeWebView) { return wkeRect { 0, 0, 0, 0 }; }
// The reverse of Str and of the casts in FinishInside, because a wkeString here is a
// wide-character pointer.
const wchar_t* GetStringW(wkeString s) { return reinterpret_cast<const wchar_t*>(s); }

// Borrows str's buffer, so the result is valid only while str lives unchanged. The Raise functions
// keep this by using it within the call.
wkeString Str(const std::wstring& str)
{
    return reinterpret_cast<wkeString>(const_cast<wchar_t*>(str.c_str()));
}

} // namespace

Wke::Api MakeApi()
{
    // Value-initialised, so any member not assigned below stays null.
    Wke::Api api {};
    api.Initialize = Initialize;
    api.Configure = Configure;
    api.Finalize = Finalize;
    api.CreateWebView = CreateWebView;
    api.DestroyWebView = DestroyWebView;
    api.SetTransparent = SetTransparent;
    api.SetHostWindow = SetHostWindow;
    api.OnTitleChanged = OnTitleChanged;
    api.OnURLChanged = OnURLChanged;
    api.OnNavigation = OnNavigation;
    api.OnPaintUpdated = OnPaintUpdated;
    api.OnConsoleMessage = OnConsoleMessage;
    api.OnDocumentReady = OnDocumentReady;
    api.OnLoadingFinish = OnLoadingFinish;
    api.LoadURLW = LoadURLW;
    api.LoadHTMLW = LoadHTMLW;
    api.LoadFileW = LoadFileW;
    api.StopLoading = StopLoading;
    api.Reload = Reload;
    api.CanGoBack = CanGoBack;
    api.GoBack = GoBack;
    api.CanGoForward = CanGoForward;
    api.GoForward = GoForward;
    api.Resize = Resize;
    api.SetDirty = SetDirty;
    api.IsDirty = IsDirty;
    api.Paint2 = Paint2;
    api.FireMouseEvent = FireMouseEvent;
    api.FireContextMenuEvent = FireContextMenuEvent;
    api.FireMouseWheelEvent = FireMouseWheelEvent;
    api.FireKeyUpEvent = FireKeyUpEvent;
    api.FireKeyDownEvent = FireKeyDownEvent;
    api.FireKeyPressEvent = FireKeyPressEvent;
    api.SetFocus = SetFocus;
    api.KillFocus = KillFocus;
    api.GetCaretRect = GetCaretRect;
    api.GetStringW = GetStringW;
    return api;
}

void FinishLoadsInsideCalls(bool bOn)
{
    Get().bFinishInsideCalls = bOn;
}

// Also turns the finish-inside switch off. The views are left untouched, so LastView and ViewCount
// still see views made in earlier cases.
void Reset()
{
    State& state = Get();
    state.calls.clear();
    state.bFinishInsideCalls = false;
    state.nInitialize = 0;
    state.nFinalize = 0;
    state.bSettingsZero = false;
}

const std::vector<Call>& Calls()
{
    return Get().calls;
}

// An empty prefix matches every call. The compare uses only what a shorter text has, so "lo" never
// matches the prefix "load".
std::vector<std::wstring> CallsStartingWith(const std::wstring& strPrefix)
{
    std::vector<std::wstring> result;
    for (const Call& call : Get().calls) {
        if (call.strText.compare(0, strPrefix.size(), strPrefix) == 0)
            result.push_back(call.strText);
    }
    return result;
}

int InitializeCount() { return Get().nInitialize; }
int FinalizeCount() { return Get().nFinalize; }
bool SettingsWereZero() { return Get().bSettingsZero; }
// The newest view, or null before any was made; after Reset this may still be a view from an
// earlier case.
View* LastView() { return Get().views.empty() ? nullptr : Get().views.back().get(); }
int ViewCount() { return static_cast<int>(Get().views.size()); }

// Calls the navigation callback as a link click and returns its answer. The control must have
// subscribed first, because the pointer is called without a check.
bool RaiseNavigation(View* pView, const std::wstring& strUrl)
{
    return pView->pfnNavigation(Handle(pView), pView->pNavigation, WKE_NAVIGATION_TYPE_LINKCLICK, Str(strUrl));
}

void RaiseUrlChanged(View* pView, const std::wstring& strUrl)
{
    pView->pfnUrl(Handle(pView), pView->pUrl, Str(strUrl));
}

void RaiseTitleChanged(View* pView, const std::wstring& strTitle)
{
    pView->pfnTitle(Handle(pView), pView->pTitle, Str(strTitle));
}

// The pointer is passed through unchanged as the event's value.
void RaiseDocumentReady(View* pView, void* pValue)
{
    pView->pfnReady(Handle(pView), pView->pReady, pValue);
}

// nResult is cast straight to wkeLoadingResult.
void RaiseLoadingFinished(View* pView, const std::wstring& strUrl, int nResult, const std::wstring& strReason)
{
    pView->pfnFinish(Handle(pView), pView->pFinish, Str(strUrl), static_cast<wkeLoadingResult>(nResult), Str(strReason));
}

// Passes no pixel data, only the rectangle.
void RaisePaintUpdated(View* pView, int x, int y, int cx, int cy)
{
    pView->pfnPaint(Handle(pView), pView->pPaint, nullptr, x, y, cx, cy);
}
}
