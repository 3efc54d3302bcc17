#include "framework/runtime/CHandOverWnd.h"
#include <algorithm>
#include <mutex>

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

bool RegisterHandOverClass(WNDPROC pfnWndProc)
{
    // Registered once per process; a thread-safe static keeps two first callers apart.
    static const bool bRegistered = [pfnWndProc] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = pfnWndProc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = kHandOverClass;
        return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return bRegistered;
}

// The windows that another thread waits for, each with its hook on its owning thread.
std::mutex& WaitingLock()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<CHandOverWnd*>& WaitingWindows()
{
    static std::vector<CHandOverWnd*> vecWindows;
    return vecWindows;
}

} // namespace

// construction

CHandOverWnd::~CHandOverWnd()
{
    Destroy();
}

BOOL CHandOverWnd::Create(HandOverProc pfnProc, void* pTarget)
{
    if (m_hWnd || m_hHook || !pfnProc)
        return FALSE;
    m_pfnProc = pfnProc;
    m_pTarget = pTarget;
    m_dwOwnerThread = ::GetCurrentThreadId();
    const HWND hWnd = MakeWindow();
    std::lock_guard<std::mutex> lock(WaitingLock());
    m_hWnd = hWnd;
    return hWnd != nullptr;
}

BOOL CHandOverWnd::Prepare(HandOverProc pfnProc, void* pTarget)
{
    if (!pfnProc)
        return FALSE;
    if (m_pfnProc == pfnProc && m_pTarget == pTarget && m_dwOwnerThread == ::GetCurrentThreadId())
        return TRUE;
    Destroy();
    m_pfnProc = pfnProc;
    m_pTarget = pTarget;
    m_dwOwnerThread = ::GetCurrentThreadId();
    // A thread message, which wakes this thread for the window, needs the thread's queue.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    return TRUE;
}

HWND CHandOverWnd::MakeWindow()
{
    if (!RegisterHandOverClass(&CHandOverWnd::WindowProc))
        return nullptr;
    const HWND hWnd = ::CreateWindowExW(0, kHandOverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(),
        nullptr);
    if (hWnd)
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return hWnd;
}

void CHandOverWnd::Destroy()
{
    HWND hWnd = nullptr;
    {
        std::lock_guard<std::mutex> lock(WaitingLock());
        DropHook();
        m_vecWaiting.clear();
        std::swap(hWnd, m_hWnd);
        m_pfnProc = nullptr;
        m_pTarget = nullptr;
    }
    if (!hWnd)
        return;
    // Cut the link first: a message still queued for the window must not reach this object.
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    if (!::DestroyWindow(hWnd))
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);  // another thread's window: let its own thread end it
}

// Called with the lock held.
void CHandOverWnd::DropHook()
{
    if (!m_hHook)
        return;
    ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
    std::vector<CHandOverWnd*>& vecWaiting = WaitingWindows();
    vecWaiting.erase(std::remove(vecWaiting.begin(), vecWaiting.end(), this), vecWaiting.end());
}

// operations

BOOL CHandOverWnd::Post(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return FALSE;
    return ::PostMessageW(hWnd, kHandOverMessage, wParam, lParam);
}

BOOL CHandOverWnd::PostLazily(WPARAM wParam, LPARAM lParam)
{
    const bool bOwner = ::GetCurrentThreadId() == m_dwOwnerThread;
    {
        std::lock_guard<std::mutex> lock(WaitingLock());
        if (!m_pfnProc)
            return FALSE;
        if (m_hWnd)
            return Post(m_hWnd, wParam, lParam);
        if (!bOwner) {
            m_vecWaiting.emplace_back(wParam, lParam);
            if (m_hHook || m_bMaking)
                return TRUE;   // the window is on its way and takes this message too
            m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &CHandOverWnd::GetMessageHook, ThisModule(), m_dwOwnerThread);
            if (m_hHook) {
                WaitingWindows().push_back(this);
                // WM_NULL means nothing to any loop that gets it after the hook has gone.
                if (::PostThreadMessageW(m_dwOwnerThread, WM_NULL, 0, 0))
                    return TRUE;
                DropHook();
            }
            m_vecWaiting.clear();
            return FALSE;
        }
    }
    MakeWindowHere();
    std::lock_guard<std::mutex> lock(WaitingLock());
    return Post(m_hWnd, wParam, lParam);
}

// On the owning thread. The messages that waited for the window are posted to it in their
// order; when it cannot be made they are dropped, as a post to a gone window would be.
void CHandOverWnd::MakeWindowHere()
{
    {
        std::lock_guard<std::mutex> lock(WaitingLock());
        if (m_hWnd || m_bMaking || !m_pfnProc)
            return;
        DropHook();
        m_bMaking = true;
    }
    const HWND hWnd = MakeWindow();
    std::vector<std::pair<WPARAM, LPARAM>> vecWaiting;
    {
        std::lock_guard<std::mutex> lock(WaitingLock());
        m_bMaking = false;
        m_hWnd = hWnd;
        vecWaiting.swap(m_vecWaiting);
    }
    for (const auto& message : vecWaiting)
        Post(hWnd, message.first, message.second);
}

void CHandOverWnd::MakeWindowsOfThisThread()
{
    std::vector<CHandOverWnd*> vecMine;
    {
        std::lock_guard<std::mutex> lock(WaitingLock());
        for (CHandOverWnd* pWnd : WaitingWindows()) {
            if (pWnd->m_dwOwnerThread == ::GetCurrentThreadId())
                vecMine.push_back(pWnd);
        }
    }
    // Only this thread destroys its windows: none of these goes while they are made.
    for (CHandOverWnd* pWnd : vecMine)
        pWnd->MakeWindowHere();
}

// Set by another thread on the owning thread; runs there for every message that any loop of
// that thread takes, removed by the first that makes the window.
LRESULT CALLBACK CHandOverWnd::GetMessageHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
        MakeWindowsOfThisThread();
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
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
