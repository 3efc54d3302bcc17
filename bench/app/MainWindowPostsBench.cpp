// The main window's dispatch of its own posted messages through the message ledger (the
// post recorded and carried, the carrier taken and the message handed to the window in the
// ledger's direct call, the window's own check), side by side with a plain window's
// dispatch of the same messages: a burst as large as a busy window's queue takes, posted and
// then pumped. ZELO_BENCH_ROUNDS sets the rounds (9).
#include "BenchHarness.h"
#include "app/CMessageLedger.h"
#include "app/CZeloMainDlg.h"
#include <cstdio>
#include <cstdlib>

namespace {

const UINT kMessage = CZeloMainDlg::MsgModuleValueA;
const int kPosts = 5000;
int g_nHandled = 0;

LRESULT CALLBACK PlainProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kMessage) {
        ++g_nHandled;
        return 1;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// What the main window does with every message before it acts on one.
LRESULT CALLBACK GuardedProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (CMessageLedger::Screen(hWnd, nMessage, wParam, lParam, &CZeloMainDlg::IsPrivateMessage, lResult))
        return lResult;
    return PlainProc(hWnd, nMessage, wParam, lParam);
}

HWND CreateWindowOf(const wchar_t* pszClass, WNDPROC pfnProc)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = pfnProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = pszClass;
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, pszClass, pszClass, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
        nullptr);
}

// Posts the burst with the window's thread busy, then pumps until every message was handled;
// false when some never were (emptied, or lost).
template <class F>
bool PostAndDispatch(HWND hWnd, F fnPost)
{
    g_nHandled = 0;
    for (int i = 0; i < kPosts; ++i)
        if (!fnPost(hWnd, kMessage, static_cast<WPARAM>(i), 0))
            return false;
    MSG msg;
    while (g_nHandled < kPosts && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    return g_nHandled == kPosts;
}

} // namespace

int main()
{
    const char* pszRounds = std::getenv("ZELO_BENCH_ROUNDS");
    const int nRounds = pszRounds && std::atoi(pszRounds) > 0 ? std::atoi(pszRounds) : 9;
    const HWND hPlain = CreateWindowOf(L"BenchPlainPosts", PlainProc);
    const HWND hMain = CreateWindowOf(L"BenchMainWindowPosts", GuardedProc);
    if (!hPlain || !hMain) {
        std::printf("the windows could not be created\n");
        return 1;
    }
    // Guarded for its own turn only: the plain window's posts go straight to user32.
    bool bWhole = true;
    const BenchPair best = BenchFastestAlternating(nRounds,
        [&] { bWhole = PostAndDispatch(hPlain, ::PostMessageW) && bWhole; },
        [&] {
            CMessageLedger::Guard(hMain, &CZeloMainDlg::IsPrivateMessage);
            bWhole = PostAndDispatch(hMain, CMessageLedger::Post) && bWhole;
            CMessageLedger::Unguard(hMain);
        });
    ::DestroyWindow(hMain);
    ::DestroyWindow(hPlain);
    if (!bWhole) {
        std::printf("a burst did not arrive whole\n");
        return 1;
    }
    const double dRatio = best.dSubject / best.dBase;
    std::printf("main window's %d own posts through the ledger, posted and dispatched: %7.3f ms, plain window's "
                "%7.3f ms: ratio %.2f (target <= 1.2): %s\n",
        kPosts, best.dSubject * 1000, best.dBase * 1000, dRatio, BenchVerdict(dRatio <= 1.2));
    return 0;
}
