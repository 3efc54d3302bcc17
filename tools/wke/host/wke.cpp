// The exported functions: each finds its view among those the library made (an unknown or
// destroyed handle does nothing and answers false) and hands the call on.
#include "wke.h"

#include "CWkeLibrary.h"
#include "CWkeView.h"

namespace {

// Every exported function runs as one call of the library, and no exception leaves it into the
// caller's frames (C or Win32): a failure of the library itself answers the failure value.
template <typename R, typename F> R LibraryCall(R failed, F&& body)
{
    // Made before the try, so the library call stays open while the body runs and while a failure
    // of it is answered.
    const CWkeLibrary::CCall call;
    try {
        return body();
    } catch (...) {
        ::OutputDebugStringW(L"wke: a call of the library failed\n");
        // A failure of any type is answered with the value the caller passed in: false, a null
        // handle or an empty rectangle.
        return failed;
    }
}

// A call on one view: an unknown or destroyed handle answers the failure value; a failure inside
// the view's work ends in its error page.
template <typename R, typename F> R ViewCall(wkeWebView handle, R failed, F&& body)
{
    // The view is looked up inside the library call, so a failure in the lookup also answers the
    // failure value instead of leaving.
    return LibraryCall(failed, [&]() -> R {
        CWkeView* view = CWkeLibrary::Instance().Find(handle);
        if (!view)
            return failed;
        // Starts as the failure value: if body throws, Guard catches it and shows the error page,
        // and the caller still gets the failure value.
        R result = failed;
        view->Guard([&] { result = body(*view); });
        return result;
    });
}

// For calls that answer nothing: the body is wrapped to answer true, which is then dropped, so an
// unknown handle or a failure simply does nothing.
template <typename F> void ViewCall(wkeWebView handle, F&& body)
{
    ViewCall(handle, false, [&](CWkeView& view) {
        body(view);
        return true;
    });
}

} // namespace

extern "C" {

void WKE_CALL wkeInitialize(void)
{
    // What Initialise answers is dropped, since the exported function returns nothing; a failure
    // only writes the debug message.
    LibraryCall(false, [] { return CWkeLibrary::Instance().Initialise(); });
}

void WKE_CALL wkeConfigure(const wkeSettings* /*settings*/)
{
    // No setting is defined yet: an all-zero block, or none, keeps the defaults.
}

void WKE_CALL wkeFinalize(void)
{
    LibraryCall(false, [] {
        // Finalise runs as one call of the library like any other; the true only gives LibraryCall
        // a result type.
        CWkeLibrary::Instance().Finalise();
        return true;
    });
}

const wchar_t* WKE_CALL wkeGetStringW(wkeString string)
{
    // A null string reads as empty; any other is taken as the std::wstring that CWkeView::String
    // wrapped, so the pointer lasts only as long as that text.
    return string ? reinterpret_cast<const std::wstring*>(string)->c_str() : L"";
}

wkeWebView WKE_CALL wkeCreateWebView(void)
{
    // wkeWebView() is the null handle, answered when making the view throws.
    return LibraryCall(wkeWebView(), [] {
        CWkeView* view = CWkeLibrary::Instance().CreateView();
        // CreateView may answer null, which passes through as a null handle.
        return view ? view->Handle() : nullptr;
    });
}

void WKE_CALL wkeDestroyWebView(wkeWebView view)
{
    LibraryCall(false, [&] {
        // Destroying goes through Find first, so an unknown or already destroyed handle is
        // ignored; it is not run under the view's Guard.
        if (CWkeView* own = CWkeLibrary::Instance().Find(view))
            CWkeLibrary::Instance().DestroyView(own);
        return true;
    });
}

void WKE_CALL wkeSetTransparent(wkeWebView view, bool transparent)
{
    ViewCall(view, [&](CWkeView& own) { own.SetTransparent(transparent); });
}

void WKE_CALL wkeSetHostWindow(wkeWebView view, HWND window)
{
    ViewCall(view, [&](CWkeView& own) { own.SetHostWindow(window); });
}

void WKE_CALL wkeOnTitleChanged(wkeWebView view, wkeTitleChangedCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnTitleChanged(callback, param); });
}

void WKE_CALL wkeOnURLChanged(wkeWebView view, wkeURLChangedCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnURLChanged(callback, param); });
}

void WKE_CALL wkeOnNavigation(wkeWebView view, wkeNavigationCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnNavigation(callback, param); });
}

void WKE_CALL wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnPaintUpdated(callback, param); });
}

void WKE_CALL wkeOnConsoleMessage(wkeWebView view, wkeConsoleMessageCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnConsoleMessage(callback, param); });
}

void WKE_CALL wkeOnDocumentReady(wkeWebView view, wkeDocumentReadyCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnDocumentReady(callback, param); });
}

void WKE_CALL wkeOnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback callback, void* param)
{
    ViewCall(view, [&](CWkeView& own) { own.OnLoadingFinish(callback, param); });
}

void WKE_CALL wkeLoadURLW(wkeWebView view, const wchar_t* url)
{
    // A null address is loaded as an empty one, where wkeLoadFileW loads nothing for a null name.
    ViewCall(view, [&](CWkeView& own) { own.LoadUrl(url ? url : L""); });
}

void WKE_CALL wkeLoadHTMLW(wkeWebView view, const wchar_t* html)
{
    ViewCall(view, [&](CWkeView& own) { own.LoadHtml(html ? html : L""); });
}

void WKE_CALL wkeLoadFileW(wkeWebView view, const wchar_t* fileName)
{
    // A null file name does nothing, without even looking up the view.
    if (!fileName)
        return;
    ViewCall(view, [&](CWkeView& own) { own.LoadFile(fileName); });
}

bool WKE_CALL wkeStopLoading(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.Stop(); });
}

bool WKE_CALL wkeReload(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.Reload(); });
}

bool WKE_CALL wkeCanGoBack(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.CanGoBack(); });
}

bool WKE_CALL wkeGoBack(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.GoBack(); });
}

bool WKE_CALL wkeCanGoForward(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.CanGoForward(); });
}

bool WKE_CALL wkeGoForward(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.GoForward(); });
}

void WKE_CALL wkeResize(wkeWebView view, int width, int height)
{
    ViewCall(view, [&](CWkeView& own) { own.Resize(width, height); });
}

void WKE_CALL wkeSetDirty(wkeWebView view, bool dirty)
{
    ViewCall(view, [&](CWkeView& own) { own.SetDirty(dirty); });
}

bool WKE_CALL wkeIsDirty(wkeWebView view)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.IsDirty(); });
}

void WKE_CALL wkePaint2(wkeWebView view, void* bits, int pitch)
{
    ViewCall(view, [&](CWkeView& own) { own.Paint(bits, pitch); });
}

bool WKE_CALL wkeFireMouseEvent(wkeWebView view, unsigned int message, int x, int y, unsigned int flags)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.FireMouse(message, x, y, flags); });
}

// Answers false for any handle, known or not, without making a library call.
bool WKE_CALL wkeFireContextMenuEvent(wkeWebView view, int /*x*/, int /*y*/, unsigned int /*flags*/)
{
    (void)view;
    return false;  // the page has no menu of its own
}

bool WKE_CALL wkeFireMouseWheelEvent(wkeWebView view, int /*x*/, int /*y*/, int delta, unsigned int /*flags*/)
{
    // Only the wheel's delta reaches the view; the pointer's place and the flags are dropped.
    return ViewCall(view, false, [&](CWkeView& own) { return own.FireWheel(delta); });
}

bool WKE_CALL wkeFireKeyDownEvent(wkeWebView view, unsigned int virtualKeyCode, unsigned int /*flags*/,
    bool /*systemKey*/)
{
    // Only the key code is passed on; the flags and the system-key mark are dropped.
    return ViewCall(view, false, [&](CWkeView& own) { return own.FireKeyDown(virtualKeyCode); });
}

bool WKE_CALL wkeFireKeyUpEvent(wkeWebView view, unsigned int /*virtualKeyCode*/, unsigned int /*flags*/,
    bool /*systemKey*/)
{
    (void)view;
    // Key releases are not passed on: every handle, known or not, answers false.
    return false;
}

bool WKE_CALL wkeFireKeyPressEvent(wkeWebView view, unsigned int charCode, unsigned int /*flags*/, bool /*systemKey*/)
{
    return ViewCall(view, false, [&](CWkeView& own) { return own.FireKeyPress(charCode); });
}

void WKE_CALL wkeSetFocus(wkeWebView view)
{
    // wkeSetFocus and wkeKillFocus share one method of the view, setting or clearing its focus.
    ViewCall(view, [&](CWkeView& own) { own.SetFocus(true); });
}

void WKE_CALL wkeKillFocus(wkeWebView view)
{
    ViewCall(view, [&](CWkeView& own) { own.SetFocus(false); });
}

wkeRect WKE_CALL wkeGetCaretRect(wkeWebView view)
{
    // An unknown handle, or a failure inside, answers an all-zero rectangle; a known view answers
    // its caret cut to the view's current size.
    return ViewCall(view, wkeRect {}, [&](CWkeView& own) { return own.CaretRect(); });
}

} // extern "C"
