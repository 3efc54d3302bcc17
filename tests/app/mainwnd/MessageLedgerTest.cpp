// The ledger of the main window's own messages: what the modules post or send, through their
// imports or through the platform layer's window, reaches the window whole, in whatever loop;
// another thread's message of the same numbers does not stand in for it, and a post the
// ledger cannot hold is refused to its poster.
#include "MainWndTestKit.h"
#include "ForgedMessages.h"
#include "app/CMessageLedger.h"
#include <ole2.h>
#include <algorithm>
#include <functional>
#include <string>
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

    // The main window open, the quote module's import of PostMessageW at hand, and nothing
    // offered yet.
    void OpenQuietly(PFN_MODULEPOST& pfnImport)
    {
        ASSERT_NE(nullptr, OpenMainWindow());
        pfnImport = ImportPost();
        ASSERT_NE(nullptr, pfnImport);
        PumpQueued();
        ResetModules();
    }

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
    PFN_MODULEPOST pfnImport = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenQuietly(pfnImport));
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

namespace {

const wchar_t kProbeClass[] = L"MessageLedgerLoopProbe";
const wchar_t kBoxTitle[] = L"MessageLedgerLoopBox";
const UINT kOpenBox = WM_APP + 77;   // the probe opens a message box when another process sends it

struct LoopProbeState
{
    bool bEnteredMove { false };
};
LoopProbeState g_probe;

LRESULT CALLBACK ProbeProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case kOpenBox:
        // Inside the other process's send, as a box of a handler of the hand-over was.
        ::MessageBoxW(nullptr, L"inside another process's send", kBoxTitle, MB_OK);
        return 1;
    case WM_ENTERSIZEMOVE:
        g_probe.bEnteredMove = true;
        break;
    default:
        break;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// A window of the test's own that a loop runs for.
HWND CreateProbe()
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kProbeClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
    const HWND hWnd = ::CreateWindowExW(0, kProbeClass, L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
        nullptr, nullptr, wc.hInstance, nullptr);
    return hWnd;
}

struct WindowSearch
{
    const wchar_t* pszClass;
    const wchar_t* pszTitle;   // any, when null
    HWND hFound;
};

BOOL CALLBACK MatchWindow(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<WindowSearch*>(lParam);
    wchar_t szClass[64] = {};
    wchar_t szTitle[128] = {};
    ::GetClassNameW(hWnd, szClass, 64);
    ::GetWindowTextW(hWnd, szTitle, 128);
    if (::IsWindowVisible(hWnd) && ::lstrcmpW(szClass, pSearch->pszClass) == 0
        && (!pSearch->pszTitle || ::lstrcmpW(szTitle, pSearch->pszTitle) == 0)) {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// A top-level window of this thread of the class, shown.
HWND FindThreadWindow(const wchar_t* pszClass, const wchar_t* pszTitle)
{
    WindowSearch search { pszClass, pszTitle, nullptr };
    ::EnumThreadWindows(::GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// An object of the test's own that lives as long as the test: no count of references.
template <class I>
class CProbeObject : public I
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == __uuidof(I)) {
            *ppv = static_cast<I*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

// What DoDragDrop needs: a source that goes on until it is told to cancel, and data that
// nobody asks for (no window takes drops here).
class CProbeDropSource : public CProbeObject<IDropSource>
{
public:
    bool bAsked { false };
    bool bCancel { false };

    STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override
    {
        bAsked = true;
        return bCancel ? DRAGDROP_S_CANCEL : S_OK;
    }
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

class CProbeData : public CProbeObject<IDataObject>
{
public:
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override
    {
        if (pOut)
            pOut->ptd = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** ppEnum) override
    {
        *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** ppEnum) override
    {
        *ppEnum = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }
};

// A modal loop of the system's or of another library's, run for the probe window: how the
// test enters it, tells that it runs, and ends it from inside.
struct LoopCase
{
    const char* pszLoop;
    std::function<void(HWND hProbe)> fnRun;   // returns once the loop has ended
    std::function<bool()> fnIsRunning;
    std::function<void(HWND hProbe)> fnEnd;
};

CProbeDropSource g_dropSource;

} // namespace

// In every loop that hands the window its messages (a message box opened while another
// process's send is handled, as the hand-over's box was; a menu's; the move loop; OLE's drag
// and drop), a post that did not come through the ledger is refused, and a post of the quote
// module and one of the program arrive while the loop still runs.
TEST_F(MessageLedger, EveryLoopRefusesForgedPostsAndHandsOverOwnOnes)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    PFN_MODULEPOST pfnImport = ImportPost();
    ASSERT_NE(nullptr, pfnImport);
    const HWND hMain = MainHwnd();
    const HWND hProbe = CreateProbe();
    ASSERT_NE(nullptr, hProbe);

    const LoopCase cases[] = {
        { "a message box inside another process's send",
            [](HWND hWnd) {
                const std::wstring strBlock = L"Local\\MessageLedgerLoop-" + std::to_wstring(::GetCurrentProcessId());
                std::string strOutput;
                EXPECT_TRUE(ForgedMessages::HandOverFromAnotherProcess({ { hWnd, kOpenBox, 0, strBlock, 4096, {} } },
                    strOutput)) << strOutput;
            },
            [] { return FindThreadWindow(L"#32770", kBoxTitle) != nullptr; },
            [](HWND) { ::PostMessageW(FindThreadWindow(L"#32770", kBoxTitle), WM_COMMAND, IDOK, 0); } },
        { "a menu (TrackPopupMenu)",
            [](HWND hWnd) {
                HMENU hMenu = ::CreatePopupMenu();
                ::AppendMenuW(hMenu, MF_STRING, 1, L"one");
                ::AppendMenuW(hMenu, MF_STRING, 2, L"two");
                ::SetForegroundWindow(hWnd);
                ::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_NONOTIFY, 60, 60, 0, hWnd, nullptr);
                ::DestroyMenu(hMenu);
            },
            [] { return FindThreadWindow(L"#32768", nullptr) != nullptr; },
            [](HWND) { ::EndMenu(); } },
        { "the move loop",
            [](HWND hWnd) {
                g_probe.bEnteredMove = false;
                ::SetForegroundWindow(hWnd);
                ::SendMessageW(hWnd, WM_SYSCOMMAND, SC_MOVE, 0);
            },
            [] { return g_probe.bEnteredMove; },
            [](HWND hWnd) { ::PostMessageW(hWnd, WM_KEYDOWN, VK_ESCAPE, 0); } },
        { "OLE's drag and drop (DoDragDrop)",
            [](HWND) {
                g_dropSource.bAsked = false;
                g_dropSource.bCancel = false;
                CProbeData data;
                DWORD dwEffect = 0;
                ::DoDragDrop(&data, &g_dropSource, DROPEFFECT_COPY, &dwEffect);
            },
            [] { return g_dropSource.bAsked; },
            [](HWND) { g_dropSource.bCancel = true; } },
    };
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    WPARAM nNext = 100;
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.pszLoop);
        PumpQueued();
        ResetModules();
        const WPARAM nForged = nNext++;
        const WPARAM nModule = nNext++;
        const WPARAM nProgram = nNext++;
        bool bPosted = false;
        bool bArrivedInside = false;
        const auto arrived = [this, nModule, nProgram] {
            const std::vector<WPARAM> values = OfferedValues();
            return std::count(values.begin(), values.end(), nModule) == 1
                && std::count(values.begin(), values.end(), nProgram) == 1;
        };
        // Once the loop runs: the forged post first, then the module's and the program's;
        // once those arrived (or 10 s passed), the loop is ended from inside.
        RunWhen(c.fnIsRunning, [&, hMain, hProbe, pfnImport](bool bRunning) {
            if (bRunning) {
                ::PostMessageW(hMain, kValue, nForged, 0);
                bPosted = pfnImport(hMain, kValue, nModule, 0) && CMessageLedger::Post(hMain, kValue, nProgram, 0);
            }
            RunWhen(arrived, [&, hProbe](bool bArrived) {
                bArrivedInside = bArrived && c.fnIsRunning();
                c.fnEnd(hProbe);
            });
        });
        c.fnRun(hProbe);
        EXPECT_TRUE(bPosted) << "the loop never ran, or a post was refused";
        EXPECT_TRUE(bArrivedInside) << "the module's or the program's post did not reach the window in the loop";
        PumpQueued();
        const std::vector<WPARAM> values = OfferedValues();
        EXPECT_EQ(0, std::count(values.begin(), values.end(), nForged)) << "the forged post was taken";
        EXPECT_EQ(0u, CMessageLedger::GetPendingCount());
    }
    ::OleUninitialize();
    ::DestroyWindow(hProbe);
}

// More posts than a window's queue holds while the window is busy: each post the ledger could
// not record is refused to its poster (FALSE, ERROR_NOT_ENOUGH_QUOTA), and every post it took
// arrives, in order; none is lost without its poster knowing.
TEST_F(MessageLedger, PostsBeyondWhatTheLedgerHoldsAreRefusedToThePoster)
{
    PFN_MODULEPOST pfnImport = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenQuietly(pfnImport));
    const HWND hMain = MainHwnd();
    const size_t nPosts = CMessageLedger::kMaxEntriesOfAKind + 2000;
    std::vector<WPARAM> accepted;
    size_t nRefused = 0;
    for (size_t i = 0; i < nPosts; ++i) {
        if (pfnImport(hMain, kValue, i, 0)) {
            accepted.push_back(i);
        } else {
            EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA), ::GetLastError()) << "post " << i;
            ++nRefused;
        }
    }
    EXPECT_EQ(CMessageLedger::kMaxEntriesOfAKind, accepted.size());
    EXPECT_EQ(nPosts - accepted.size(), nRefused);
    ASSERT_FALSE(accepted.empty());
    const WPARAM nLast = accepted.back();
    ASSERT_TRUE(PumpUntil([this, nLast] {
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        LastOffer(L'Q', kValue, wParam, lParam);
        return wParam == nLast;
    }, 60000)) << "the last post taken did not arrive";
    PumpQueued();
    EXPECT_EQ(accepted, OfferedValues()) << "a post the ledger took was lost, or a refused one arrived";
    EXPECT_EQ(0u, CMessageLedger::GetPendingCount());
    // Room again once the window took its messages.
    ResetModules();
    ASSERT_TRUE(pfnImport(hMain, kValue, 5, 6));
    ExpectArrivesOnce(5, 6, "a post after the burst was lost");
}
