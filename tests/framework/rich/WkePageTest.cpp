// The web view with the real library, in a shown dialog: the events of HTML text, a local
// file and a failing address in their order, links clicked with the real mouse (one that
// goes, one that may not), back and forward, the page's pixels read back from the screen
// and moved by the wheel and the keys, and a picture of a page with Traditional Chinese
// text and an image saved for a person to look at.
#include "DialogTestKit.h"
#include "HostilePages.h"
#include "TestImages.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "PostedSentinel.h"
#include "framework/DuiDefines.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/rich/CDuiWkeView.h"
#include "framework/rich/CWkeLoader.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using DialogTestKit::PumpUntil;

namespace {

// These match the wkepage position 10,10 to 410,310 in Open. kRed is the colour of b.html's
// .block.
const int kViewLeft = 10;
const int kViewTop = 10;
const int kViewWidth = 400;
const int kViewHeight = 300;
const COLORREF kRed = RGB(0xE5, 0x39, 0x35);

// The staged library, started once for the whole program as the application does.
CWkeLoader& StagedLibrary()
{
    // A function-local static, so the library is loaded on the first call and the same instance
    // serves every view until the program ends.
    static CWkeLoader library(CString(TestFiles::StageFolder().c_str()) + L"\\wke.dll");
    return library;
}

LPCTSTR PageElementName() { return L"wkepage"; }

CControlBase* CreatePageControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Returning null for any other tag lets the factory decline it, so only "wkepage" tags make a
    // view.
    if (!lpszTag || wcscmp(lpszTag, PageElementName()) != 0)
        return nullptr;
    return new CDuiWkeView(hWnd, pParent, StagedLibrary());
}

struct Event
{
    WPARAM code;
    std::wstring strText;
    int nResult;
    std::wstring strReason;
};

// Keeps, in arrival order, every web-view notification sent to a view it is registered with, and
// ignores all other messages.
class EventRecorder : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT /*uID*/, CString /*strName*/, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg != DuiKit::kNotifyWebView)
            return 0;
        Event event { wParam, std::wstring(), 0, std::wstring() };
        // What lParam holds depends on the code: a finished load passes a record with URL, result
        // and reason, a ready document passes no text, and every other code passes a wide string,
        // which is copied into the event.
        if (wParam == WkeViewNotify::kLoadingFinished) {
            const WkeLoadingFinished* pRecord = reinterpret_cast<const WkeLoadingFinished*>(lParam);
            event.strText = pRecord->pszUrl;
            event.nResult = pRecord->nResult;
            event.strReason = pRecord->pszFailedReason;
        } else if (wParam != WkeViewNotify::kDocumentReady) {
            event.strText = reinterpret_cast<const wchar_t*>(lParam);
        }
        m_events.push_back(event);
        return 0;
    }

    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const Event& event : m_events)
            codes.push_back(event.code);
        return codes;
    }
    // Searches from the back, so the newest event of that code is returned; null when none
    // arrived.
    const Event* Last(WPARAM code) const
    {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->code == code)
                return &*it;
        }
        return nullptr;
    }
    size_t Count(WPARAM code) const
    {
        size_t n = 0;
        for (const Event& event : m_events)
            n += event.code == code ? 1 : 0;
        return n;
    }

    std::vector<Event> m_events;
};

// Every non-ASCII character becomes '?', so failure messages still print plainly.
std::string Narrow(const std::wstring& strText)
{
    std::string strResult;
    for (wchar_t ch : strText)
        strResult += ch < 0x80 ? static_cast<char>(ch) : '?';
    return strResult;
}

// The stand-in service's page over HTTPS (its port from the file the stand-in wrote).
std::wstring StandInPage(const std::wstring& strPath)
{
    // Reads the port file, finds the "https" key and parses the number after the first colon that
    // follows it; for example, text holding "https": 8443 gives port 8443. If the key or colon is
    // missing, port 0 is used.
    const std::string strPorts = TestFiles::ReadFile(TestFiles::FromHostPath(ZELO_STANDIN_PORTS));
    const size_t nAt = strPorts.find("\"https\"");
    const size_t nColon = nAt == std::string::npos ? nAt : strPorts.find(':', nAt);
    const int nPort = nColon == std::string::npos ? 0 : std::atoi(strPorts.c_str() + nColon + 1);
    return L"https://127.0.0.1:" + std::to_wstring(nPort) + strPath;
}

std::wstring FileUrl(const std::wstring& strPath)
{
    std::wstring strUrl = L"file:///" + strPath;
    for (wchar_t& ch : strUrl) {
        if (ch == L'\\')
            ch = L'/';
    }
    return strUrl;
}

class WkePage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        DialogTestKit::StartFramework();
        // Registering the factory before any dialog is parsed lets "wkepage" tags become views;
        // the pages are written once for all tests.
        DuiSystem::Instance()->AddControlFactory(new DuiControlFactory { PageElementName, CreatePageControl, nullptr });
        s_strFolder = TestFiles::MakeScratchFolder(L"wkepages");
        WritePages();
    }
    static void TearDownTestSuite()
    {
        DialogTestKit::StopFramework();
        // The folder path ends in a separator, as the appended file names show, and the separator
        // is dropped before the tree is removed.
        TestFiles::RemoveTree(s_strFolder.substr(0, s_strFolder.size() - 1));
    }

    static void WritePages()
    {
        // Margin 0 puts a.html's 28-pixel links in 40-pixel paragraphs at y 0 to 40 and 40 to 80.
        // b.html has a 100-pixel gap, then the 60-pixel red block, then 2000 pixels more so that
        // the page can scroll.
        const std::string strStyle = "<style>body{margin:0;background:#ffffff;font-size:14px}"
                                     ".gap{height:100px}.block{height:60px;background:#e53935}.tall{height:2000px}"
                                     "div.links{background:#2e9e4f;font-size:28px}div.links p{margin:0;height:40px}a{color:#ffffff}</style>";
        TestFiles::WriteFile(s_strFolder + L"a.html",
            "<html><head><meta charset=\"utf-8\"><title>\xe7\xac\xac\xe4\xb8\x80\xe9\xa0\x81</title>" + strStyle
                + "</head><body><div class=\"links\"><p><a href=\"b.html\">NEXT NEXT NEXT NEXT</a></p>"
                  "<p><a href=\"file:///C:/windows/win.ini\">OUTSIDE OUTSIDE</a></p></div>"
                  "<div class=\"gap\"></div></body></html>");
        TestFiles::WriteFile(s_strFolder + L"b.html",
            "<html><head><meta charset=\"utf-8\"><title>\xe7\xac\xac\xe4\xba\x8c\xe9\xa0\x81</title>" + strStyle
                + "</head><body><div class=\"gap\"></div><div class=\"block\"></div><div class=\"tall\"></div></body></html>");
        // A small picture for the page with an image: a green square.
        EXPECT_TRUE(TestImages::WriteSolidPng(s_strFolder + L"logo.png", 48, 48, 0xFF2E9E4F));
    }

    void SetUp() override
    {
        // FAIL in SetUp stops the test before Open, so no test drives a view whose library did not
        // load.
        if (!StagedLibrary().GetApi())
            FAIL() << "the staged wke.dll is missing or short of an export";
    }

    void TearDown() override
    {
        if (m_pDialog) {
            // The dialog is removed through the system, and the queued messages are run so that it
            // is actually gone before the next test.
            DuiSystem::Instance()->RemoveDuiDialog(m_pDialog);
            DialogTestKit::PumpQueued();
        }
    }

    void Open(const std::wstring& strAttributes = std::wstring())
    {
        const std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                    L"<dlg width=\"420\" height=\"320\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
                                    L"<wkepage name=\"web\" pos=\"10,10,410,310\" "
            + strAttributes + L"/></body></dlg>";
        m_pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, L"web", FALSE, 102, TRUE);
        ASSERT_NE(nullptr, m_pDialog);
        m_pView = dynamic_cast<CDuiWkeView*>(m_pDialog->GetControl(CString(L"web")));
        ASSERT_NE(nullptr, m_pView);
        // The recorder is registered before the dialog is shown, so events caused by a url
        // attribute are caught.
        m_pView->RegisterHandler(&m_recorder);
        m_pDialog->ShowWindow(SW_SHOW);
        // The window has to be in front because the tests send real mouse and key input and read
        // pixels from the screen.
        ASSERT_TRUE(DialogTestKit::BringToFront(m_pDialog->GetSafeHwnd()));
        ASSERT_NE(nullptr, m_pView->GetViewWindow());
    }

    // nCount counts finished loads since the events were last cleared, so a caller that never
    // clears them can wait for the next one with a running count.
    bool WaitFinished(size_t nCount = 1, DWORD dwTimeout = 20000)
    {
        return PumpUntil([&] { return m_recorder.Count(WkeViewNotify::kLoadingFinished) >= nCount; }, dwTimeout);
    }

    HWND ViewWindow() const { return m_pView->GetViewWindow(); }

    // The screen inside the view's window, once the colour at the point is what is asked.
    bool WaitForColour(POINT pt, COLORREF cr, DWORD dwTimeout = 10000)
    {
        // The view's window is captured again on each poll until the pixel is within 8 of the
        // wanted colour or the timeout passes.
        return PumpUntil([&] {
            std::unique_ptr<DialogTestKit::Canvas> pPicture = DialogTestKit::CaptureWindow(ViewWindow());
            return DialogTestKit::Near(pPicture->Pixel(pt.x, pt.y), cr, 8);
        }, dwTimeout);
    }

    // The first row of the column that shows the colour, -1 when none does.
    int TopOf(COLORREF cr, int x)
    {
        std::unique_ptr<DialogTestKit::Canvas> pPicture = DialogTestKit::CaptureWindow(ViewWindow());
        // Scans column x downward; on b.html, red first appears at y 100, the height of the gap.
        for (int y = 0; y < kViewHeight; ++y) {
            if (DialogTestKit::Near(pPicture->Pixel(x, y), cr, 8))
                return y;
        }
        return -1;
    }

    static std::wstring s_strFolder;
    CDlgBase* m_pDialog { nullptr };
    CDuiWkeView* m_pView { nullptr };
    EventRecorder m_recorder;
};

std::wstring WkePage::s_strFolder;

} // namespace

TEST_F(WkePage, HtmlTextRaisesItsEventsInOrder)
{
    Open();
    m_pView->LoadHtml(L"<html><head><title>台積電 法說會</title></head><body><p>營收創新高</p></body></html>");
    ASSERT_TRUE(WaitFinished());
    // HTML text opens with no navigation event, unlike Navigate, whose sequence below begins with
    // kNavigation.
    const std::vector<WPARAM> expected { WkeViewNotify::kURLChanged, WkeViewNotify::kTitleChanged,
        WkeViewNotify::kDocumentReady, WkeViewNotify::kLoadingFinished };
    EXPECT_EQ(expected, m_recorder.Codes());
    EXPECT_EQ(L"台積電 法說會", m_recorder.Last(WkeViewNotify::kTitleChanged)->strText);
    EXPECT_EQ(0, m_recorder.Last(WkeViewNotify::kLoadingFinished)->nResult);
}

TEST_F(WkePage, ALocalFileUnderTheSkinPathRaisesItsEventsInOrder)
{
    Open(L"url=\"file://wkepages/a.html\"");
    // The page was asked for while the dialog was made; its events come from the loop, once its
    // renderer has drawn it.
    ASSERT_TRUE(WaitFinished());
    // The events of the first load are cleared, so the comparison only sees what Navigate(b.html)
    // raised.
    m_recorder.m_events.clear();
    m_pView->Navigate(L"file://wkepages/b.html");
    ASSERT_TRUE(WaitFinished());
    const std::vector<WPARAM> expected { WkeViewNotify::kNavigation, WkeViewNotify::kURLChanged,
        WkeViewNotify::kTitleChanged, WkeViewNotify::kDocumentReady, WkeViewNotify::kLoadingFinished };
    EXPECT_EQ(expected, m_recorder.Codes());
    const std::wstring strUrl = FileUrl(s_strFolder + L"b.html");
    EXPECT_EQ(0, _wcsicmp(strUrl.c_str(), m_recorder.Last(WkeViewNotify::kURLChanged)->strText.c_str()))
        << Narrow(m_recorder.Last(WkeViewNotify::kURLChanged)->strText);
    EXPECT_EQ(L"第二頁", m_recorder.Last(WkeViewNotify::kTitleChanged)->strText);
    EXPECT_EQ(0, m_recorder.Last(WkeViewNotify::kLoadingFinished)->nResult);
    EXPECT_EQ(0, _wcsicmp(strUrl.c_str(), m_pView->GetUrl().GetString()));
}

TEST_F(WkePage, TheStandInsHttpsPageRaisesItsEventsInOrderAndShowsItsChineseTextAndImage)
{
    Open();
    const std::wstring strUrl = StandInPage(L"/web/index.html");
    m_pView->Navigate(strUrl.c_str());
    ASSERT_TRUE(WaitFinished());
    const std::vector<WPARAM> expected { WkeViewNotify::kNavigation, WkeViewNotify::kURLChanged,
        WkeViewNotify::kTitleChanged, WkeViewNotify::kDocumentReady, WkeViewNotify::kLoadingFinished };
    EXPECT_EQ(expected, m_recorder.Codes());
    EXPECT_EQ(strUrl, m_recorder.Last(WkeViewNotify::kNavigation)->strText);
    EXPECT_EQ(strUrl, m_recorder.Last(WkeViewNotify::kURLChanged)->strText);
    EXPECT_EQ(L"市場公告", m_recorder.Last(WkeViewNotify::kTitleChanged)->strText);
    EXPECT_EQ(0, m_recorder.Last(WkeViewNotify::kLoadingFinished)->nResult)
        << Narrow(m_recorder.Last(WkeViewNotify::kLoadingFinished)->strReason);
    // The picture once the image has come (it is fetched after the page).
    ASSERT_TRUE(DialogTestKit::PumpUntilPictureSettled(ViewWindow()));
    std::unique_ptr<DialogTestKit::Canvas> pPicture = DialogTestKit::CaptureWindow(m_pDialog->GetSafeHwnd());
    // The picture is saved for a person to check; only the write itself is tested.
    EXPECT_TRUE(pPicture->SaveScreenshot(L"wkeview_standin_page.png"));
}

TEST_F(WkePage, AFailingAddressFinishesWithItsReasonAndShowsAnErrorPage)
{
    Open();
    struct Case
    {
        std::wstring strUrl;
    };
    // Three ways to fail: nothing listening on port 1, a file that does not exist, and a 404 from
    // the local HTTPS server.
    const Case cases[] = { { L"http://127.0.0.1:1/none.html" }, { L"file://wkepages/missing.html" },
        { StandInPage(L"/status404/web/index.html") } };
    for (const Case& c : cases) {
        m_recorder.m_events.clear();
        m_pView->Navigate(c.strUrl.c_str());
        ASSERT_TRUE(WaitFinished()) << Narrow(c.strUrl);
        const Event* pFinished = m_recorder.Last(WkeViewNotify::kLoadingFinished);
        EXPECT_NE(0, pFinished->nResult) << Narrow(c.strUrl);
        EXPECT_FALSE(pFinished->strReason.empty()) << Narrow(c.strUrl);
        // Even a failed load opens with its navigation event and closes with the finished one.
        EXPECT_EQ(WkeViewNotify::kNavigation, m_recorder.m_events.front().code);
        EXPECT_EQ(WkeViewNotify::kLoadingFinished, m_recorder.m_events.back().code);
    }
}

TEST_F(WkePage, ALinkClickedGoesOnAndBackAndForwardFollow)
{
    Open(L"url=\"file://wkepages/a.html\"");
    ASSERT_TRUE(WaitFinished());
    // The green link block spans the width, so green at (300, 20) shows that a.html has been
    // painted before it is clicked.
    ASSERT_TRUE(WaitForColour(POINT { 300, 20 }, RGB(0x2E, 0x9E, 0x4F)));

    // The second link leads out of the program folder: the page stays.
    m_recorder.m_events.clear();
    // Links are hit on their text.
    DialogTestKit::ClickAt(ViewWindow(), CPoint(40, 60));
    ASSERT_TRUE(DialogTestKit::PumpQueued());
    EXPECT_EQ(0u, m_recorder.Count(WkeViewNotify::kNavigation));
    EXPECT_EQ(0u, m_recorder.Count(WkeViewNotify::kURLChanged));

    DialogTestKit::ClickAt(ViewWindow(), CPoint(40, 20));
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(L"第二頁", m_recorder.Last(WkeViewNotify::kTitleChanged)->strText);
    ASSERT_NE(nullptr, m_recorder.Last(WkeViewNotify::kNavigation));
    EXPECT_NE(std::wstring::npos, m_recorder.Last(WkeViewNotify::kNavigation)->strText.find(L"b.html"));

    // One page back in history and none forward until GoBack has run.
    EXPECT_TRUE(m_pView->CanGoBack());
    EXPECT_FALSE(m_pView->CanGoForward());
    m_recorder.m_events.clear();
    EXPECT_TRUE(m_pView->GoBack());
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(L"第一頁", m_recorder.Last(WkeViewNotify::kTitleChanged)->strText);
    EXPECT_TRUE(m_pView->CanGoForward());
    m_recorder.m_events.clear();
    EXPECT_TRUE(m_pView->GoForward());
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(L"第二頁", m_recorder.Last(WkeViewNotify::kTitleChanged)->strText);
}

TEST_F(WkePage, TheBlocksPixelsShowOnTheDialogAndTheWheelAndKeysMoveThem)
{
    Open(L"url=\"file://wkepages/b.html\"");
    ASSERT_TRUE(WaitFinished());
    ASSERT_TRUE(WaitForColour(POINT { 200, 130 }, kRed));
    EXPECT_EQ(100, TopOf(kRed, 200));
    // Read back from the dialog's window too: the page covers the control's place.
    {
        std::unique_ptr<DialogTestKit::Canvas> pDialog = DialogTestKit::CaptureWindow(m_pDialog->GetSafeHwnd());
        // The view's point is turned into screen coordinates, then made relative to the dialog's
        // window rectangle, which is the origin of the window capture.
        POINT pt { kViewLeft + 200, kViewTop + 130 };
        ::ClientToScreen(m_pDialog->GetSafeHwnd(), &pt);
        RECT rcWindow {};
        ::GetWindowRect(m_pDialog->GetSafeHwnd(), &rcWindow);
        EXPECT_TRUE(DialogTestKit::Near(pDialog->Pixel(pt.x - rcWindow.left, pt.y - rcWindow.top), kRed, 8));
    }

    // Clicked (into the white, no link there) it takes the keys; the wheel turns it down.
    DialogTestKit::ClickAt(ViewWindow(), CPoint(200, 40));
    POINT pt { 200, 150 };
    ::ClientToScreen(ViewWindow(), &pt);
    // One notch down the wheel (-120) at the view's centre has to lift the red top above 100.
    TestInput::WheelAtScreen(pt, -120);
    ASSERT_TRUE(PumpUntil([&] { const int n = TopOf(kRed, 200); return n >= 0 && n < 100; }, 10000))
        << "the wheel did not scroll the page";
    const int nAfterWheel = TopOf(kRed, 200);

    TestInput::PressKey(VK_DOWN);
    // The down arrow has to move the block higher still than the wheel left it.
    ASSERT_TRUE(PumpUntil([&] { const int n = TopOf(kRed, 200); return n >= 0 && n < nAfterWheel; }, 10000))
        << "the down arrow did not scroll the page";
}

TEST_F(WkePage, APageWithChineseTextAndAnImageIsSavedAsAPicture)
{
    Open();
    // The file does not exist yet, so the first finished load is a failure; Reload after writing
    // it loads the real page.
    m_pView->LoadFile((s_strFolder + L"c.html").c_str());   // not there yet: a failed load first
    TestFiles::WriteFile(s_strFolder + L"c.html",
        "<html><head><meta charset=\"utf-8\"><title>\xe5\x8f\xb0\xe8\x82\xa1</title>"
        "<style>body{margin:8px;background:#ffffff;color:#1e242b;font-size:16px}"
        "td{border:1px solid #a3aeb2;padding:2px 6px}</style></head><body>"
        "<h2>\xe5\x8f\xb0\xe7\xa9\x8d\xe9\x9b\xbb 2330 \xe5\x8d\xb3\xe6\x99\x82\xe6\x96\xb0\xe8\x81\x9e</h2>"
        "<img src=\"logo.png\" width=\"48\" height=\"48\">"
        "<p>\xe5\xa4\x96\xe8\xb3\x87\xe8\xb2\xb7\xe8\xb6\x85\xef\xbc\x8c\xe8\x82\xa1\xe5\x83\xb9\xe4\xb8\x8a\xe6\xbc\xb2</p>"
        "<table><tr><td>\xe4\xbb\xa3\xe8\x99\x9f</td><td>\xe5\x90\x8d\xe7\xa8\xb1</td><td>\xe6\x88\x90\xe4\xba\xa4</td></tr>"
        "<tr><td>2330</td><td>\xe5\x8f\xb0\xe7\xa9\x8d\xe9\x9b\xbb</td><td>1085</td></tr></table>"
        "</body></html>");
    ASSERT_TRUE(WaitFinished());
    m_recorder.m_events.clear();
    m_pView->Reload();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(0, m_recorder.Last(WkeViewNotify::kLoadingFinished)->nResult);
    // The image arrives after the page: wait until its green shows.
    ASSERT_TRUE(PumpUntil([&] {
        std::unique_ptr<DialogTestKit::Canvas> pPicture = DialogTestKit::CaptureWindow(ViewWindow());
        // The picture sits at the left under the heading, so a 120-pixel strip sampled every other
        // pixel is enough to find its green.
        for (int y = 0; y < kViewHeight; y += 2) {
            for (int x = 0; x < 120; x += 2) {
                if (DialogTestKit::Near(pPicture->Pixel(x, y), RGB(0x2E, 0x9E, 0x4F), 8))
                    return true;
            }
        }
        return false;
    }, 10000)) << "the image did not show";
    std::unique_ptr<DialogTestKit::Canvas> pPicture = DialogTestKit::CaptureWindow(m_pDialog->GetSafeHwnd());
    EXPECT_TRUE(pPicture->SaveScreenshot(L"wkeview_page.png"));
}

TEST_F(WkePage, ATransparentPageShowsTheDialogWhereItPaintsNothing)
{
    // Open's dialog has crbk 15191E, which shows through wherever a transparent page paints
    // nothing.
    const COLORREF crDialog = RGB(0x15, 0x19, 0x1E);  // the dialog's "crbk"
    const struct
    {
        const wchar_t* pszAttribute;
        COLORREF crBare;  // where the page paints nothing
    } cases[] = { { L"transparent=\"1\"", crDialog }, { L"transparent=\"0\"", RGB(0xFF, 0xFF, 0xFF) } };
    for (const auto& c : cases) {
        Open(c.pszAttribute);
        // The red box covers y 0 to 60, so (50, 30) is inside it and (50, 200) is below it.
        m_pView->LoadHtml(L"<body style=\"margin:0\"><div style=\"height:60px;background:#e53935\"></div></body>");
        ASSERT_TRUE(WaitFinished());
        EXPECT_TRUE(WaitForColour({ 50, 30 }, kRed)) << Narrow(c.pszAttribute) << ": the page's own box";
        EXPECT_TRUE(WaitForColour({ 50, 200 }, c.crBare)) << Narrow(c.pszAttribute) << ": below the page's box";
        DuiSystem::Instance()->RemoveDuiDialog(m_pDialog);
        DialogTestKit::PumpQueued();
        // The dialog is removed by hand between cases, and the pointer is cleared so that TearDown
        // does not remove it a second time.
        m_pDialog = nullptr;
        m_recorder.m_events.clear();
    }
}

TEST_F(WkePage, ALargePageLoadsWhileTheDialogKeepsAnswering)
{
    Open();
    std::wstring strPage = L"<html><head><title>big</title></head><body style=\"font-size:14px\">";
    const std::wstring strParagraph = L"<p>台積電法說會營收創新高，外資買超，成交量放大，收盤價創下歷史新高。</p>";
    // Characters are counted at 3 bytes each, the UTF-8 size of this Chinese text, until the page
    // reaches about 600 KiB.
    while (strPage.size() * 3 < 600 * 1024)
        strPage += strParagraph;
    strPage += L"</body></html>";
    // Counts, when the message posted to it arrives, how many events the dialog had reported.
    size_t nEventsBefore = 0;
    PostedSentinel probe([&] { nEventsBefore = m_recorder.m_events.size(); });
    // Posted before the load: answered before the page is shown, as the page is read elsewhere.
    probe.Post();
    m_pView->LoadHtml(strPage.c_str());
    ASSERT_TRUE(WaitFinished(1, 60000));
    ASSERT_TRUE(probe.Arrived());
    const std::vector<WPARAM> codes = m_recorder.Codes();
    // Without a title event, nTitle is the number of events, which the check cannot fail.
    const size_t nTitle = std::find(codes.begin(), codes.end(), WkeViewNotify::kTitleChanged) - codes.begin();
    // The probe was posted before the load, so the dialog's loop ran it before the title event
    // only if the page was not read on that loop.
    EXPECT_LE(nEventsBefore, nTitle) << "the dialog answered only after the page was shown";
    EXPECT_EQ(0, m_recorder.Last(WkeViewNotify::kLoadingFinished)->nResult);
    // The page's text reaches the screen.
    EXPECT_TRUE(PumpUntil([&] {
        std::unique_ptr<DialogTestKit::Canvas> pPicture = DialogTestKit::CaptureWindow(ViewWindow());
        // The top 40 rows are searched for a near-black pixel of the page's text, with a wide
        // tolerance of 0x60.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                if (DialogTestKit::Near(pPicture->Pixel(x, y), RGB(0, 0, 0), 0x60))
                    return true;
        return false;
    }, 10000)) << "the page's text was not shown";
}

// A few of the hostile pages the library is tried with, through the control in the shown dialog:
// each ends (shown, shown cut or as the error page) while the dialog answers, and the real wheel
// and mouse over it are answered too. The waits only catch a hang; the bench measures the holds.
TEST_F(WkePage, HostilePagesEndWhileTheDialogKeepsAnswering)
{
    Open();
    const char* const kinds[] = { "HtmlTables40Deep", "ReferencesWithoutSemicolon", "OneLongWord", "ManySmallImages" };
    size_t nFinished = 0;
    for (const char* pszKind : kinds) {
        const HostilePages::Kind* pKind = HostilePages::FindKind(pszKind);
        ASSERT_NE(nullptr, pKind) << pszKind;
        // Each kind gets its own subfolder in the scratch folder, with the page's extra files
        // written beside page.html.
        const std::wstring strFolder = s_strFolder + std::wstring(pszKind, pszKind + std::strlen(pszKind)) + L"\\";
        ::CreateDirectoryW(strFolder.c_str(), nullptr);
        const HostilePages::Page page = pKind->make();
        for (const HostilePages::File& file : page.files)
            TestFiles::WriteFile(strFolder + std::wstring(file.name.begin(), file.name.end()), file.bytes);
        TestFiles::WriteFile(strFolder + L"page.html", page.html);

        PostedSentinel probe([] {});
        probe.Post();
        m_pView->LoadFile((strFolder + L"page.html").c_str());
        // The events are never cleared in this loop, so the count of finished loads rises by one
        // with each page.
        ASSERT_TRUE(WaitFinished(++nFinished, 120000)) << pszKind << ": the page did not end";
        EXPECT_TRUE(probe.Arrived()) << pszKind;
        const int nResult = m_recorder.Last(WkeViewNotify::kLoadingFinished)->nResult;
        // Both 0 and 1 are accepted as the result, so that a page shown cut or as the error page
        // still passes.
        EXPECT_TRUE(nResult == 0 || nResult == 1) << pszKind << ": finished with " << nResult;

        POINT pt { kViewWidth / 2, kViewHeight / 2 };
        ::ClientToScreen(ViewWindow(), &pt);
        TestInput::WheelAtScreen(pt, -120);
        DialogTestKit::ClickAt(ViewWindow(), CPoint(kViewWidth / 3, kViewHeight / 3));
        bool bAnswered = false;
        // Posted after the real wheel and click: it is only answered once the dialog has handled
        // the input before it.
        PostedSentinel after([&] { bAnswered = true; });
        after.Post();
        EXPECT_TRUE(PumpUntil([&] { return bAnswered; }, 60000)) << pszKind << ": the dialog stopped answering";
    }
}
