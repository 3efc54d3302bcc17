// The progress texts posted between the quote module and the main window: each is freed
// exactly once, by the window that takes it or, when the window is gone, by the sender.
// Allocations of this program are counted by replacing its operator new and delete.
#include "MessagePump.h"
#include "modules/quote/CProgressReport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <new>

namespace {
long g_nLiveBlocks = 0;   // allocations made by this program's code and not yet freed

void* CountedAlloc(std::size_t nSize)
{
    void* p = std::malloc(nSize ? nSize : 1);
    if (!p)
        throw std::bad_alloc();
    ++g_nLiveBlocks;
    return p;
}

void CountedFree(void* p)
{
    if (!p)
        return;
    --g_nLiveBlocks;
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { try { return CountedAlloc(n); } catch (...) { return nullptr; } }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { try { return CountedAlloc(n); } catch (...) { return nullptr; } }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

// A main window stand-in: takes each text over and frees it, and destroys itself after
// a given number of lines so that the later posts find no window.
struct Receiver
{
    int nLines { 0 };
    int nEnds { 0 };
    int nDestroyAfter { -1 };
    HWND hWnd { nullptr };
};

LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto* pReceiver = reinterpret_cast<Receiver*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pReceiver && uMsg == CProgressReport::kLineMessage) {
        delete reinterpret_cast<CStringW*>(wParam);
        if (++pReceiver->nLines == pReceiver->nDestroyAfter)
            ::DestroyWindow(hWnd);
        return 1;
    }
    if (pReceiver && uMsg == CProgressReport::kEndMessage) {
        ++pReceiver->nEnds;
        return 1;
    }
    if (pReceiver && uMsg == WM_NCDESTROY)
        pReceiver->hWnd = nullptr;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HWND CreateReceiver(Receiver& receiver)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ProgressReceiver";
    ::RegisterClassW(&wc);
    receiver.hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
        wc.hInstance, nullptr);
    ::SetWindowLongPtrW(receiver.hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&receiver));
    return receiver.hWnd;
}

// Runs the thread's messages until the report has ended (bounded; never a timing check).
void PumpWhileRunning(const CProgressReport& report)
{
    MessagePump::RunUntil([&report] { return !report.IsRunning(); }, 10000);
    MessagePump::RunPending();
}

} // namespace

TEST(ProgressReport, EveryTextIsFreedOnceWhoeverEndsUpOwningIt)
{
    struct Case
    {
        const char* pszWhat;
        int nDestroyAfter;     // -1 keeps the window, 0 destroys it before the first line
        int nExpectedLines;
        int nExpectedEnds;
    };
    const Case cases[] = {
        { "the window takes every line and the end", -1, 3, 1 },
        { "the window is gone before the first line", 0, 0, 0 },
        { "the window goes after the second line", 2, 2, 0 },
    };
    // Short texts live inside the string object, so the text objects are all there is.
    const std::vector<CStringW> lines = { L"讀取設定", L"載入商品", L"連線主機" };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Receiver receiver;
        receiver.nDestroyAfter = c.nDestroyAfter;
        const HWND hWnd = CreateReceiver(receiver);
        ASSERT_TRUE(hWnd);
        CProgressReport report;

        const long nBefore = g_nLiveBlocks;
        const BOOL bStarted = report.Start(hWnd, lines, 20);
        if (c.nDestroyAfter == 0)
            ::DestroyWindow(hWnd);
        PumpWhileRunning(report);
        const long nAfter = g_nLiveBlocks;
        const bool bStillRunning = report.IsRunning();

        EXPECT_TRUE(bStarted);
        EXPECT_FALSE(bStillRunning) << "the report never ended";
        EXPECT_EQ(nAfter, nBefore) << "texts leaked (positive) or freed twice (negative)";
        EXPECT_EQ(receiver.nLines, c.nExpectedLines);
        EXPECT_EQ(receiver.nEnds, c.nExpectedEnds);
        if (receiver.hWnd)
            ::DestroyWindow(receiver.hWnd);
    }
}

TEST(ProgressReport, RefusesATargetThatIsNoWindow)
{
    CProgressReport report;
    EXPECT_FALSE(report.Start(nullptr, { L"一" }, 20));
    EXPECT_FALSE(report.IsRunning());
}
