// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CWkeLibrary.h"

#include "CGdiFontCache.h"
#include "CPageBuild.h"
#include "CPageBuilder.h"
#include "CWkeFetcher.h"
#include "CWkeView.h"
#include "WkeText.h"

#include <curl/curl.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

const UINT kFetched = WM_APP + 1;
const UINT kLayOut = WM_APP + 2;
const UINT kBuilt = WM_APP + 3;
const wchar_t kWindowClass[] = L"wkeMessageWindow";
const DWORD kLeaveBuildsMs = 1000;

HMODULE SelfModule()
{
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        kWindowClass, &self);
    return self;
}

} // namespace

CWkeLibrary& CWkeLibrary::Instance()
{
    static CWkeLibrary library;
    return library;
}

// Reached only when the program ends without finalising the library: its worker threads have
// ended with the process already, perhaps holding the fetcher's lock, and joining them while the
// loader holds its own lock could hang. The fetcher and every view, which would take that lock,
// are left to the end of the process.
CWkeLibrary::~CWkeLibrary()
{
    if (!m_bInitialised)
        return;
    (void)m_fetcher.release();
    (void)m_builder.release();
    (void)m_fonts.release();
    for (std::unique_ptr<CWkeView>& view : m_retired)
        (void)view.release();
    m_views.clear();
}

void CWkeLibrary::LeaveCall()
{
    if (--m_nCallDepth > 0 || m_retired.empty())
        return;
    // Freeing a view may not call back, but keep the list whole while it runs.
    std::vector<std::unique_ptr<CWkeView>> retired;
    retired.swap(m_retired);
}

CWkeView* CWkeLibrary::Find(void* handle) const
{
    CWkeView* view = static_cast<CWkeView*>(handle);
    return m_views.count(view) ? view : nullptr;
}

bool CWkeLibrary::Initialise()
{
    if (m_bInitialised)
        return true;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
        return false;
    curl_global_init(CURL_GLOBAL_ALL);
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = SelfModule();
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);  // already registered by an earlier start: fine
    m_hWnd = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, SelfModule(), nullptr);
    if (!m_hWnd) {
        curl_global_cleanup();
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        return false;
    }
    m_programFolder = ModuleFolder(nullptr);
    m_fetcher.reset(new CWkeFetcher(m_hWnd, kFetched));
    m_fonts.reset(new CGdiFontCache);
    m_builder.reset(new CPageBuilder(m_hWnd, kBuilt));
    m_bInitialised = true;
    return true;
}

// Finalising from inside a callback would free the view that raised it: refused.
void CWkeLibrary::Finalise()
{
    if (!m_bInitialised || m_nCallDepth > 1)
        return;
    m_bInitialised = false;
    for (CWkeView* view : m_views)
        delete view;
    m_views.clear();
    m_retired.clear();
    // Builds running are cancelled and their workers given a second. One that does not end (a
    // build that cannot see its cancel) is left to end on its own: it holds the page and the
    // builder's shared state and uses the fonts, which are kept for it (leaked with their GDI
    // handles); the module stays loaded, and it posts nothing once left.
    const bool ended = m_builder->Leave(kLeaveBuildsMs);
    m_builder.reset();
    MSG built;
    while (::PeekMessageW(&built, m_hWnd, kBuilt, kBuilt, PM_REMOVE))
        delete reinterpret_cast<CPageBuild*>(built.lParam);
    if (ended)
        m_fonts.reset();
    else
        (void)m_fonts.release();
    m_fetcher.reset();  // joins the workers
    // Fetches posted but not yet delivered are freed with the window's queue.
    MSG message;
    while (::PeekMessageW(&message, m_hWnd, kFetched, kFetched, PM_REMOVE))
        delete reinterpret_cast<CFetchResult*>(message.lParam);
    m_bLayOutPosted = false;
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    ::UnregisterClassW(kWindowClass, SelfModule());
    curl_global_cleanup();
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
}

CWkeView* CWkeLibrary::CreateView()
{
    if (!Initialise())
        return nullptr;
    CWkeView* view = new CWkeView(*m_fetcher, *m_builder, *m_fonts, m_programFolder, ++m_nLastViewId);
    m_views.insert(view);
    return view;
}

// A view may be destroyed from inside one of its own callbacks (a parent that closes on the
// loading-finished event): its handle is dead at once and it raises and fetches nothing more,
// but the object is freed only when the outermost call of the library has returned.
void CWkeLibrary::DestroyView(CWkeView* view)
{
    if (!m_views.erase(view))
        return;
    view->Retire();
    m_retired.emplace_back(view);
}

// No exception may leave through the system's frames: a view that fails while it takes its
// fetch drops its page.
LRESULT CALLBACK CWkeLibrary::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kFetched && message != kLayOut && message != kBuilt)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const CCall call;
    try {
        if (message == kFetched)
            Instance().OnFetched(lParam);
        else if (message == kBuilt)
            Instance().OnBuilt(lParam);
        else
            Instance().OnLayOut();
    } catch (...) {
        ::OutputDebugStringW(L"wke: a fetch could not be taken\n");
    }
    return 0;
}

void CWkeLibrary::RequestLayOut()
{
    if (!m_bLayOutPosted && m_hWnd)
        m_bLayOutPosted = ::PostMessageW(m_hWnd, kLayOut, 0, 0) != FALSE;
}

void CWkeLibrary::OnLayOut()
{
    m_bLayOutPosted = false;
    // A copy: a callback of one view may create or destroy another.
    const std::vector<CWkeView*> views(m_views.begin(), m_views.end());
    for (CWkeView* view : views)
        if (m_views.count(view))
            view->Guard([&] { view->LayOutPending(); });
}

void CWkeLibrary::OnFetched(LPARAM lParam)
{
    std::unique_ptr<CFetchResult> result(reinterpret_cast<CFetchResult*>(lParam));
    for (CWkeView* view : m_views)
        if (view->Id() == result->view) {
            view->Guard([&] { view->OnFetched(std::move(result)); });
            return;
        }
}

void CWkeLibrary::OnBuilt(LPARAM lParam)
{
    std::unique_ptr<CPageBuild> build(reinterpret_cast<CPageBuild*>(lParam));
    for (CWkeView* view : m_views)
        if (view->Id() == build->View()) {
            view->Guard([&] { view->OnBuilt(std::move(build)); });
            return;
        }
    // Its view is gone: the page is freed on the worker.
    m_builder->Discard(std::move(build));
}
