#include "framework/runtime/CHandOverWnd.h"

namespace {

const WCHAR kHandOverClass[] = L"DuiKitHandOverWnd";
const UINT kHandOverMessage = WM_APP + 1;

// Any address inside this module finds the module's own instance handle.
const int g_nModuleAnchor = 0;

HINSTANCE ThisModule()
{
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&g_nModuleAnchor), &hModule);
    return hModule;
}

} // namespace

// construction

CHandOverWnd::~CHandOverWnd()
{
    Destroy();
}

BOOL CHandOverWnd::Create(HandOverProc pfnProc, void* pTarget)
{
    if (m_hWnd || !pfnProc)
        return FALSE;

    // Registered once per process; a thread-safe static keeps two first callers apart.
    static const bool bRegistered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &CHandOverWnd::WindowProc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = kHandOverClass;
        return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!bRegistered)
        return FALSE;

    m_pfnProc = pfnProc;
    m_pTarget = pTarget;
    m_hWnd = ::CreateWindowExW(0, kHandOverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
    if (!m_hWnd)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return TRUE;
}

void CHandOverWnd::Destroy()
{
    if (!m_hWnd)
        return;
    // Cut the link first: a message still queued for the window must not reach this object.
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    if (!::DestroyWindow(m_hWnd))
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);  // another thread's window: let its own thread end it
    m_hWnd = nullptr;
}

// operations

BOOL CHandOverWnd::Post(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return FALSE;
    return ::PostMessageW(hWnd, kHandOverMessage, wParam, lParam);
}

LRESULT CALLBACK CHandOverWnd::WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != kHandOverMessage)
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    CHandOverWnd* pWnd = reinterpret_cast<CHandOverWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pWnd && pWnd->m_pfnProc)
        pWnd->m_pfnProc(pWnd->m_pTarget, wParam, lParam);  // may destroy pWnd: nothing follows
    return 0;
}
