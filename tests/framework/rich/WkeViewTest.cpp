// The web view over a stand-in library that runs no pages: what the control hands the
// library (which loader a url goes to, when a view is made, the key and mouse events of
// real input, the animation tick), what it reports to its parent, the
// addresses it lets a page go to, and the control and the loader when the library is absent.
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "WkeStandIn.h"
#include "tests/wke/NavigationCases.h"
#include "framework/DuiDefines.h"
#include "framework/rich/CDuiWkeView.h"
#include "framework/rich/CWkeLoader.h"
#include "framework/runtime/DuiSystem.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <new>
#include <memory>
#include <string>
#include <vector>

using DialogTestKit::PumpUntil;

namespace {

// Place puts the control at (20, 30) with a size of 240 x 160, giving the rectangle (20, 30, 260,
// 190) in the owner's client area.
const int kLeft = 20;
const int kTop = 30;
const int kWidth = 240;
const int kHeight = 160;

// What the control sent to its parent, texts copied while they were valid.
struct Report
{
    // The notification code taken from wParam.
    WPARAM code;
    // A copy of the url or title; empty for document-ready.
    std::wstring strText;
    // The loading result, or the document-ready value.
    int nResult;
    std::wstring strReason;
};

class RecordingParent : public CDuiObject
{
public:
    // Reads lParam according to the notification code and copies every text at once, because the
    // pointers are valid only during the notification.
    LRESULT OnMessage(UINT /*uID*/, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Other messages are neither handled nor recorded.
        if (uMsg != DuiKit::kNotifyWebView)
            return 0;
        Report report { wParam, std::wstring(), 0, std::wstring() };
        if (wParam == WkeViewNotify::kLoadingFinished) {
            // Here lParam points to a record holding the url, the result and the failure reason.
            const WkeLoadingFinished* pRecord = reinterpret_cast<const WkeLoadingFinished*>(lParam);
            report.strText = pRecord->pszUrl;
            report.nResult = pRecord->nResult;
            report.strReason = pRecord->pszFailedReason;
        } else if (wParam == WkeViewNotify::kDocumentReady) {
            // For document-ready, lParam carries the value itself, such as the 7 given to
            // RaiseDocumentReady.
            report.nResult = static_cast<int>(lParam);
        } else {
            // Every other code is read as a wide-character text in lParam.
            report.strText = reinterpret_cast<const wchar_t*>(lParam);
        }
        m_reports.push_back(report);
        return 0;
    }

    std::vector<Report> m_reports;
};

// Matches the whole text exactly, flags included, unlike CallsStartingWith.
bool HasCall(const std::wstring& strText)
{
    for (const WkeStandIn::Call& call : WkeStandIn::Calls()) {
        if (call.strText == strText)
            return true;
    }
    return false;
}

// Cuts each wide character down to one char; used only in failure messages.
std::string Narrow(const std::wstring& strText)
{
    return std::string(strText.begin(), strText.end());
}

class WkeViewStandIn : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DialogTestKit::StartFramework(); }
    static void TearDownTestSuite() { DialogTestKit::StopFramework(); }

    void SetUp() override
    {
        WkeStandIn::Reset();
        m_pLibrary = std::make_unique<CWkeLoader>(WkeStandIn::MakeApi());
        m_hOwner = ::CreateWindowExW(0, L"STATIC", L"web view owner", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 80, 80,
            kWidth + 2 * kLeft + 40, kHeight + 2 * kTop + 60, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hOwner);
    }

    // The control is destroyed before its owner window, then queued messages are drained so none
    // reach the next test.
    void TearDown() override
    {
        m_pView.reset();
        if (m_hOwner)
            ::DestroyWindow(m_hOwner);
        DialogTestKit::PumpQueued();
    }

    // A second call destroys the earlier control through the unique_ptr before the new one is
    // stored.
    CDuiWkeView* MakeView()
    {
        m_pView = std::make_unique<CDuiWkeView>(m_hOwner, &m_parent, *m_pLibrary);
        return m_pView.get();
    }

    void Place() { m_pView->SetControlRect(CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight)); }

    // The owner shown in front with its view placed and painted.
    void ShowPlaced()
    {
        // Ends only once the view's window has been painted, so later checks start from a drawn
        // window.
        MakeView();
        Place();
        ::ShowWindow(m_hOwner, SW_SHOW);
        ASSERT_TRUE(DialogTestKit::BringToFront(m_hOwner));
        ASSERT_TRUE(DialogTestKit::PumpUntilPainted(m_pView->GetViewWindow()));
    }

    std::unique_ptr<CWkeLoader> m_pLibrary;
    HWND m_hOwner { nullptr };
    RecordingParent m_parent;
    std::unique_ptr<CDuiWkeView> m_pView;
};

} // namespace

TEST_F(WkeViewStandIn, UrlGoesToTheFileLoaderOnlyWhenItBeginsWithFileScheme)
{
    // File urls without a drive letter are expected to load relative to the skin folder, so the
    // expected text is built from that folder.
    const std::wstring strSkin(DuiSystem::Instance()->GetSkinPath().GetString());
    struct Case
    {
        const wchar_t* pszUrl;
        std::wstring strCall;
    };
    const Case cases[] = {
        { L"file://pages/quote.html", L"loadfile " + strSkin + L"pages/quote.html" },
        { L"file://C:/pages/quote.html", L"loadfile C:/pages/quote.html" },
        { L"https://www.kestrava.com.tw/news", L"loadurl https://www.kestrava.com.tw/news" },
        { L"http://host/file://pages/a.html", L"loadurl http://host/file://pages/a.html" },
        { L" file://pages/a.html", L"loadurl  file://pages/a.html" },
    };
    MakeView();
    Place();
    for (const Case& c : cases) {
        // Reset for each case, so the one expected load is the only load call in the log.
        WkeStandIn::Reset();
        EXPECT_EQ(S_OK, m_pView->SetAttribute(L"url", c.pszUrl, FALSE)) << c.pszUrl;
        EXPECT_EQ(std::vector<std::wstring> { c.strCall }, WkeStandIn::CallsStartingWith(L"load")) << c.pszUrl;
        // GetUrl reports the url as it was given, not the path handed to the loader.
        EXPECT_EQ(CString(c.pszUrl), m_pView->GetUrl());
    }
    // An empty value is refused for both url and delaycreate.
    EXPECT_EQ(E_FAIL, m_pView->SetAttribute(L"url", L"", FALSE));
    EXPECT_EQ(E_FAIL, m_pView->SetAttribute(L"delaycreate", L"", FALSE));
}

TEST_F(WkeViewStandIn, ContentSetBeforePlacementLoadsWhenTheViewIsMadeAndTheUrlWins)
{
    struct Case
    {
        const wchar_t* pszUrl;
        const wchar_t* pszHtml;
        std::vector<std::wstring> loads;
    };
    // The third case sets both, and only the url is loaded.
    const Case cases[] = {
        { L"https://a.example/", nullptr, { L"loadurl https://a.example/" } },
        { nullptr, L"<p>台積電</p>", { L"loadhtml <p>台積電</p>" } },
        { L"https://a.example/", L"<p>x</p>", { L"loadurl https://a.example/" } },
    };
    for (const Case& c : cases) {
        WkeStandIn::Reset();
        MakeView();
        if (c.pszUrl) {
            // Before placement there is no view, so the value is stored and S_FALSE is returned.
            EXPECT_EQ(S_FALSE, m_pView->SetAttribute(L"url", c.pszUrl, TRUE));
        }
        if (c.pszHtml) {
            EXPECT_EQ(S_FALSE, m_pView->SetAttribute(L"html", c.pszHtml, TRUE));
        }
        EXPECT_TRUE(WkeStandIn::CallsStartingWith(L"load").empty()) << "loaded before there was a view";
        EXPECT_FALSE(m_pView->IsCreated());
        // Placement makes the view and issues the stored load.
        Place();
        EXPECT_TRUE(m_pView->IsCreated());
        EXPECT_EQ(c.loads, WkeStandIn::CallsStartingWith(L"load"));
        // Destroys this case's control before the next one is made.
        m_pView.reset();
    }
}

TEST_F(WkeViewStandIn, TransparentIsOnForPositiveNumbersAndTrueOnly)
{
    struct Case
    {
        const wchar_t* pszValue;
        BOOL bOn;
    };
    // Positive numbers and "true" turn transparency on; zero, "false" and other words such as
    // "yes" leave it off.
    const Case cases[] = { { L"1", TRUE }, { L"2", TRUE }, { L"true", TRUE }, { L"0", FALSE }, { L"false", FALSE },
        { L"yes", FALSE } };
    for (const Case& c : cases) {
        WkeStandIn::Reset();
        MakeView();
        EXPECT_EQ(S_OK, m_pView->SetAttribute(L"transparent", c.pszValue, TRUE));
        EXPECT_EQ(c.bOn, m_pView->IsTransparent()) << c.pszValue;
        // The flag reaches the library once, when placement makes the view.
        Place();
        EXPECT_EQ(std::vector<std::wstring> { c.bOn ? L"transparent 1" : L"transparent 0" },
            WkeStandIn::CallsStartingWith(L"transparent"))
            << c.pszValue;
        m_pView.reset();
    }
}

TEST_F(WkeViewStandIn, ASecondPlacementOnlyMovesTheWindow)
{
    MakeView();
    Place();
    const HWND hWindow = m_pView->GetViewWindow();
    ASSERT_NE(nullptr, hWindow);
    EXPECT_EQ(m_hOwner, ::GetParent(hWindow));
    wchar_t szClass[64] {};
    ::GetClassNameW(hWindow, szClass, 64);
    EXPECT_STREQ(L"class::wkeWebView", szClass);
    // The subscriptions come in their order, once.
    EXPECT_EQ((std::vector<std::wstring> { L"on title", L"on url", L"on navigation", L"on paint", L"on console",
                  L"on ready", L"on finish" }),
        WkeStandIn::CallsStartingWith(L"on "));

    // The new rectangle (5, 6, 105, 86) is 100 x 80, which the checks below expect both of the
    // window and of the resize call.
    m_pView->SetControlRect(CRect(5, 6, 105, 86));
    // Switching delayed creation on and off again makes no second view either.
    m_pView->SetAttribute(L"delaycreate", L"true", FALSE);
    m_pView->SetAttribute(L"delaycreate", L"false", FALSE);
    EXPECT_EQ(1u, WkeStandIn::CallsStartingWith(L"create").size());
    EXPECT_EQ(hWindow, m_pView->GetViewWindow());
    // The window's screen rectangle is converted to the owner's client coordinates, where it must
    // start at (5, 6).
    RECT rc {};
    ::GetWindowRect(hWindow, &rc);
    ::MapWindowPoints(nullptr, m_hOwner, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(5, rc.left);
    EXPECT_EQ(6, rc.top);
    EXPECT_EQ(100, rc.right - rc.left);
    EXPECT_EQ(80, rc.bottom - rc.top);
    EXPECT_TRUE(HasCall(L"resize 100 80")) << "the view was not told its new size";
}

TEST_F(WkeViewStandIn, TheTickRendersAVisibleViewOnly)
{
    ShowPlaced();
    // The test's own thread, which made the window.
    const DWORD dwUiThread = ::GetCurrentThreadId();
    // Counts only the paints logged since the last Reset.
    auto paints = [] { return WkeStandIn::CallsStartingWith(L"paint").size(); };

    // Nothing changed: the tick paints nothing.
    WkeStandIn::Reset();
    // Returns true yet paints nothing, because the view is clean after ShowPlaced's paint.
    EXPECT_TRUE(m_pView->OnControlTimer());
    EXPECT_EQ(0u, paints());

    // A hidden control neither paints nor takes the tick.
    WkeStandIn::LastView()->bDirty = true;
    m_pView->SetVisible(FALSE);
    EXPECT_FALSE(m_pView->OnControlTimer());
    EXPECT_EQ(0u, paints());
    m_pView->SetVisible(TRUE);

    // On the window's thread the tick paints at once.
    EXPECT_TRUE(m_pView->OnControlTimer());
    EXPECT_EQ(1u, paints());

    // Every call logged in this test, the tick's paint included, came from this thread.
    for (const WkeStandIn::Call& call : WkeStandIn::Calls())
        EXPECT_EQ(dwUiThread, call.dwThread) << std::string(call.strText.begin(), call.strText.end());
}

TEST_F(WkeViewStandIn, PaintShowsTheViewsPictureAndOnlyWhenDirty)
{
    WkeStandIn::Reset();
    ShowPlaced();
    WkeStandIn::View* pStandIn = WkeStandIn::LastView();
    // A colour other than the View default, so a matching picture can only come from this tick's
    // paint.
    pStandIn->crFill = RGB(0xE5, 0x39, 0x35);
    pStandIn->bDirty = true;
    ASSERT_TRUE(m_pView->OnControlTimer());
    const HWND hWindow = m_pView->GetViewWindow();
    std::unique_ptr<DialogTestKit::Canvas> pPicture;
    // Captures the window repeatedly, for up to 5000 ms, until its centre shows the fill colour.
    ASSERT_TRUE(PumpUntil([&] {
        pPicture = DialogTestKit::CaptureWindow(hWindow);
        return DialogTestKit::Near(pPicture->Pixel(kWidth / 2, kHeight / 2), RGB(0xE5, 0x39, 0x35));
    }, 5000)) << DialogTestKit::Describe(pPicture->Pixel(kWidth / 2, kHeight / 2));
    // The centre and the corners, inset by 2 and 3 pixels, all carry the fill, so the paint
    // covered the full 240 x 160.
    for (const POINT pt : { POINT { 2, 2 }, POINT { kWidth / 2, kHeight / 2 }, POINT { kWidth - 3, kHeight - 3 } })
        EXPECT_TRUE(DialogTestKit::Near(pPicture->Pixel(pt.x, pt.y), RGB(0xE5, 0x39, 0x35)))
            << DialogTestKit::Describe(pPicture->Pixel(pt.x, pt.y));

    // The dialog's own paint of the control's place asks for a fresh picture.
    WkeStandIn::Reset();
    CDC dc;
    // (0, 0, 10, 10) lies outside the control, which starts at (20, 30), so it must not repaint.
    // The second rectangle overlaps the control and causes exactly one paint.
    m_pView->DrawControl(dc, CRect(0, 0, 10, 10));
    EXPECT_TRUE(WkeStandIn::CallsStartingWith(L"paint").empty()) << "an update elsewhere repainted the page";
    m_pView->DrawControl(dc, CRect(kLeft, kTop, kLeft + 10, kTop + 10));
    EXPECT_EQ(1u, WkeStandIn::CallsStartingWith(L"paint").size());

    // A window uncovered is painted from the kept picture without the library.
    WkeStandIn::Reset();
    ::InvalidateRect(hWindow, nullptr, TRUE);
    // The window repaints from its stored picture, so no paint call reaches the library.
    ASSERT_TRUE(DialogTestKit::PumpUntilPainted(hWindow));
    EXPECT_TRUE(WkeStandIn::CallsStartingWith(L"paint").empty());
}

TEST_F(WkeViewStandIn, EventsReachTheParentWithTheirCodesAndTexts)
{
    MakeView();
    Place();
    WkeStandIn::View* pStandIn = WkeStandIn::LastView();
    // One url serves the navigation, the url change and the finished load, so each report can be
    // compared against it.
    const std::wstring strUrl = L"https://www.kestrava.com.tw/news/2330";
    // True means the control let the navigation go ahead.
    EXPECT_TRUE(WkeStandIn::RaiseNavigation(pStandIn, strUrl));
    WkeStandIn::RaiseUrlChanged(pStandIn, strUrl);
    WkeStandIn::RaiseTitleChanged(pStandIn, L"台積電 新聞");
    WkeStandIn::RaiseDocumentReady(pStandIn, reinterpret_cast<void*>(7));
    WkeStandIn::RaiseLoadingFinished(pStandIn, strUrl, 2, L"連線逾時");

    const std::vector<Report>& reports = m_parent.m_reports;
    // One report per event, in the order raised. The test expects codes 104, 100, 101, 102 and 103
    // for navigation, url change, title, document ready and finished load.
    ASSERT_EQ(5u, reports.size());
    EXPECT_EQ(104u, reports[0].code);
    EXPECT_EQ(strUrl, reports[0].strText);
    EXPECT_EQ(100u, reports[1].code);
    EXPECT_EQ(strUrl, reports[1].strText);
    EXPECT_EQ(101u, reports[2].code);
    EXPECT_EQ(L"台積電 新聞", reports[2].strText);
    EXPECT_EQ(102u, reports[3].code);
    EXPECT_EQ(7, reports[3].nResult);
    EXPECT_EQ(103u, reports[4].code);
    EXPECT_EQ(strUrl, reports[4].strText);
    EXPECT_EQ(2, reports[4].nResult);
    EXPECT_EQ(L"連線逾時", reports[4].strReason);
    // The url change also updates the control's own url.
    EXPECT_EQ(CString(strUrl.c_str()), m_pView->GetUrl()) << "the reported url is the control's url";
}

TEST_F(WkeViewStandIn, NavigationIsLimitedToWebAddressesAndTheProgramsFiles)
{
    // The same table the library's own test runs.
    const std::vector<NavigationCase> cases = NavigationCases(TestFiles::ProgramFolder());
    MakeView();
    Place();
    WkeStandIn::View* pStandIn = WkeStandIn::LastView();
    for (const NavigationCase& c : cases) {
        // Cleared for each url, so the count below covers that url alone.
        m_parent.m_reports.clear();
        // For each url, both the static check and the answer to a raised navigation must agree
        // with the table.
        EXPECT_EQ(c.allowed, CDuiWkeView::IsNavigationAllowed(c.url.c_str())) << Narrow(c.url);
        EXPECT_EQ(c.allowed, WkeStandIn::RaiseNavigation(pStandIn, c.url));
        // Only a navigation that goes ahead is reported as starting.
        EXPECT_EQ(c.allowed ? 1u : 0u, m_parent.m_reports.size());
    }
}

TEST_F(WkeViewStandIn, RealKeysTypeEachCharacterOnceAndOtherKeysNone)
{
    ShowPlaced();
    const HWND hWindow = m_pView->GetViewWindow();
    // The click gives the view window the focus. Waiting for the button-up, WM_LBUTTONUP (0x202),
    // shows the click has been handled.
    TestInput::ClickAt(hWindow, POINT { 30, 40 });
    ASSERT_TRUE(PumpUntil([] { return HasCall(L"mouse 202 30 40 0"); }, 5000));
    ASSERT_EQ(hWindow, ::GetFocus());

    struct Case
    {
        std::vector<WORD> keys;
        std::wstring strKeyDown;   // the last key's, without its flags
        std::vector<std::wstring> presses;
    };
    // Each case lists keys pressed together. strKeyDown ends in a space, so the prefix matches
    // that key's key-down with any flags. Keys that type a character give exactly one press, while
    // F5, the arrow and Delete give none.
    const Case cases[] = {
        { { VK_SHIFT, '2' }, L"keydown 32 ", { L"press 40" } },
        { { 'A' }, L"keydown 41 ", { L"press 61" } },
        { { VK_SHIFT, 'A' }, L"keydown 41 ", { L"press 41" } },
        { { VK_OEM_1 }, L"keydown BA ", { L"press 3B" } },
        { { VK_F5 }, L"keydown 74 ", {} },
        { { VK_LEFT }, L"keydown 25 ", {} },
        { { VK_DELETE }, L"keydown 2E ", {} },
    };
    for (const Case& c : cases) {
        WkeStandIn::Reset();
        TestInput::PressKeys(c.keys);
        // The key-up of the list's first key, such as "keyup 10" for VK_SHIFT, is taken as the end
        // of the sequence.
        const std::wstring strLastUp = L"keyup " + [&] {
            wchar_t sz[8] {};
            swprintf(sz, 8, L"%X", c.keys.front());
            return std::wstring(sz);
        }();
        ASSERT_TRUE(PumpUntil([&] { return HasCall(strLastUp); }, 5000)) << Narrow(c.strKeyDown);
        // Drains whatever is still queued, so a late character message is logged before the counts
        // are taken.
        ASSERT_TRUE(DialogTestKit::PumpQueued());
        // Exactly one key-down, so the key was not handed to the library twice.
        EXPECT_EQ(1u, WkeStandIn::CallsStartingWith(c.strKeyDown).size()) << Narrow(c.strKeyDown);
        EXPECT_EQ(c.presses, WkeStandIn::CallsStartingWith(L"press ")) << Narrow(c.strKeyDown);
    }
}

TEST_F(WkeViewStandIn, RealMouseAndWheelReachTheViewInItsCoordinates)
{
    ShowPlaced();
    const HWND hWindow = m_pView->GetViewWindow();
    WkeStandIn::Reset();
    // The click is at client point (50, 60). The log must show a button-down (0x201) with flags 1
    // and a button-up (0x202) with flags 0 at that same point.
    TestInput::ClickAt(hWindow, POINT { 50, 60 });
    ASSERT_TRUE(PumpUntil([] { return HasCall(L"mouse 202 50 60 0"); }, 5000));
    EXPECT_TRUE(HasCall(L"mouse 201 50 60 1"));
    EXPECT_TRUE(HasCall(L"focus"));
    // The button-up must have released any mouse capture.
    EXPECT_EQ(nullptr, ::GetCapture()) << "the capture outlived the button";

    // The wheel is sent at screen coordinates, but the library must receive the client point (70,
    // 80) and the delta -120.
    POINT pt { 70, 80 };
    ::ClientToScreen(hWindow, &pt);
    TestInput::WheelAtScreen(pt, -120);
    ASSERT_TRUE(PumpUntil([] { return HasCall(L"wheel 70 80 -120"); }, 5000));

    // A control that takes no input drops it.
    m_pView->SetAttribute(L"response", L"0", FALSE);
    ASSERT_FALSE(m_pView->IsResponse());
    WkeStandIn::Reset();
    TestInput::ClickAt(hWindow, POINT { 20, 20 });
    // After the queue is drained, no mouse call may have been logged.
    ASSERT_TRUE(DialogTestKit::PumpQueued());
    EXPECT_TRUE(WkeStandIn::CallsStartingWith(L"mouse").empty());
}

// Input is what such a control drops; its window is still made, painted and sized.
TEST_F(WkeViewStandIn, AControlThatTakesNoInputStillMakesAndPaintsItsWindow)
{
    MakeView();
    // TRUE before placement, so the flag is set before the window exists.
    m_pView->SetAttribute(L"response", L"0", TRUE);
    Place();
    const HWND hWindow = m_pView->GetViewWindow();
    ASSERT_NE(nullptr, hWindow) << "the window's creation was refused";
    ::ShowWindow(m_hOwner, SW_SHOW);
    EXPECT_TRUE(DialogTestKit::PumpUntilPainted(hWindow));
    // The size from Place, 240 x 160, still reaches the library.
    EXPECT_TRUE(HasCall(L"resize 240 160"));
}

TEST(WkeLibrary, StartsOnceFromTheFirstViewAndFinalisesOnlyWhatItStarted)
{
    DialogTestKit::StartFramework();
    WkeStandIn::Reset();
    {
        // No view used this loader, so the library was never started and Finalize calls nothing.
        CWkeLoader unused(WkeStandIn::MakeApi());
        unused.Finalize();
        EXPECT_EQ(0, WkeStandIn::FinalizeCount()) << "a library no view started was finalised";
    }
    CWkeLoader library(WkeStandIn::MakeApi());
    {
        // Two controls with no owner or parent share one loader: the first starts the library and
        // the second reuses it.
        CDuiWkeView first(nullptr, nullptr, library);
        CDuiWkeView second(nullptr, nullptr, library);
    }
    EXPECT_EQ(1, WkeStandIn::InitializeCount());
    // Configure received one non-null, all-zero settings block.
    EXPECT_TRUE(WkeStandIn::SettingsWereZero());
    EXPECT_EQ(1u, WkeStandIn::CallsStartingWith(L"configure").size());
    library.Finalize();
    // The second Finalize does nothing.
    library.Finalize();
    EXPECT_EQ(1, WkeStandIn::FinalizeCount());

    // After the end, a view makes nothing.
    WkeStandIn::Reset();
    // A control made after finalisation creates no view on placement and logs nothing.
    CDuiWkeView late(nullptr, nullptr, library);
    late.SetControlRect(CRect(0, 0, 50, 50));
    EXPECT_EQ(nullptr, late.GetView());
    EXPECT_TRUE(WkeStandIn::Calls().empty());
    DialogTestKit::StopFramework();
}

TEST(WkeLibrary, AbsentOrShortOfAnExportTheControlMakesAndDrawsNothing)
{
    DialogTestKit::StartFramework();
    wchar_t szSystem[MAX_PATH] {};
    ::GetSystemDirectoryW(szSystem, MAX_PATH);
    // One path is a file that does not exist; the other is a system library that loads but lacks
    // the exports.
    const CString paths[] = { CString(TestFiles::ProgramFolder().c_str()) + L"no-such-folder\\wke.dll",
        CString(szSystem) + L"\\kernel32.dll" };
    HWND hOwner = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    for (const CString& strPath : paths) {
        CWkeLoader library(strPath);
        // In both cases the loader has no function table.
        EXPECT_EQ(nullptr, library.GetApi()) << strPath.GetString();
        {
            CDuiWkeView view(hOwner, nullptr, library);
            // The url is still stored, returning S_FALSE.
            EXPECT_EQ(S_FALSE, view.SetAttribute(L"url", L"https://www.kestrava.com.tw/", TRUE));
            view.SetControlRect(CRect(10, 10, 200, 150));
            EXPECT_FALSE(view.IsCreated());
            EXPECT_EQ(nullptr, view.GetView());
            EXPECT_EQ(nullptr, view.GetViewWindow());
            EXPECT_EQ(nullptr, ::FindWindowExW(hOwner, nullptr, L"class::wkeWebView", nullptr));
            // Every call below must return without effect, since there is no view to call.
            EXPECT_FALSE(view.OnControlTimer());
            EXPECT_FALSE(view.CanGoBack());
            EXPECT_FALSE(view.GoForward());
            view.Navigate(L"https://www.kestrava.com.tw/");
            view.LoadHtml(L"<p>x</p>");
            CDC dc;
            view.DrawControl(dc, CRect(0, 0, 300, 200));
        }
        // Initialize fails without a function table, and the loader stays uninitialised.
        EXPECT_FALSE(library.Initialize());
        library.Finalize();   // no library, nothing started: nothing to call
        EXPECT_FALSE(library.IsInitialized());
    }
    ::DestroyWindow(hOwner);
    DialogTestKit::StopFramework();
}

namespace {

// A parent that deletes the control when a load finishes, as a dialog that closes then. The
// control lives in a buffer of its own that is filled with garbage once it is destroyed, so that
// any use of it afterwards fails at once rather than by chance.
class DeletingParent : public CDuiObject
{
public:
    // Builds the control by placement new in a fresh buffer of exactly its size, so the memory
    // outlives the destroyed object and can be overwritten.
    CDuiWkeView* Make(HWND hOwner, CWkeLoader& library)
    {
        m_buffer.reset(new unsigned char[sizeof(CDuiWkeView)]);
        m_pView = new (m_buffer.get()) CDuiWkeView(hOwner, this, library);
        return m_pView;
    }

    LRESULT OnMessage(UINT /*uID*/, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) override
    {
        // Only a finished-load notification deletes the control. A null m_pView means it is
        // already gone, so any later notification is ignored.
        if (uMsg == DuiKit::kNotifyWebView && wParam == WkeViewNotify::kLoadingFinished && m_pView) {
            m_pView->~CDuiWkeView();
            std::memset(m_buffer.get(), 0xDD, sizeof(CDuiWkeView));
            m_pView = nullptr;
        }
        return 0;
    }

    // Destroys the control if no finished load did.
    ~DeletingParent() override
    {
        if (m_pView)
            m_pView->~CDuiWkeView();
    }

    // Set to null once the control is deleted; the test reads it to tell that the notification
    // arrived.
    CDuiWkeView* m_pView { nullptr };
    std::unique_ptr<unsigned char[]> m_buffer;
};

} // namespace

TEST_F(WkeViewStandIn, AControlItsParentDeletesInANotificationIsNotTouchedAgain)
{
    ::ShowWindow(m_hOwner, SW_SHOW);
    struct Case
    {
        const char* pszName;
        std::function<void(CDuiWkeView&)> act;
    };
    // Builds an action that sends one message straight to the view's window, with the message
    // values captured by copy.
    const auto send = [](UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return [=](CDuiWkeView& view) { ::SendMessageW(view.GetViewWindow(), uMsg, wParam, lParam); };
    };
    // Each action makes the library finish a load inside the call, and the parent deletes the
    // control there. The action must then return without touching the control.
    const Case cases[] = {
        { "url attribute", [](CDuiWkeView& view) { view.SetAttribute(L"url", L"https://a.example/", FALSE); } },
        { "navigate", [](CDuiWkeView& view) { view.Navigate(L"file://pages/a.html"); } },
        { "load html", [](CDuiWkeView& view) { view.LoadHtml(L"<p>x</p>"); } },
        { "load file", [](CDuiWkeView& view) { view.LoadFile(L"C:\\pages\\a.html"); } },
        { "stop", [](CDuiWkeView& view) { view.StopLoading(); } },
        { "back", [](CDuiWkeView& view) { view.GoBack(); } },
        { "forward", [](CDuiWkeView& view) { view.GoForward(); } },
        { "reload", [](CDuiWkeView& view) { view.Reload(); } },
        { "button down", send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)) },
        { "wheel", send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(kLeft + 90, kTop + 90)) },
        { "key down", send(WM_KEYDOWN, 'A', 1) },
        { "character", send(WM_CHAR, 'a', 1) },
        { "focus", send(WM_SETFOCUS, 0, 0) },
    };
    for (const Case& c : cases) {
        WkeStandIn::Reset();
        DeletingParent parent;
        CDuiWkeView* pView = parent.Make(m_hOwner, *m_pLibrary);
        // Gives the control a url before it is made, while loads do not yet finish inside calls.
        if (std::string(c.pszName) == "url attribute")
            pView->SetAttribute(L"url", L"https://first.example/", TRUE);
        pView->SetControlRect(CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight));
        ASSERT_NE(nullptr, pView->GetViewWindow()) << c.pszName;
        // Switched on only after the view exists, so making the view cannot delete the control.
        WkeStandIn::FinishLoadsInsideCalls(true);
        c.act(*pView);
        // A null pointer shows that the notification arrived and the control was deleted.
        EXPECT_EQ(nullptr, parent.m_pView) << c.pszName << ": the parent was not told of the finished load";
        // Drains queued messages before the next case.
        ASSERT_TRUE(DialogTestKit::PumpQueued());
    }
    // The view made with its url set: the parent deletes it while it is being made.
    WkeStandIn::Reset();
    DeletingParent parent;
    CDuiWkeView* pView = parent.Make(m_hOwner, *m_pLibrary);
    pView->SetAttribute(L"url", L"https://first.example/", TRUE);
    // Switched on before placement, so the load issued while the view is made finishes inside that
    // call and the control is deleted in the middle of its own creation.
    WkeStandIn::FinishLoadsInsideCalls(true);
    pView->SetControlRect(CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight));
    EXPECT_EQ(nullptr, parent.m_pView);
    ASSERT_TRUE(DialogTestKit::PumpQueued());
}
