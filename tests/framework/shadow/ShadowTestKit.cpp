/*
 * Implements the shadow tests' helpers: a window class whose procedure answers pings and counts
 * them in g_nPings, the popup windows built on that class, and readers of a shadow's picture,
 * windows and class names. ParentWindow registers the class on first use. OwnProcedure hands out
 * the same procedure, so tests can tell whether a shadow's subclass was taken off again.
 */
#include "ShadowTestKit.h"
#include <algorithm>
#include <utility>

namespace ShadowTestKit
{
int g_nPings = 0;

namespace {

const wchar_t kParentClass[] = L"ShadowTestParent";

LRESULT CALLBACK ParentProcedure(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kPingMessage) {
        ++g_nPings;
        return kPingAnswer;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void RegisterParentClass()
{
    // The class is registered once per process. If RegisterClassExW fails, the flag stays false
    // and the next ParentWindow tries again.
    static bool s_bRegistered = false;
    if (s_bRegistered)
        return;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(wc);
    // CS_HREDRAW and CS_VREDRAW invalidate the whole window on every resize, so a grown window
    // always has a paint pending.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &ParentProcedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kParentClass;
    s_bRegistered = ::RegisterClassExW(&wc) != 0;
}

BOOL CALLBACK CountOwned(HWND hWnd, LPARAM lParam)
{
    // lParam carries the owner to match in first and the running count in second.
    auto* pCount = reinterpret_cast<std::pair<HWND, int>*>(lParam);
    if (::GetWindow(hWnd, GW_OWNER) == pCount->first && ClassNameOf(hWnd) == L"UmbraShadowWnd")
        ++pCount->second;
    return TRUE;
}

} // namespace

ParentWindow::ParentWindow(const CRect& rc, bool bVisible)
{
    RegisterParentClass();
    m_hWnd = ::CreateWindowExW(0, kParentClass, L"parent", WS_POPUP | (bVisible ? WS_VISIBLE : 0), rc.left, rc.top,
        rc.Width(), rc.Height(), nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

ParentWindow::~ParentWindow()
{
    Destroy();
}

void ParentWindow::Destroy()
{
    // The window may already have been destroyed elsewhere. The handle is cleared so the
    // destructor's later call does nothing.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

WNDPROC OwnProcedure()
{
    return &ParentProcedure;
}

ShadowPicture ReadPicture(const CWndShadow& shadow, HWND hParent)
{
    ShadowPicture picture;
    // The first call passes no buffer and only learns the size, with a negative size counted as
    // zero. An empty picture leaves bBuilt false.
    shadow.GetShadowBitmap(hParent, picture.size, nullptr, 0);
    picture.pixels.assign(static_cast<size_t>(std::max<LONG>(picture.size.cx, 0)) * std::max<LONG>(picture.size.cy, 0), 0);
    picture.bBuilt = shadow.GetShadowBitmap(hParent, picture.size, picture.pixels.data(), picture.pixels.size()) != FALSE;
    return picture;
}

CRect WindowRect(HWND hWnd)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    return rc;
}

std::wstring ClassNameOf(HWND hWnd)
{
    wchar_t szName[64] {};
    ::GetClassNameW(hWnd, szName, 64);
    return szName;
}

int CountShadowWindows(HWND hOwner)
{
    std::pair<HWND, int> count { hOwner, 0 };
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountOwned, reinterpret_cast<LPARAM>(&count));
    return count.second;
}

void InitializeShadows()
{
    // Once per process; a later call answers false and changes nothing.
    CWndShadow::Initialize(::GetModuleHandleW(nullptr));
}
}
