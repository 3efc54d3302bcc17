#include "WkeStandIn.h"
#include <memory>

namespace WkeStandIn
{

namespace {

struct State
{
    std::vector<Call> calls;
    std::vector<std::unique_ptr<View>> views;
    int nInitialize { 0 };
    int nFinalize { 0 };
    bool bSettingsZero { false };
};

State& Get()
{
    static State state;
    return state;
}

void Note(const std::wstring& strText)
{
    Get().calls.push_back({ strText, ::GetCurrentThreadId() });
}

std::wstring Hex(unsigned int u)
{
    wchar_t sz[16] {};
    swprintf(sz, 16, L"%X", u);
    return sz;
}

View* ViewOf(Wke::View view)
{
    return static_cast<View*>(view);
}

void Initialize() { ++Get().nInitialize; Note(L"initialize"); }
void Configure(const void* settings)
{
    const unsigned char* pBytes = static_cast<const unsigned char*>(settings);
    bool bZero = pBytes != nullptr;
    for (size_t i = 0; bZero && i < Wke::kSettingsSize; ++i)
        bZero = pBytes[i] == 0;
    Get().bSettingsZero = bZero;
    Note(L"configure");
}
void Finalize() { ++Get().nFinalize; Note(L"finalize"); }
Wke::View CreateWebView()
{
    Get().views.push_back(std::make_unique<View>());
    Note(L"create");
    return Get().views.back().get();
}
void DestroyWebView(Wke::View) { Note(L"destroy"); }
void SetTransparent(Wke::View view, bool b) { ViewOf(view)->bTransparent = b; Note(std::wstring(L"transparent ") + (b ? L"1" : L"0")); }
void SetHostWindow(Wke::View, HWND) { Note(L"host"); }
void OnTitleChanged(Wke::View view, Wke::TitleChangedCallback cb, void* p) { ViewOf(view)->pfnTitle = cb; ViewOf(view)->pTitle = p; Note(L"on title"); }
void OnURLChanged(Wke::View view, Wke::URLChangedCallback cb, void* p) { ViewOf(view)->pfnUrl = cb; ViewOf(view)->pUrl = p; Note(L"on url"); }
void OnNavigation(Wke::View view, Wke::NavigationCallback cb, void* p) { ViewOf(view)->pfnNavigation = cb; ViewOf(view)->pNavigation = p; Note(L"on navigation"); }
void OnPaintUpdated(Wke::View view, Wke::PaintUpdatedCallback cb, void* p) { ViewOf(view)->pfnPaint = cb; ViewOf(view)->pPaint = p; Note(L"on paint"); }
void OnConsoleMessage(Wke::View, Wke::ConsoleMessageCallback, void*) { Note(L"on console"); }
void OnDocumentReady(Wke::View view, Wke::DocumentReadyCallback cb, void* p) { ViewOf(view)->pfnReady = cb; ViewOf(view)->pReady = p; Note(L"on ready"); }
void OnLoadingFinish(Wke::View view, Wke::LoadingFinishCallback cb, void* p) { ViewOf(view)->pfnFinish = cb; ViewOf(view)->pFinish = p; Note(L"on finish"); }
void LoadURLW(Wke::View, const wchar_t* psz) { Note(std::wstring(L"loadurl ") + psz); }
void LoadHTMLW(Wke::View, const wchar_t* psz) { Note(std::wstring(L"loadhtml ") + psz); }
void LoadFileW(Wke::View, const wchar_t* psz) { Note(std::wstring(L"loadfile ") + psz); }
void StopLoading(Wke::View) { Note(L"stop"); }
void Reload(Wke::View) { Note(L"reload"); }
bool CanGoBack(Wke::View) { Note(L"cangoback"); return true; }
bool GoBack(Wke::View) { Note(L"goback"); return true; }
bool CanGoForward(Wke::View) { Note(L"cangoforward"); return false; }
bool GoForward(Wke::View) { Note(L"goforward"); return false; }
void Resize(Wke::View view, int w, int h)
{
    ViewOf(view)->nWidth = w;
    ViewOf(view)->nHeight = h;
    ViewOf(view)->bDirty = true;
    Note(L"resize " + std::to_wstring(w) + L" " + std::to_wstring(h));
}
void SetDirty(Wke::View view, bool b) { ViewOf(view)->bDirty = b; }
bool IsDirty(Wke::View view) { return ViewOf(view)->bDirty; }
void Paint2(Wke::View view, void* bits, int)
{
    View* pView = ViewOf(view);
    const COLORREF cr = pView->crFill;
    const DWORD dwPixel = 0xFF000000 | (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
    DWORD* pPixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < pView->nWidth * pView->nHeight; ++i)
        pPixels[i] = dwPixel;
    pView->bDirty = false;
    Note(L"paint");
}
bool FireMouseEvent(Wke::View, unsigned int message, int x, int y, unsigned int flags)
{
    Note(L"mouse " + Hex(message) + L" " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " + Hex(flags));
    return true;
}
bool FireContextMenuEvent(Wke::View, int x, int y, unsigned int) { Note(L"menu " + std::to_wstring(x) + L" " + std::to_wstring(y)); return true; }
bool FireMouseWheelEvent(Wke::View, int x, int y, int delta, unsigned int)
{
    Note(L"wheel " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" " + std::to_wstring(delta));
    return true;
}
bool FireKeyUpEvent(Wke::View, unsigned int key, unsigned int, bool) { Note(L"keyup " + Hex(key)); return true; }
bool FireKeyDownEvent(Wke::View, unsigned int key, unsigned int flags, bool) { Note(L"keydown " + Hex(key) + L" " + Hex(flags)); return true; }
// Unhandled, as a page without a text field answers: the default handling comes next.
bool FireKeyPressEvent(Wke::View, unsigned int ch, unsigned int, bool) { Note(L"press " + Hex(ch)); return false; }
void SetFocus(Wke::View) { Note(L"focus"); }
void KillFocus(Wke::View) { Note(L"killfocus"); }
Wke::CaretRect GetCaretRect(Wke::View) { return Wke::CaretRect { 0, 0, 0, 0 }; }
const wchar_t* GetStringW(Wke::String s) { return static_cast<const wchar_t*>(s); }

Wke::String Str(const std::wstring& str)
{
    return const_cast<wchar_t*>(str.c_str());
}

} // namespace

Wke::Api MakeApi()
{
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

void Reset()
{
    State& state = Get();
    state.calls.clear();
    state.nInitialize = 0;
    state.nFinalize = 0;
    state.bSettingsZero = false;
}

const std::vector<Call>& Calls()
{
    return Get().calls;
}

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
View* LastView() { return Get().views.empty() ? nullptr : Get().views.back().get(); }
int ViewCount() { return static_cast<int>(Get().views.size()); }

bool RaiseNavigation(View* pView, const std::wstring& strUrl)
{
    return pView->pfnNavigation(pView, pView->pNavigation, 0, Str(strUrl));
}

void RaiseUrlChanged(View* pView, const std::wstring& strUrl)
{
    pView->pfnUrl(pView, pView->pUrl, Str(strUrl));
}

void RaiseTitleChanged(View* pView, const std::wstring& strTitle)
{
    pView->pfnTitle(pView, pView->pTitle, Str(strTitle));
}

void RaiseDocumentReady(View* pView, void* pValue)
{
    pView->pfnReady(pView, pView->pReady, pValue);
}

void RaiseLoadingFinished(View* pView, const std::wstring& strUrl, int nResult, const std::wstring& strReason)
{
    pView->pfnFinish(pView, pView->pFinish, Str(strUrl), nResult, Str(strReason));
}

void RaisePaintUpdated(View* pView, int x, int y, int cx, int cy)
{
    pView->pfnPaint(pView, pView->pPaint, nullptr, x, y, cx, cy);
}
}
