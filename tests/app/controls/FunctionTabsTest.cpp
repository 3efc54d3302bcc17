/*
 * Drives a function tab strip through real clicks on a dialog built from markup. It checks that a
 * page's content is built only while its tab is selected, that its handler's state is saved on
 * leaving and handed back on return, and that the tab set saves to and loads from a JSON array.
 * TabsDialog and Tab compose the markup, TabCentre and CloseButtonCentre turn a tab index into
 * client coordinates, and TabsHandler closes a tab when its close button reports. Log() records
 * pages built, emptied and loaded, and LiveHandler finds a page's handler while it exists.
 */
#include "FunctionTestKit.h"
#include "TestFiles.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using namespace FunctionTestKit;
using DialogTestKit::Pump;

namespace {

// A 640 x 400 dialog with a function tab strip at (10, 10): tabs 87 wide and 24 high, each
// with a close button 15 pixels from its right edge; pages below the strip.
std::wstring TabsDialog(const std::wstring& strTabs)
{
    // The strip's pos leaves a 10-pixel margin, so tab n spans x from 10 + 87n to 10 + 87(n + 1)
    // and y from 10 to 34; the click helpers below rely on these numbers.
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"640\" height=\"400\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
        L"<functabctrl name=\"tabs\" id=\"500\" pos=\"10,10,-10,-10\" item-width=\"87\" tab-height=\"24\""
        L" crtext=\"FFFFFF\" crhover=\"FFFFFF\" crpush=\"FFFFFF\" font=\"bold\" animate=\"0\""
        L" img-tabbtn=\"skin:IDB_TAB_ICON_CLOSE\" tabbtnpos=\"-15,3\">"
        + strTabs + L"</functabctrl></body></dlg>";
}

std::wstring Tab(const std::wstring& strName, const std::wstring& strTitle, const std::wstring& strPage,
    const std::wstring& strExtra = std::wstring())
{
    // Each page sits 25 pixels down, below the 24-high strip, and holds a frame rectangle and a
    // div loading strPage; strExtra is pasted inside the tag, so it must begin with a space.
    return L"<tab name=\"" + strName + L"\" image=\"skin:IDB_TAB_EDIT\" title=\"" + strTitle
        + L"\" pos=\"0,25,-0,-0\"" + strExtra + L"><rect pos=\"0,0,-0,-0\" color=\"5B6164\"/>"
        L"<div pos=\"1,1,-1,-1\" xml=\"" + strPage + L"\"/></tab>";
}

const std::wstring kThreeTabs = Tab(L"t.quote", L"報價列表", L"view_quote") + Tab(L"t.chart", L"技術分析", L"view_chart")
    + Tab(L"t.plain", L"頁面", L"view_plain");

CPoint TabCentre(int nItem)
{
    // Thirty pixels into the tab, clear of its close button, and halfway down the strip: tab 1
    // gives (127, 22).
    return CPoint(10 + 87 * nItem + 30, 22);
}

CPoint CloseButtonCentre(int nItem)
{
    // The tab's left edge plus 87 - 15 reaches the close button's left as tabbtnpos places it, and
    // 6 more is the middle of its 12-pixel cross: tab 0 gives x = 88, with y working out to 22.
    return CPoint(10 + 87 * nItem + 87 - 15 + 6, 10 + 3 + 3 + 6);
}

// Closes a tab when its close button reports, as the panel's handler does.
class TabsHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) override
    {
        // Messages from other controls are ignored; each one from the strip is recorded before it
        // is acted on, so a close appears in m_notes too.
        if (strName != L"tabs")
            return 0;
        m_notes.push_back(std::make_pair(uMsg, static_cast<int>(wParam)));
        // kNotifyPart carries the index of the tab whose close button was clicked. m_pTabs is null
        // once Close has run, so a message during teardown deletes nothing.
        if (uMsg == DuiKit::kNotifyPart && m_pTabs)
            m_pTabs->DeleteItem(static_cast<int>(wParam));
        return 0;
    }
    CFunctionTabCtrl* m_pTabs { nullptr };
    std::vector<std::pair<UINT, int>> m_notes;
};

// Writes the value with no whitespace, so saved state can be compared with one-line literals.
std::string Compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

class FunctionTabsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        Close();
        Log().Clear();
    }

    // Unhooks the handler from the strip before destroying the dialog, then forgets both pointers,
    // so a second Close, from TearDown after a loop's own Close, does nothing.
    void Close()
    {
        if (m_pHandler)
            m_pHandler->m_pTabs = nullptr;
        if (m_pDialog)
            DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
        m_pHandler = nullptr;
    }

    CFunctionTabCtrl* Open(const std::wstring& strTabs)
    {
        // Cleared before the dialog loads, so Log() afterwards holds only what this dialog did.
        Log().Clear();
        m_pDialog = CreateDialogFromXml(TabsDialog(strTabs).c_str());
        if (!m_pDialog)
            return nullptr;
        m_hWnd = m_pDialog->GetSafeHwnd();
        m_pTabs = dynamic_cast<CFunctionTabCtrl*>(m_pDialog->GetControl(CString(L"tabs")));
        m_pHandler = new TabsHandler;
        m_pHandler->m_pTabs = m_pTabs;
        DuiSystem::RegisterDuiHandler(m_pDialog, m_pHandler, CString(), FALSE);
        return m_pTabs;
    }

    BOOL Built(int nItem)
    {
        // A tab's page control is taken to be a panel; IsChildrenLoaded tells whether its content
        // is built right now.
        CControlBase* pPage = m_pTabs->GetItem(nItem)->pControl;
        return static_cast<CDuiPanel*>(pPage)->IsChildrenLoaded();
    }

    // The controls a page holds besides its two scroll bars.
    size_t ContentCount(int nItem)
    {
        CControlBase* pPage = m_pTabs->GetItem(nItem)->pControl;
        size_t nCount = 0;
        // Scroll bars are counted out, so a built page counts 2: the frame and the page's panel.
        for (CControlBase* pChild : pPage->GetControls())
            nCount += pChild->IsClass(L"scrollv") || pChild->IsClass(L"scrollh") ? 0 : 1;
        return nCount;
    }

    CDlgBase* m_pDialog { nullptr };
    CFunctionTabCtrl* m_pTabs { nullptr };
    TabsHandler* m_pHandler { nullptr };
    HWND m_hWnd { nullptr };
};

TEST_F(FunctionTabsTest, SwitchingTabsBuildsEachPageOnceAndOnlyWhenSelected)
{
    ASSERT_NE(Open(kThreeTabs), nullptr);
    ASSERT_EQ(m_pTabs->GetItemCount(), 3);
    EXPECT_EQ(Log().built, std::vector<CString>({ L"view_quote" })) << "only the selected page is built at load";
    EXPECT_TRUE(Built(0));
    EXPECT_FALSE(Built(1));
    EXPECT_FALSE(Built(2));
    EXPECT_EQ(CString(m_pTabs->GetItem(1)->strText), L"技術分析") << "a page never built still has its title";
    const size_t nQuoteContent = ContentCount(0);
    EXPECT_EQ(nQuoteContent, 2u) << "the frame and the page template's panel";

    ClickAt(m_hWnd, TabCentre(1));
    EXPECT_EQ(m_pTabs->GetSelectItem(), 1);
    EXPECT_EQ(Log().built, std::vector<CString>({ L"view_quote", L"view_chart" }));
    // Leaving a tab empties its page, so here only the selected page is built.
    EXPECT_EQ(Log().deleted, std::vector<CString>({ L"view_quote" })) << "the page left is emptied";
    EXPECT_FALSE(Built(0));
    EXPECT_TRUE(Built(1));
    EXPECT_TRUE(m_pTabs->GetItem(1)->pControl->GetVisible());

    // The selected tab again changes nothing; coming back builds the page anew, once.
    ClickAt(m_hWnd, TabCentre(1));
    EXPECT_EQ(Log().built.size(), 2u);
    ClickAt(m_hWnd, TabCentre(0));
    EXPECT_EQ(Log().built, std::vector<CString>({ L"view_quote", L"view_chart", L"view_quote" }));
    EXPECT_EQ(ContentCount(0), nQuoteContent) << "a page built again has its controls once";
    EXPECT_FALSE(Built(1));
    EXPECT_FALSE(Built(2));
}

TEST_F(FunctionTabsTest, LeavingAPageKeepsItsHandlerStateAndComingBackRestoresIt)
{
    ASSERT_NE(Open(kThreeTabs), nullptr);
    ASSERT_NE(LiveHandler(L"view_quote"), nullptr);
    LiveHandler(L"view_quote")->m_strText = "2330 台積電";

    ClickAt(m_hWnd, TabCentre(2));
    // Switching to tab 2 stored the quote page's handler state on its record.
    EXPECT_EQ(m_pTabs->GetRecord(0)->handlerState, "{\n    \"text\": \"2330 台積電\"\n}")
        << "written pretty, four spaces of indent";
    EXPECT_EQ(LiveHandler(L"view_quote"), nullptr);
    // Log().loaded keeps the text handed to each handler as its page is built.
    ASSERT_EQ(Log().loaded.size(), 1u) << "a page never left gets a null state";
    EXPECT_EQ(Log().loaded[0], "null");

    ClickAt(m_hWnd, TabCentre(0));
    ASSERT_NE(LiveHandler(L"view_quote"), nullptr);
    EXPECT_EQ(LiveHandler(L"view_quote")->m_strText, "2330 台積電");
    // The state comes back compact, not as the pretty text kept on the record.
    EXPECT_EQ(Log().loaded.back(), "{\"text\":\"2330 台積電\"}");
}

TEST_F(FunctionTabsTest, LoadingHonoursNamesVisibilityActiveAndOutlinkTabs)
{
    struct Case
    {
        const char* lpszWhat;
        std::wstring strTabs;
        int nCount;
        int nSelected;
        const wchar_t* lpszBuilt;
    };
    // Each case: the tabs' markup, how many tabs load, which index is selected, and the one page
    // built.
    const Case cases[] = {
        { "a second tab of the same name is ignored",
            Tab(L"t.a", L"A", L"view_quote") + Tab(L"t.a", L"B", L"view_chart") + Tab(L"t.c", L"C", L"view_plain"), 2, 0,
            L"view_quote" },
        { "an active tab is selected and only its page is built",
            Tab(L"t.a", L"A", L"view_quote") + Tab(L"t.b", L"B", L"view_chart", L" active=\"true\""), 2, 1,
            L"view_chart" },
        { "a hidden active tab passes the selection on",
            Tab(L"t.a", L"A", L"view_quote") + Tab(L"t.b", L"B", L"view_chart", L" visible=\"0\" active=\"true\"")
                + Tab(L"t.c", L"C", L"view_plain"),
            3, 2, L"view_plain" },
        { "\"active\" is compared as written",
            Tab(L"t.a", L"A", L"view_quote") + Tab(L"t.b", L"B", L"view_chart", L" active=\"TRUE\""), 2, 0,
            L"view_quote" },
    };
    // Each case opens its own dialog and closes it at the end, and Open clears the log, so each
    // built list covers one load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        ASSERT_NE(Open(c.strTabs), nullptr);
        EXPECT_EQ(m_pTabs->GetItemCount(), c.nCount);
        EXPECT_EQ(m_pTabs->GetSelectItem(), c.nSelected);
        EXPECT_EQ(Log().built, std::vector<CString>({ c.lpszBuilt }));
        Close();
    }
}

TEST_F(FunctionTabsTest, AnOutlinkTabOnlyNotifiesAndTheSelectedTabStaysAsItIs)
{
    // The second tab carries outlink="1"; clicking it must neither select it nor build its page.
    ASSERT_NE(Open(Tab(L"t.a", L"A", L"view_quote") + Tab(L"t.help", L"說明", L"view_chart", L" outlink=\"1\"")), nullptr);
    ClickAt(m_hWnd, TabCentre(1));
    EXPECT_EQ(m_pTabs->GetSelectItem(), 0);
    EXPECT_TRUE(Built(0));
    EXPECT_TRUE(m_pTabs->GetItem(0)->pControl->GetVisible());
    EXPECT_FALSE(Built(1)) << "an outlink tab never shows a page";
    EXPECT_EQ(Log().built, std::vector<CString>({ L"view_quote" }));
    ASSERT_EQ(m_pHandler->m_notes.size(), 1u);
    // The only message is kNotifyDown with the tab's index, 1, as wParam.
    EXPECT_EQ(m_pHandler->m_notes[0], std::make_pair(DuiKit::kNotifyDown, 1));
    EXPECT_EQ(m_pTabs->SelectTab(1), 0) << "the index selected before";
    EXPECT_EQ(m_pTabs->SelectTab(0), 0) << "the selected tab: nothing happens";
}

TEST_F(FunctionTabsTest, AddNewTabTurnsATabIntoAnotherPageInPlace)
{
    ASSERT_NE(Open(kThreeTabs), nullptr);
    LiveHandler(L"view_quote")->m_strText = "old";

    // The selected tab: titled from the page template, built at once, old page gone.
    EXPECT_TRUE(m_pTabs->AddNewTab(L"view_chart", 0));
    EXPECT_EQ(CString(m_pTabs->GetItem(0)->strText), L"技術分析");
    EXPECT_EQ(m_pTabs->GetRecord(0)->pageXml, L"view_chart");
    // Only the replaced quote page was emptied, and the chart page was built in its place straight
    // away.
    EXPECT_EQ(Log().deleted, std::vector<CString>({ L"view_quote" }));
    EXPECT_EQ(Log().built.back(), L"view_chart");
    EXPECT_TRUE(Built(0));
    EXPECT_TRUE(m_pTabs->GetItem(0)->pControl->GetVisible());

    // A tab not selected: titled, left unbuilt; a template without a title gives the new-tab title.
    const size_t nBuilt = Log().built.size();
    // The unchanged built count shows the page was recorded on the tab without being loaded.
    EXPECT_TRUE(m_pTabs->AddNewTab(L"view_plain", 1));
    EXPECT_EQ(CString(m_pTabs->GetItem(1)->strText), L"新分頁");
    EXPECT_EQ(Log().built.size(), nBuilt);
    EXPECT_FALSE(Built(1));
    EXPECT_TRUE(m_pTabs->AddNewTab(L"view_missing", 2));
    EXPECT_EQ(CString(m_pTabs->GetItem(2)->strText), L"新分頁") << "a template that does not load";
    EXPECT_TRUE(m_pTabs->AddNewTab(L"view_chart", 7)) << "outside the tabs: nothing but TRUE";
    // The count stays at three: an index past the end adds no tab.
    EXPECT_EQ(m_pTabs->GetItemCount(), 3);

    // A title holding quotes, "<", "&" and an action string stays a title.
    EXPECT_TRUE(m_pTabs->AddNewTab(L"view_hostile", 2));
    EXPECT_EQ(CString(m_pTabs->GetItem(2)->strText), kHostileTitle);
    DuiXmlDoc tabXml;
    // The record's tabXml is markup for the tab; parsed back, the hostile text must be the title
    // attribute's value, and no action attribute may appear.
    ASSERT_TRUE(tabXml.load(m_pTabs->GetRecord(2)->tabXml.c_str(), pugi::parse_default));
    EXPECT_EQ(CString(tabXml.child(L"tab").attribute(L"title").value()), kHostileTitle);
    EXPECT_TRUE(tabXml.child(L"tab").attribute(L"action").empty());
    ClickAt(m_hWnd, TabCentre(2));
    EXPECT_EQ(m_pTabs->GetSelectItem(), 2);
    EXPECT_TRUE(m_pTabs->GetItem(2)->strAction.IsEmpty());
    EXPECT_EQ(Log().built.back(), L"view_hostile");
}

TEST_F(FunctionTabsTest, ClosingTabsMovesTheSelectionAndBuildsTheTabThatTakesItsPlace)
{
    ASSERT_NE(Open(kThreeTabs), nullptr);
    // Builds the plain page and gives its handler text, then leaves it, so the text lives only in
    // the saved state.
    ClickAt(m_hWnd, TabCentre(2));
    LiveHandler(L"view_plain")->m_strText = "kept";
    ClickAt(m_hWnd, TabCentre(1));
    ASSERT_EQ(m_pTabs->GetSelectItem(), 1);

    // Closing a tab before the selected one moves the selection down with its tab.
    ClickAt(m_hWnd, CloseButtonCentre(0));
    // The click reached TabsHandler as kNotifyPart for tab 0, which it deleted; the selected chart
    // tab is now index 0.
    ASSERT_EQ(m_pTabs->GetItemCount(), 2);
    EXPECT_EQ(m_pTabs->GetSelectItem(), 0);
    EXPECT_EQ(m_pTabs->GetRecord(0)->pageXml, L"view_chart");
    EXPECT_TRUE(Built(0));

    // Closing the selected tab selects the one now in its place, built with its state.
    ClickAt(m_hWnd, CloseButtonCentre(0));
    // The same spot now hits the selected chart tab's close button; the plain tab slides into
    // index 0 and is selected.
    ASSERT_EQ(m_pTabs->GetItemCount(), 1);
    EXPECT_EQ(m_pTabs->GetSelectItem(), 0);
    EXPECT_EQ(m_pTabs->GetRecord(0)->pageXml, L"view_plain");
    EXPECT_TRUE(Built(0));
    EXPECT_TRUE(m_pTabs->GetItem(0)->pControl->GetVisible());
    ASSERT_NE(LiveHandler(L"view_plain"), nullptr);
    EXPECT_EQ(LiveHandler(L"view_plain")->m_strText, "kept");
    EXPECT_EQ(LiveHandler(L"view_chart"), nullptr) << "a closed page's handler goes with it";

    // Index 3 is past the one remaining tab, so DeleteItem refuses it; index 0 removes the last
    // tab and its page's handler.
    EXPECT_FALSE(m_pTabs->DeleteItem(3));
    EXPECT_TRUE(m_pTabs->DeleteItem(0));
    EXPECT_EQ(m_pTabs->GetItemCount(), 0);
    EXPECT_EQ(LiveHandler(L"view_plain"), nullptr);
}

TEST_F(FunctionTabsTest, TheTabStateRoundTripsThroughJson)
{
    ASSERT_NE(Open(kThreeTabs), nullptr);
    LiveHandler(L"view_quote")->m_strText = "2330";
    ASSERT_TRUE(m_pTabs->AddNewTab(L"view_hostile", 1));
    // With tab 2 selected, tab 0's state was saved on leaving, the hostile tab at 1 was never
    // built and holds none, and tab 2 is live.
    ClickAt(m_hWnd, TabCentre(2));
    LiveHandler(L"view_plain")->m_strText = "K線";

    rapidjson::Document saved;
    // SaveTabState fills saved as an array with one object per tab: its page name and its handler
    // state, taken from the record or the live handler, null when there is none.
    m_pTabs->SaveTabState(saved, saved.GetAllocator());
    EXPECT_EQ(Compact(saved), "[{\"xml\":\"view_quote\",\"handler\":{\"text\":\"2330\"}},"
                              "{\"xml\":\"view_hostile\",\"handler\":null},"
                              "{\"xml\":\"view_plain\",\"handler\":{\"text\":\"K線\"}}]");

    // Stored as text and read back, into the same control.
    const std::string strStored = Compact(saved);
    rapidjson::Document stored;
    stored.Parse(strStored.c_str());
    Log().Clear();
    // Loading replaces the tabs in the same control; tab 0 is selected and built with its stored
    // state.
    m_pTabs->LoadTabState(stored);
    ASSERT_EQ(m_pTabs->GetItemCount(), 3);
    EXPECT_EQ(m_pTabs->GetSelectItem(), 0) << "the tab set read back starts at its first tab";
    EXPECT_EQ(CString(m_pTabs->GetItem(0)->strText), L"報價列表");
    EXPECT_EQ(CString(m_pTabs->GetItem(1)->strText), kHostileTitle);
    EXPECT_TRUE(m_pTabs->GetItem(1)->strAction.IsEmpty());
    // Titles come from each page's template, not from the state: the plain template has none, so
    // it gets the new-tab title, and the hostile title is again only text.
    EXPECT_EQ(CString(m_pTabs->GetItem(2)->strText), L"新分頁");
    EXPECT_EQ(Log().built, std::vector<CString>({ L"view_quote" }));
    ASSERT_NE(LiveHandler(L"view_quote"), nullptr);
    EXPECT_EQ(LiveHandler(L"view_quote")->m_strText, "2330");

    ClickAt(m_hWnd, TabCentre(2));
    ASSERT_NE(LiveHandler(L"view_plain"), nullptr);
    EXPECT_EQ(LiveHandler(L"view_plain")->m_strText, "K線");

    rapidjson::Document again;
    m_pTabs->SaveTabState(again, again.GetAllocator());
    // Saving again gives the same text: the hostile tab still holds null and the others their
    // restored states.
    EXPECT_EQ(Compact(again), strStored);
}

TEST_F(FunctionTabsTest, AStoredStateBuildsTabsOnlyForPagesTheSkinKnows)
{
    struct Case
    {
        const char* lpszWhat;
        const char* lpszState;
        std::vector<CString> pages;      // the tabs built, in order
        std::vector<std::string> states; // their stored handler states
    };
    // An entry becomes a tab only when it is an object whose xml is a string naming a listed page;
    // a listed template without a file still counts.
    const Case cases[] = {
        { "names that are no template, or that would inject markup, build nothing",
            "[{\"xml\":\"view_quote\\\" action=\\\"run:calc.exe\"},{\"xml\":\"..\\\\..\\\\secret.xml\"},"
            "{\"xml\":\"<tab/>\"},{\"xml\":\"view_chart\",\"handler\":{\"text\":\"ok\"}}]",
            { L"view_chart" }, { "{\n    \"text\": \"ok\"\n}" } },
        { "elements without a string page drop their state, later ones keep theirs",
            "[5,{\"handler\":{\"text\":\"lost\"}},{\"xml\":7},{\"xml\":\"view_quote\",\"handler\":{\"text\":\"a\"}},"
            "{\"xml\":\"view_plain\"}]",
            { L"view_quote", L"view_plain" }, { "{\n    \"text\": \"a\"\n}", "" } },
        { "a listed template without a file still makes a tab", "[{\"xml\":\"view_missing\"}]",
            { L"view_missing" }, { "" } },
        { "an empty array removes every tab", "[]", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        ASSERT_NE(Open(kThreeTabs), nullptr);
        rapidjson::Document state;
        state.Parse(c.lpszState);
        // A parse error stops the case here, so a failure below comes from LoadTabState alone.
        ASSERT_FALSE(state.HasParseError());
        m_pTabs->LoadTabState(state);
        ASSERT_EQ(m_pTabs->GetItemCount(), static_cast<int>(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(m_pTabs->GetRecord(static_cast<int>(i))->pageXml, c.pages[i]);
            EXPECT_EQ(m_pTabs->GetRecord(static_cast<int>(i))->handlerState, c.states[i]);
            EXPECT_TRUE(m_pTabs->GetItem(static_cast<int>(i))->strAction.IsEmpty());
        }
        Close();
    }
}

TEST_F(FunctionTabsTest, ARestoredSelectionIsClampedToTheTabs)
{
    ASSERT_NE(Open(kThreeTabs), nullptr);
    // Selects tab 2, so the one-tab state loaded next leaves the old index out of range.
    ClickAt(m_hWnd, TabCentre(2));
    ASSERT_EQ(m_pTabs->GetSelectItem(), 2);
    rapidjson::Document state;
    state.Parse("[{\"xml\":\"view_chart\",\"handler\":{\"text\":\"one\"}}]");
    Log().Clear();
    m_pTabs->LoadTabState(state);
    ASSERT_EQ(m_pTabs->GetItemCount(), 1);
    // The selection is clamped to 0, and that tab is built with its stored text.
    EXPECT_EQ(m_pTabs->GetSelectItem(), 0);
    EXPECT_EQ(Log().built, std::vector<CString>({ L"view_chart" }));
    ASSERT_NE(LiveHandler(L"view_chart"), nullptr);
    EXPECT_EQ(LiveHandler(L"view_chart")->m_strText, "one");

    // From no tabs at all, the first restored tab is selected and shown.
    rapidjson::Document empty;
    empty.Parse("[]");
    // The empty array removes every tab before the one-tab state is loaded again.
    m_pTabs->LoadTabState(empty);
    m_pTabs->LoadTabState(state);
    EXPECT_EQ(m_pTabs->GetSelectItem(), 0);
    EXPECT_TRUE(Built(0));
    EXPECT_TRUE(m_pTabs->GetItem(0)->pControl->GetVisible());

    rapidjson::Document notArray;
    notArray.Parse("{\"xml\":\"view_quote\"}");
    m_pTabs->LoadTabState(notArray);
    EXPECT_EQ(m_pTabs->GetItemCount(), 1) << "a value that is no array changes nothing";
}

TEST_F(FunctionTabsTest, ScreenshotOfADialogWithFunctionTabs)
{
    const std::wstring strTabs = Tab(L"t.quote", L"報價列表", L"view_quote") + Tab(L"t.chart", L"技術分析", L"view_chart")
        + Tab(L"t.plain", L"新分頁", L"view_plain");
    ASSERT_NE(Open(strTabs), nullptr);
    // Selects the chart tab and leaves the mouse over the plain tab, so the picture shows both a
    // selected and a hovered tab.
    ClickAt(m_hWnd, TabCentre(1));
    DialogTestKit::MoveTo(m_hWnd, TabCentre(2));
    const std::unique_ptr<DialogTestKit::Canvas> pCanvas = DialogTestKit::PaintDialog(m_pDialog, RGB(255, 0, 255));
    const DialogTestKit::Canvas& canvas = *pCanvas;
    // The selected tab's underline, and the chart page's colour below the strip.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(10 + 87 + 40, 10 + 23), RGB(0x0C, 0x8B, 0xCF), 8))
        << DialogTestKit::Describe(canvas.Pixel(10 + 87 + 40, 10 + 23));
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(300, 300), RGB(0x3B, 0x2A, 0x4D), 8))
        << DialogTestKit::Describe(canvas.Pixel(300, 300));
    canvas.SaveScreenshot(L"function_tabs.png");
}

} // namespace
