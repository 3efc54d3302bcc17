/*
 * Posts WM_APP to a message-only window it creates on the calling thread and, when that message is
 * dispatched, records the delay since the post and calls the given function. The window is a
 * STATIC one whose procedure is replaced, with the object pointer in its user data for Proc to
 * find.
 */
#include "PostedSentinel.h"

#include <utility>

PostedSentinel::PostedSentinel(std::function<void()> fnArrived) : m_fnArrived(std::move(fnArrived))
{
    m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
}

PostedSentinel::~PostedSentinel()
{
    ::DestroyWindow(m_hWnd);
}

void PostedSentinel::Post()
{
    m_dwPosted = ::GetTickCount();
    ::PostMessageW(m_hWnd, WM_APP, 0, 0);
}

LRESULT CALLBACK PostedSentinel::Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_APP)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    PostedSentinel* pSelf = reinterpret_cast<PostedSentinel*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    // The DWORD subtraction still gives the right delay when GetTickCount wraps between post and
    // arrival.
    pSelf->m_dwWaited = ::GetTickCount() - pSelf->m_dwPosted;
    pSelf->m_bArrived = true;
    if (pSelf->m_fnArrived)
        pSelf->m_fnArrived();
    return 0;
}
