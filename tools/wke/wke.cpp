// The exported functions: each finds its view among those the library made (an unknown or
// destroyed handle does nothing and answers false) and hands the call on.
#include "wke.h"

#include "CWkeLibrary.h"
#include "CWkeView.h"

namespace {

// Each export below that takes a view looks it up here first and calls into the view only when the
// lookup gives a non-null pointer.
CWkeView* ViewOf(wkeWebView view)
{
    return CWkeLibrary::Instance().Find(view);
}

} // namespace

extern "C" {

void WKE_CALL wkeInitialize(void)
{
    // Hands on to the library's single instance; wkeFinalize below is its counterpart.
    CWkeLibrary::Instance().Initialise();
}

void WKE_CALL wkeConfigure(const wkeSettings* /*settings*/)
{
    // No setting is defined yet: an all-zero block, or none, keeps the defaults.
}

void WKE_CALL wkeFinalize(void)
{
    CWkeLibrary::Instance().Finalise();
}

const wchar_t* WKE_CALL wkeGetStringW(wkeString string)
{
    // A null string answers an empty literal, so a caller can use the result without checking it.
    // Otherwise the handle is read as a std::wstring, and the pointer stays usable only while that
    // string lives unchanged.
    return string ? reinterpret_cast<const std::wstring*>(string)->c_str() : L"";
}

wkeWebView WKE_CALL wkeCreateWebView(void)
{
    CWkeView* view = CWkeLibrary::Instance().CreateView();
    // When the library makes no view, a null handle is answered and Handle is never called.
    return view ? view->Handle() : nullptr;
}

void WKE_CALL wkeDestroyWebView(wkeWebView view)
{
    // Only a handle the library still finds is passed to DestroyView.
    if (CWkeView* own = ViewOf(view))
        CWkeLibrary::Instance().DestroyView(own);
}

void WKE_CALL wkeSetTransparent(wkeWebView view, bool transparent)
{
    // The flag goes to the view unchanged; as with the other setters here, an unknown handle is
    // ignored.
    if (CWkeView* own = ViewOf(view))
        own->SetTransparent(transparent);
}

void WKE_CALL wkeSetHostWindow(wkeWebView view, HWND window)
{
    if (CWkeView* own = ViewOf(view))
        own->SetHostWindow(window);
}

void WKE_CALL wkeOnTitleChanged(wkeWebView view, wkeTitleChangedCallback callback, void* param)
{
    // The callback and its param go to the view together; the callbacks set in the calls below are
    // handed on the same way.
    if (CWkeView* own = ViewOf(view))
        own->OnTitleChanged(callback, param);
}

void WKE_CALL wkeOnURLChanged(wkeWebView view, wkeURLChangedCallback callback, void* param)
{
    if (CWkeView* own = ViewOf(view))
        own->OnURLChanged(callback, param);
}

void WKE_CALL wkeOnNavigation(wkeWebView view, wkeNavigationCallback callback, void* param)
{
    if (CWkeView* own = ViewOf(view))
        own->OnNavigation(callback, param);
}

void WKE_CALL wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param)
{
    if (CWkeView* own = ViewOf(view))
        own->OnPaintUpdated(callback, param);
}

void WKE_CALL wkeOnConsoleMessage(wkeWebView view, wkeConsoleMessageCallback callback, void* param)
{
    if (CWkeView* own = ViewOf(view))
        own->OnConsoleMessage(callback, param);
}

void WKE_CALL wkeOnDocumentReady(wkeWebView view, wkeDocumentReadyCallback callback, void* param)
{
    if (CWkeView* own = ViewOf(view))
        own->OnDocumentReady(callback, param);
}

void WKE_CALL wkeOnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback callback, void* param)
{
    if (CWkeView* own = ViewOf(view))
        own->OnLoadingFinish(callback, param);
}

void WKE_CALL wkeLoadURLW(wkeWebView view, const wchar_t* url)
{
    // A null URL is loaded as an empty one rather than ignored.
    if (CWkeView* own = ViewOf(view))
        own->LoadUrl(url ? url : L"");
}

void WKE_CALL wkeLoadHTMLW(wkeWebView view, const wchar_t* html)
{
    // As with the URL, null HTML is loaded as empty text.
    if (CWkeView* own = ViewOf(view))
        own->LoadHtml(html ? html : L"");
}

void WKE_CALL wkeLoadFileW(wkeWebView view, const wchar_t* fileName)
{
    // Unlike the two loads above, a null file name loads nothing, and the view is not even looked
    // up.
    if (!fileName)
        return;
    if (CWkeView* own = ViewOf(view))
        own->LoadFile(fileName);
}

bool WKE_CALL wkeStopLoading(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    // The && stops at a missing view, so Stop is not called and false is answered; otherwise the
    // view's own answer is returned. The calls below that answer a bool work the same way.
    return own && own->Stop();
}

bool WKE_CALL wkeReload(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    return own && own->Reload();
}

bool WKE_CALL wkeCanGoBack(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    return own && own->CanGoBack();
}

bool WKE_CALL wkeGoBack(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    return own && own->GoBack();
}

bool WKE_CALL wkeCanGoForward(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    return own && own->CanGoForward();
}

bool WKE_CALL wkeGoForward(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    return own && own->GoForward();
}

void WKE_CALL wkeResize(wkeWebView view, int width, int height)
{
    if (CWkeView* own = ViewOf(view))
        own->Resize(width, height);
}

void WKE_CALL wkeSetDirty(wkeWebView view, bool dirty)
{
    if (CWkeView* own = ViewOf(view))
        own->SetDirty(dirty);
}

bool WKE_CALL wkeIsDirty(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    return own && own->IsDirty();
}

void WKE_CALL wkePaint2(wkeWebView view, void* bits, int pitch)
{
    // bits and pitch are passed on as given, with no check here.
    if (CWkeView* own = ViewOf(view))
        own->Paint(bits, pitch);
}

bool WKE_CALL wkeFireMouseEvent(wkeWebView view, unsigned int message, int x, int y, unsigned int flags)
{
    CWkeView* own = ViewOf(view);
    // All four values, flags included, go to the view.
    return own && own->FireMouse(message, x, y, flags);
}

// Answers false for any handle, valid or not, without a lookup.
bool WKE_CALL wkeFireContextMenuEvent(wkeWebView view, int /*x*/, int /*y*/, unsigned int /*flags*/)
{
    (void)view;
    return false;  // the page has no menu of its own
}

bool WKE_CALL wkeFireMouseWheelEvent(wkeWebView view, int /*x*/, int /*y*/, int delta, unsigned int /*flags*/)
{
    CWkeView* own = ViewOf(view);
    // Only delta reaches the view: the position and the flags are dropped.
    return own && own->FireWheel(delta);
}

bool WKE_CALL wkeFireKeyDownEvent(wkeWebView view, unsigned int virtualKeyCode, unsigned int /*flags*/,
    bool /*systemKey*/)
{
    CWkeView* own = ViewOf(view);
    // The flags and systemKey are dropped; only the virtual key code is handed on.
    return own && own->FireKeyDown(virtualKeyCode);
}

bool WKE_CALL wkeFireKeyUpEvent(wkeWebView view, unsigned int /*virtualKeyCode*/, unsigned int /*flags*/,
    bool /*systemKey*/)
{
    (void)view;
    // Key-up is never handed on: false for every handle.
    return false;
}

bool WKE_CALL wkeFireKeyPressEvent(wkeWebView view, unsigned int charCode, unsigned int /*flags*/, bool /*systemKey*/)
{
    CWkeView* own = ViewOf(view);
    // The character code goes on alone, like the key code above.
    return own && own->FireKeyPress(charCode);
}

void WKE_CALL wkeSetFocus(wkeWebView view)
{
    // Focus is given with true and taken away in wkeKillFocus with false, through the same
    // SetFocus.
    if (CWkeView* own = ViewOf(view))
        own->SetFocus(true);
}

void WKE_CALL wkeKillFocus(wkeWebView view)
{
    if (CWkeView* own = ViewOf(view))
        own->SetFocus(false);
}

wkeRect WKE_CALL wkeGetCaretRect(wkeWebView view)
{
    CWkeView* own = ViewOf(view);
    // With no view, an all-zero rectangle is answered.
    return own ? own->CaretRect() : wkeRect {};
}

} // extern "C"
