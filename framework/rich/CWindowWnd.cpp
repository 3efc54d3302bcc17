/*
 * Runs a Win32 window through a C++ object: Create registers either a fresh class or a renamed
 * copy of an existing one, and passes the object as the creation parameter. Both static procedures
 * go through Attach, which stores the object at WM_NCCREATE in the user data or in a property.
 * They then go through Dispatch, which hands messages to HandleMessage until WM_NCDESTROY unlinks
 * the object. Messages that no handler takes go to the procedure held in m_OldWndProc.
 */
#include "framework/rich/CWindowWnd.h"

namespace {

const WCHAR kObjectProperty[] = L"WndX";
// Only its address matters: it lies inside this module, which lets GetInstance identify the
// module.
const int g_nModuleAnchor = 0;

} // namespace

HINSTANCE CWindowWnd::GetInstance()
{
    // Returns the module that contains the anchor, which is this code's own module even when the
    // call comes from elsewhere. The reference count is left unchanged, so nothing needs freeing.
    // On failure the returned handle stays null.
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&g_nModuleAnchor), &hModule);
    return hModule;
}

// operations

HWND CWindowWnd::Create(HWND hWndParent, LPCTSTR lpszName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
    int cy, HMENU hMenu)
{
    // Registration runs on every Create, and a class that already exists counts as success. For a
    // superclass, m_OldWndProc is refreshed from the base class each time.
    const bool bRegistered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!bRegistered)
        return nullptr;
    // Messages sent before WM_NCCREATE find no object yet, so Dispatch passes them to
    // DefWindowProcW.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), lpszName, dwStyle, x, y, cx, cy, hWndParent, hMenu,
        GetInstance(), this);
    return m_hWnd;
}

void CWindowWnd::Unsubclass()
{
    // After this, forwarding from HandleMessage falls back to DefWindowProcW.
    if (!m_hWnd || !m_bSubclassed)
        return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    m_OldWndProc = ::DefWindowProcW;
    m_bSubclassed = FALSE;
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW wc {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = GetInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(wc);
    // Looks among the system classes first, then among the framework module's own classes.
    if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
        !::GetClassInfoExW(GetInstance(), GetSuperClassName(), &wc))
        return false;
    m_OldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::ControlProc;
    wc.hInstance = GetInstance();
    wc.lpszClassName = GetWindowClassName();
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(Attach(hWnd, uMsg, lParam, false), hWnd, uMsg, wParam, lParam, false);
}

LRESULT CALLBACK CWindowWnd::ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(Attach(hWnd, uMsg, lParam, true), hWnd, uMsg, wParam, lParam, true);
}

// The object of a window: taken from the creation parameter at WM_NCCREATE and kept in the
// user data (an ordinary class) or the "WndX" property (a superclass); null before that.
CWindowWnd* CWindowWnd::Attach(HWND hWnd, UINT uMsg, LPARAM lParam, bool bProperty)
{
    if (uMsg != WM_NCCREATE) {
        if (bProperty)
            return static_cast<CWindowWnd*>(::GetPropW(hWnd, kObjectProperty));
        return reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    CWindowWnd* pThis = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (!pThis)
        return nullptr;
    pThis->m_hWnd = hWnd;
    if (bProperty)
        ::SetPropW(hWnd, kObjectProperty, pThis);
    else
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    return pThis;
}

LRESULT CWindowWnd::Dispatch(CWindowWnd* pThis, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool bProperty)
{
    if (!pThis)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg != WM_NCDESTROY)
        return pThis->HandleMessage(uMsg, wParam, lParam);

    // WM_NCDESTROY runs the previous procedure first, then clears the link so later lookups yield
    // null. OnFinalMessage comes last because nothing after it touches the object, so an override
    // may delete it.
    const LRESULT lResult = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
    if (bProperty)
        ::RemovePropW(hWnd, kObjectProperty);
    else
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    pThis->Unsubclass();
    pThis->m_hWnd = nullptr;
    pThis->OnFinalMessage(hWnd);
    return lResult;
}

// overridables

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    typedef LRESULT (CWindowWnd::*Handler)(UINT, WPARAM, LPARAM, BOOL&);
    Handler pfnHandler = nullptr;
    switch (uMsg) {
    case WM_MOUSEACTIVATE: pfnHandler = &CWindowWnd::OnMouseActivate; break;
    case WM_SETFOCUS: pfnHandler = &CWindowWnd::OnSetFocus; break;
    case WM_KILLFOCUS: pfnHandler = &CWindowWnd::OnKillFocus; break;
    case WM_ERASEBKGND: pfnHandler = &CWindowWnd::OnEraseBkgnd; break;
    case WM_PAINT: pfnHandler = &CWindowWnd::OnPaint; break;
    default: break;
    }
    if (pfnHandler) {
        // A handler clears bHandled to pass the message on, and the previous procedure's result is
        // then returned instead.
        BOOL bHandled = TRUE;
        const LRESULT lResult = (this->*pfnHandler)(uMsg, wParam, lParam, bHandled);
        if (bHandled)
            return lResult;
    }
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND /*hWnd*/)
{
}

// The base handlers leave bHandled set, so these five messages stop here with 0 unless a subclass
// overrides them.
LRESULT CWindowWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}
