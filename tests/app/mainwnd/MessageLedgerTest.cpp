// The ledger of the main window's own messages: what the modules post or send, through their
// imports or through the platform layer's window, reaches the window whole; another
// thread's message of the same numbers does not stand in for it.
#include "MainWndTestKit.h"
#include "app/CMessageLedger.h"
#include <functional>
#include <vector>

using namespace MainWndTestKit;

namespace {

typedef BOOL (*PFN_MODULEPOST)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*PFN_MODULESEND)(HWND, UINT, WPARAM, LPARAM);

const UINT kValue = CZeloMainDlg::MsgModuleValueA;   // offered to the modules, nothing else

struct Call
{
    std::function<void()> fn;
};

DWORD WINAPI RunCall(LPVOID pCall)
{
    static_cast<Call*>(pCall)->fn();
    return 0;
}

class MessageLedger : public MainWindowTest
{
protected:
    template <class T>
    T QuoteFunction(const char* pszName) const
    {
        return reinterpret_cast<T>(::GetProcAddress(m_pApp->GetModuleHost().GetQuoteModule(), pszName));
    }
    PFN_MODULEPOST ImportPost() const { return QuoteFunction<PFN_MODULEPOST>("MainWndPost"); }
    PFN_MODULEPOST WindowPost() const { return QuoteFunction<PFN_MODULEPOST>("MainWndPostThroughWnd"); }
    PFN_MODULESEND WindowSend() const { return QuoteFunction<PFN_MODULESEND>("MainWndSendThroughWnd"); }

    // The wParams the quote module was offered kValue with, in order.
    std::vector<WPARAM> OfferedValues() const
    {
        auto pfnValues = QuoteFunction<int (*)(wchar_t, unsigned int, WPARAM*, int)>("MainWndOfferedValues");
        if (!pfnValues)
            return {};
        std::vector<WPARAM> values(static_cast<size_t>(pfnValues(L'Q', kValue, nullptr, 0)));
        pfnValues(L'Q', kValue, values.data(), static_cast<int>(values.size()));
        return values;
    }

    // The quote module is offered kValue once, with these values, and nothing stays recorded.
    void ExpectArrivesOnce(WPARAM wExpected, LPARAM lExpected, const char* pszIfNot)
    {
        EXPECT_TRUE(PumpUntil([this] { return OfferCount(L'Q', kValue) == 1; }, 5000)) << pszIfNot;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        LastOffer(L'Q', kValue, wParam, lParam);
        EXPECT_EQ(wExpected, wParam);
        EXPECT_EQ(lExpected, lParam);
        EXPECT_EQ(0u, CMessageLedger::GetPendingCount());
    }

    // Runs fn on a thread of its own while this thread handles only the messages sent to it:
    // what is posted stays in the queue. False when the thread did not end within 10 s.
    static bool OnAnotherThread(const std::function<void()>& fn)
    {
        Call call { fn };
        HANDLE hThread = ::CreateThread(nullptr, 0, RunCall, &call, 0, nullptr);
        if (!hThread)
            return false;
        DWORD dwWait;
        while ((dwWait = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, 10000, QS_SENDMESSAGE)) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        if (dwWait != WAIT_OBJECT_0)
            ::WaitForSingleObject(hThread, INFINITE);   // the send below gives up by then
        ::CloseHandle(hThread);
        return dwWait == WAIT_OBJECT_0;
    }
};

} // namespace

// While the window is busy, the quote module posts a burst that the window's queue takes
// whole: more than 4,096 through its import of PostMessageW, every tenth through
// CWnd::PostMessage. Each arrives, in the order posted, and nothing stays recorded.
TEST_F(MessageLedger, ModulePostsWhileTheWindowIsBusyAllArriveInOrder)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    PFN_MODULEPOST pfnImport = ImportPost();
    PFN_MODULEPOST pfnWindow = WindowPost();
    ASSERT_TRUE(pfnImport && pfnWindow);
    PumpQueued();
    ResetModules();
    const size_t nPosts = 5000;
    for (size_t i = 0; i < nPosts; ++i)
        ASSERT_TRUE((i % 10 == 9 ? pfnWindow : pfnImport)(MainHwnd(), kValue, i, 0)) << "post " << i << " was refused";
    // The last, through the import, arrives on any ledger: the burst is in by then.
    ASSERT_TRUE(pfnImport(MainHwnd(), kValue, nPosts, 0));
    ASSERT_TRUE(PumpUntil([this, nPosts] {
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        LastOffer(L'Q', kValue, wParam, lParam);
        return wParam == nPosts;
    }, 30000)) << "the last post did not arrive";

    const std::vector<WPARAM> values = OfferedValues();
    ASSERT_EQ(nPosts + 1, values.size()) << "posts of the module were emptied as another program's";
    for (size_t i = 0; i <= nPosts; ++i)
        ASSERT_EQ(i, values[i]) << "out of order at " << i;
    EXPECT_EQ(0u, CMessageLedger::GetPendingCount());
}

// Another thread's send of the numbers the module posted (another program's would come the
// same way) is not admitted on the post's entry, and the post still arrives after it.
TEST_F(MessageLedger, ASendDoesNotTakeThePostOfTheSameNumbers)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    PFN_MODULEPOST pfnImport = ImportPost();
    ASSERT_NE(nullptr, pfnImport);
    PumpQueued();
    ResetModules();
    const HWND hMain = MainHwnd();
    ASSERT_TRUE(pfnImport(hMain, kValue, 7, 8));

    DWORD_PTR nAnswer = 0;
    ASSERT_TRUE(OnAnotherThread([hMain, &nAnswer] {
        ::SendMessageTimeoutW(hMain, kValue, 7, 8, SMTO_NORMAL, 10000, &nAnswer);
    }));
    EXPECT_EQ(0u, nAnswer) << "the send was admitted";
    EXPECT_EQ(0, OfferCount(L'Q', kValue)) << "the send took the module's post's entry";

    ExpectArrivesOnce(7, 8, "the post was emptied");
}

// What the module posts through CWnd::PostMessage, or sends through CWnd::SendMessage from a
// thread of its own, is its own message: the window takes it.
TEST_F(MessageLedger, PostsAndSendsThroughThePlatformWindowAreTheModules)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    PFN_MODULEPOST pfnPost = WindowPost();
    PFN_MODULESEND pfnSend = WindowSend();
    ASSERT_TRUE(pfnPost && pfnSend);
    const HWND hMain = MainHwnd();
    struct Case
    {
        const char* pszWay;
        std::function<bool()> fnDeliver;   // false when the message could not be handed over
    };
    const Case cases[] = {
        { "CWnd::PostMessage", [hMain, pfnPost] { return pfnPost(hMain, kValue, 11, 12) != FALSE; } },
        { "CWnd::SendMessage from a thread of the module", [hMain, pfnSend] {
             LRESULT lAnswer = 0;
             const bool bEnded = OnAnotherThread([hMain, pfnSend, &lAnswer] { lAnswer = pfnSend(hMain, kValue, 11, 12); });
             EXPECT_EQ(1, lAnswer) << "the window passed the send over";
             return bEnded;
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWay);
        PumpQueued();
        ResetModules();
        ASSERT_TRUE(c.fnDeliver());
        ExpectArrivesOnce(11, 12, "emptied as another program's");
    }
}
