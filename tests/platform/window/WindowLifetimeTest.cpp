// The map from handles to objects: attaching, subclassing, temporary wrappers and the
// end of a window, including windows that delete themselves.
#include <cstdlib>
#include <gtest/gtest.h>
#include "tests/platform/window/WindowTestSupport.h"

namespace
{
// A message number private to these tests; values from WM_APP upward are not used by the system.
const UINT WM_TEST_PING = WM_APP + 7;

// Counts WM_TEST_PING through its message map and records whether PreSubclassWindow ran, which
// shows whether the object was hooked into the window's procedure.
class CPingWnd : public CWnd
{
public:
    int m_nPings { 0 };
    bool m_bPreSubclassed { false };

protected:
    void PreSubclassWindow() override { m_bPreSubclassed = true; }
    // Returns 42 so a test can tell the object answered; once the object is out of the chain, the
    // tests expect 0 from the control's own procedure.
    afx_msg LRESULT OnPing(WPARAM, LPARAM)
    {
        ++m_nPings;
        return 42;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPingWnd, CWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

// Deletes itself once its window is gone, as popups do.
class CSelfDeletingWnd : public CWnd
{
public:
    // The counter must outlive the object, because the destructor increments it through this
    // pointer.
    explicit CSelfDeletingWnd(int* pDeleted) : m_pDeleted(pDeleted) {}
    ~CSelfDeletingWnd() override { ++*m_pDeleted; }

protected:
    // The flag is written before delete this because the members are gone afterwards;
    // m_pSawHandleGone lets a caller keep the result outside the object.
    void PostNcDestroy() override
    {
        m_bHandleGoneAtPostNcDestroy = m_hWnd == nullptr;
        *m_pSawHandleGone = m_bHandleGoneAtPostNcDestroy;
        delete this;
    }

public:
    bool m_bHandleGoneAtPostNcDestroy { false };
    // Points at the object's own flag by default, so PostNcDestroy always has somewhere to write;
    // a test points it at a local to read the result after the deletion.
    bool* m_pSawHandleGone { &m_bHandleGoneAtPostNcDestroy };

private:
    int* m_pDeleted;
};

class CTimerWnd : public CWnd
{
public:
    int m_nTicks { 0 };
    UINT_PTR m_nLastId { 0 };

protected:
    // Keeps the tick count and the last id so the test can check that WM_TIMER carries the id
    // given to SetTimer.
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        ++m_nTicks;
        m_nLastId = nIDEvent;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// A subclass of someone else's (a shadow window follows its dialog this way), placed
// above the object's own.
WNDPROC g_pfnBelowForeignSubclass = nullptr;
// Reset by the test just before it counts; each call of ForeignSubclassProc adds one.
int g_nForeignSubclassCalls = 0;

// Passes every message down to the procedure it replaced, so the object's map and the control's
// behaviour still run beneath it.
LRESULT CALLBACK ForeignSubclassProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    ++g_nForeignSubclassCalls;
    return ::CallWindowProcW(g_pfnBelowForeignSubclass, hWnd, nMessage, wParam, lParam);
}

// A STATIC popup made with plain API calls, so no object owns it until a test attaches to it or
// subclasses it.
HWND CreateForeignWindow()
{
    return ::CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}
} // namespace

TEST(WindowMap, FindsTheOwnerOfACreatedWindowAndForgetsItWhenDestroyed)
{
    CPingWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd));
    HWND hWnd = wnd.GetSafeHwnd();
    // A window created through the object is in the permanent map, so both lookups give the same
    // object rather than a temporary wrapper.
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(&wnd, CWnd::FromHandle(hWnd));
    EXPECT_TRUE(wnd.m_bPreSubclassed);
    EXPECT_EQ(42, ::SendMessageW(hWnd, WM_TEST_PING, 0, 0));

    EXPECT_TRUE(wnd.DestroyWindow());
    // DestroyWindow has cleared m_hWnd and removed the map entry by the time it returns.
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(WindowMap, ForeignWindowGetsOneTemporaryWrapper)
{
    HWND hForeign = CreateForeignWindow();
    ASSERT_NE(nullptr, hForeign);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hForeign));
    // With no permanent owner, FromHandle builds a temporary wrapper, and later calls give that
    // same wrapper back.
    CWnd* pTemp = CWnd::FromHandle(hForeign);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(hForeign, pTemp->m_hWnd);
    EXPECT_EQ(pTemp, CWnd::FromHandle(hForeign)) << "one wrapper per handle until idle time";
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

    EXPECT_TRUE(pTemp->DestroyWindow());
    EXPECT_FALSE(::IsWindow(hForeign));
    EXPECT_EQ(nullptr, pTemp->m_hWnd);
    // After the window is gone, FromHandle on the dead handle still gives a wrapper that holds
    // exactly that handle value.
    EXPECT_EQ(hForeign, CWnd::FromHandle(hForeign)->m_hWnd) << "a wrapper always wraps the handle asked for";
}

TEST(WindowMap, AttachAndDetachWithoutTakingMessages)
{
    HWND hForeign = CreateForeignWindow();
    ASSERT_NE(nullptr, hForeign);
    // Saved to show that Attach, unlike SubclassWindow, leaves the window procedure as it was.
    const LONG_PTR procBefore = ::GetWindowLongPtrW(hForeign, GWLP_WNDPROC);
    {
        CPingWnd wnd;
        ASSERT_TRUE(wnd.Attach(hForeign));
        EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(hForeign));
        CPingWnd other;
        // The second Attach fails because the handle already has a permanent owner, and the first
        // attachment stays.
        EXPECT_FALSE(other.Attach(hForeign)) << "a handle has one owner";
        EXPECT_EQ(procBefore, ::GetWindowLongPtrW(hForeign, GWLP_WNDPROC));
        // Detach hands back the handle and drops the map entry, so the object's destructor at the
        // end of the block leaves the window alive.
        EXPECT_EQ(hForeign, wnd.Detach());
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hForeign));
    }
    EXPECT_TRUE(::IsWindow(hForeign)) << "a detached object leaves the window alone";
    ::DestroyWindow(hForeign);
}

TEST(WindowMap, DestroyingAnAttachedWindowEndsTheAttachment)
{
    CPingWnd wnd;
    ASSERT_TRUE(wnd.Attach(CreateForeignWindow()));
    HWND hWnd = wnd.m_hWnd;
    // DestroyWindow through an object that only attached, and never subclassed, still clears
    // m_hWnd and forgets the handle.
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(Subclassing, SubclassRoutesMessagesAndUnsubclassRestoresTheProcedure)
{
    HWND hForeign = CreateForeignWindow();
    ASSERT_NE(nullptr, hForeign);
    const LONG_PTR procBefore = ::GetWindowLongPtrW(hForeign, GWLP_WNDPROC);

    CPingWnd wnd;
    // SubclassWindow puts the object's procedure in front of the control's own and calls
    // PreSubclassWindow.
    ASSERT_TRUE(wnd.SubclassWindow(hForeign));
    EXPECT_TRUE(wnd.m_bPreSubclassed);
    EXPECT_EQ(42, ::SendMessageW(hForeign, WM_TEST_PING, 0, 0));
    // The control's own behaviour still runs for what the map leaves alone.
    ::SetWindowTextW(hForeign, L"改過");
    CString strText;
    wnd.GetWindowText(strText);
    EXPECT_EQ(CString(L"改過"), strText);

    CPingWnd other;
    EXPECT_FALSE(other.SubclassWindow(hForeign));

    EXPECT_EQ(hForeign, wnd.UnsubclassWindow());
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(procBefore, ::GetWindowLongPtrW(hForeign, GWLP_WNDPROC));
    // With the object unhooked, the ping reaches only the STATIC procedure, so m_nPings stays at
    // the 1 counted earlier.
    EXPECT_EQ(0, ::SendMessageW(hForeign, WM_TEST_PING, 0, 0));
    EXPECT_EQ(1, wnd.m_nPings);
    ::DestroyWindow(hForeign);
}

TEST(Subclassing, UnsubclassingUnderAnotherSubclassKeepsTheChainWorking)
{
    HWND hForeign = CreateForeignWindow();
    ASSERT_NE(nullptr, hForeign);
    CPingWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hForeign));
    // SetWindowLongPtrW returns the procedure it replaces, here the object's own, and
    // ForeignSubclassProc forwards to that.
    g_pfnBelowForeignSubclass = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hForeign, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignSubclassProc)));
    g_nForeignSubclassCalls = 0;
    EXPECT_EQ(42, ::SendMessageW(hForeign, WM_TEST_PING, 0, 0));

    // The window's current procedure is no longer the object's, so UnsubclassWindow must stop
    // answering messages without taking out the subclass above it.
    EXPECT_EQ(hForeign, wnd.UnsubclassWindow());
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&ForeignSubclassProc), ::GetWindowLongPtrW(hForeign, GWLP_WNDPROC))
        << "the subclass above must not be removed";
    EXPECT_EQ(0, ::SendMessageW(hForeign, WM_TEST_PING, 0, 0)) << "the object no longer answers";
    ::SetWindowTextW(hForeign, L"鏈");
    wchar_t szText[8] {};
    ::GetWindowTextW(hForeign, szText, 8);
    EXPECT_STREQ(L"鏈", szText) << "the control's own procedure still runs below";
    // At least three messages passed through the outside subclass: the ping, the text change and
    // the text query.
    EXPECT_GE(g_nForeignSubclassCalls, 3);
    ::DestroyWindow(hForeign);
}

TEST(WindowMap, OtherThreadsCanLookWindowsUp)
{
    CPingWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd));
    struct Lookup
    {
        HWND hWnd;
        CWnd* pFound;
    } lookup { wnd.m_hWnd, nullptr };
    // A lambda with no captures converts to the plain thread function pointer. Auto-delete is
    // turned off below so the handle is still valid for the wait.
    CWinThread* pThread = AfxBeginThread(
        [](LPVOID pParam) -> UINT {
            auto* p = static_cast<Lookup*>(pParam);
            p->pFound = CWnd::FromHandlePermanent(p->hWnd);
            return 0;
        },
        &lookup, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    pThread->m_bAutoDelete = FALSE;
    pThread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pThread->m_hThread, 5000));
    delete pThread;
    // Read only after the wait, by which time the worker has finished writing lookup.
    EXPECT_EQ(&wnd, lookup.pFound);
}

TEST(Subclassing, ObjectDestroyedWithItsWindowStillSubclassed)
{
    HWND hForeign = CreateForeignWindow();
    {
        CPingWnd wnd;
        ASSERT_TRUE(wnd.SubclassWindow(hForeign));
    }
    // The end of the block ran the object's destructor, which destroyed the window the object had
    // subclassed.
    EXPECT_FALSE(::IsWindow(hForeign)) << "an object owning its window destroys it";
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hForeign));
}

TEST(SelfDeletingWindow, PostNcDestroyRunsAfterTheHandleIsGone)
{
    int nDeleted = 0;
    bool bHandleGone = false;
    auto* pWnd = new CSelfDeletingWnd(&nDeleted);
    pWnd->m_pSawHandleGone = &bHandleGone;
    ASSERT_TRUE(WindowTest::CreateTopLevel(*pWnd));
    HWND hWnd = pWnd->m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_EQ(1, nDeleted);
    EXPECT_TRUE(bHandleGone);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(SelfDeletingWindow, ChildDeletesItselfWhenItsParentIsDestroyed)
{
    int nDeleted = 0;
    CPingWnd parent;
    ASSERT_TRUE(WindowTest::CreateTopLevel(parent));
    // The three children, with ids 100 to 102, are never stored. Destroying the parent destroys
    // each child window, and each child object deletes itself, so the count reaches 3.
    for (int i = 0; i < 3; ++i)
    {
        auto* pChild = new CSelfDeletingWnd(&nDeleted);
        ASSERT_TRUE(pChild->Create(nullptr, L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 100 + i));
    }
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(3, nDeleted);
}

TEST(WindowOperations, GeometryStyleAndTextFollowTheApi)
{
    CPingWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd, L"geo", WS_POPUP));
    // A WS_POPUP window has no frame, so its client area is the full 200 by 100. Client point (5,
    // 6) therefore maps to (20 + 5, 30 + 6) = (25, 36).
    wnd.MoveWindow(CRect(20, 30, 220, 130));
    CRect rcClient;
    wnd.GetClientRect(&rcClient);
    EXPECT_EQ(CRect(0, 0, 200, 100), rcClient);
    CPoint point(5, 6);
    wnd.ClientToScreen(&point);
    EXPECT_EQ(CPoint(25, 36), point);
    wnd.ScreenToClient(&point);
    EXPECT_EQ(CPoint(5, 6), point);

    EXPECT_TRUE(wnd.ModifyStyle(0, WS_CLIPCHILDREN));
    // ModifyStyle reports whether the style changed, and WS_CLIPCHILDREN is already set.
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_CLIPCHILDREN)) << "no change reports FALSE";
    EXPECT_TRUE((wnd.GetStyle() & WS_CLIPCHILDREN) != 0);
    EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_TOOLWINDOW));
    EXPECT_TRUE((wnd.GetExStyle() & WS_EX_TOOLWINDOW) != 0);

    EXPECT_TRUE(wnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE((wnd.GetExStyle() & WS_EX_TOPMOST) != 0);
    EXPECT_TRUE(wnd.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_FALSE((wnd.GetExStyle() & WS_EX_TOPMOST) != 0);

    EXPECT_FALSE(wnd.IsWindowVisible());
    wnd.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(wnd.IsWindowVisible());
    wnd.EnableWindow(FALSE);
    EXPECT_FALSE(wnd.IsWindowEnabled());
    wnd.EnableWindow(TRUE);

    CRgn region;
    ASSERT_TRUE(region.CreateRoundRectRgn(0, 0, 200, 100, 10, 10));
    // Detach gives ownership of the region to the system through SetWindowRgn, so the CRgn no
    // longer deletes it.
    EXPECT_NE(0, wnd.SetWindowRgn(static_cast<HRGN>(region.Detach()), FALSE));
    CRgn copy;
    ASSERT_TRUE(copy.CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn copies into a region that must already exist, which is why copy is first
    // created empty. The rounded corner leaves (0, 0) outside it.
    EXPECT_EQ(COMPLEXREGION, wnd.GetWindowRgn(copy));
    EXPECT_FALSE(copy.PtInRegion(0, 0));

    CPingWnd child;
    ASSERT_TRUE(child.Create(nullptr, L"c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &wnd, 123));
    EXPECT_EQ(&child, wnd.GetDlgItem(123));
    EXPECT_EQ(&wnd, child.GetParent());
    EXPECT_EQ(123, child.GetDlgCtrlID());
    EXPECT_EQ(nullptr, wnd.GetParent());
    EXPECT_EQ(nullptr, wnd.GetParent()->GetSafeHwnd()) << "MFC code asks a missing parent for its handle";
}

TEST(WindowOperations, CenterWindowKeepsTheWindowInsideTheWorkArea)
{
    CPingWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd, L"centre", WS_POPUP));
    wnd.MoveWindow(0, 0, 200, 100);
    wnd.CenterWindow();
    MONITORINFO mi { sizeof(mi) };
    ::GetMonitorInfoW(::MonitorFromWindow(wnd.m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    CRect rcWork(mi.rcWork);
    CRect rcWindow;
    wnd.GetWindowRect(&rcWindow);
    EXPECT_EQ(200, rcWindow.Width());
    // The margins may differ by one pixel for an odd leftover. For example, a 1919-pixel work area
    // leaves 1719 pixels, split 859 and 860.
    EXPECT_LE(std::abs((rcWindow.left - rcWork.left) - (rcWork.right - rcWindow.right)), 1);
    EXPECT_LE(std::abs((rcWindow.top - rcWork.top) - (rcWork.bottom - rcWindow.bottom)), 1);
}

TEST(WindowOperations, TimerMessagesReachTheTimerHandler)
{
    CTimerWnd wnd;
    ASSERT_TRUE(WindowTest::CreateTopLevel(wnd));
    // SetTimer returns the id it was given, 5, when the timer starts; it fires every 10 ms.
    EXPECT_EQ(5u, wnd.SetTimer(5, 10));
    // WM_TIMER arrives only while the thread's queue is pumped, so the ticks are counted during
    // PumpUntil.
    EXPECT_TRUE(WindowTest::PumpUntil([&] { return wnd.m_nTicks >= 2; }));
    EXPECT_EQ(5u, wnd.m_nLastId);
    EXPECT_TRUE(wnd.KillTimer(5));
}
