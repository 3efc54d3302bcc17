// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CWkeLibrary.h"

#include "CWkeFetcher.h"
#include "CWkeView.h"

#include <curl/curl.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

const UINT kFetched = WM_APP + 1;
const UINT kFreeRetired = WM_APP + 2;
const wchar_t kWindowClass[] = L"wkeMessageWindow";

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
// ended with the process already, and joining them while the loader holds its lock could hang.
CWkeLibrary::~CWkeLibrary()
{
    if (m_bInitialised)
        (void)m_fetcher.release();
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
    wchar_t path[MAX_PATH] {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    m_programFolder.assign(path, n < MAX_PATH ? n : 0);
    const size_t slash = m_programFolder.rfind(L'\\');
    m_programFolder = slash == std::wstring::npos ? std::wstring() : m_programFolder.substr(0, slash + 1);
    m_fetcher.reset(new CWkeFetcher(m_hWnd, kFetched));
    m_bInitialised = true;
    return true;
}

void CWkeLibrary::Finalise()
{
    if (!m_bInitialised)
        return;
    m_bInitialised = false;
    for (CWkeView* view : m_views)
        delete view;
    m_views.clear();
    m_retired.clear();
    m_fetcher.reset();  // joins the workers
    // Fetches posted but not yet delivered are freed with the window's queue.
    MSG message;
    while (::PeekMessageW(&message, m_hWnd, kFetched, kFetched, PM_REMOVE))
        delete reinterpret_cast<CFetchResult*>(message.lParam);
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
    CWkeView* view = new CWkeView(*m_fetcher, m_programFolder, ++m_nLastViewId);
    m_views.insert(view);
    return view;
}

// A view may be destroyed from inside one of its own callbacks (a parent that closes on the
// loading-finished event): its handle is dead at once and it raises nothing more, but the
// object is freed only from the message loop, after the call that raised the callback is over.
void CWkeLibrary::DestroyView(CWkeView* view)
{
    if (!m_views.erase(view))
        return;
    view->Retire();
    m_retired.emplace_back(view);
    ::PostMessageW(m_hWnd, kFreeRetired, 0, 0);
}

LRESULT CALLBACK CWkeLibrary::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFreeRetired) {
        Instance().m_retired.clear();
        return 0;
    }
    if (message != kFetched)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    std::unique_ptr<CFetchResult> result(reinterpret_cast<CFetchResult*>(lParam));
    for (CWkeView* view : Instance().m_views)
        if (view->Id() == result->view) {
            view->OnFetched(std::move(result));
            break;
        }
    return 0;
}
