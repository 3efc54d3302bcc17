// The function tabs tell the main window when the order page shows and when it is left:
// their posts reach the main window's procedure (the quote module is asked first) and move
// its order-busy count.
#include "MainWndTestKit.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "modules/common/ZeloOrderRecord.h"
#include <rapidjson/document.h>
#include <functional>
#include <string>

using namespace MainWndTestKit;

namespace {

// A quote page (selected) and the order page, which is built at once and kept.
const wchar_t kTabsXml[] =
    L"<functabctrl name=\"split.tab.controls\" item-width=\"87\" tab-height=\"24\" pos=\"0,0,-0,-0\">"
    L"<tab name=\"t.quote\" title=\"報價列表\" pos=\"0,25,-0,-0\" active=\"true\"><div xml=\"view_quote_list\"/></tab>"
    L"<tab name=\"t.order\" title=\"下單\" pos=\"0,25,-0,-0\"><div xml=\"view_main_order\"/></tab>"
    L"</functabctrl>";

class OrderBusyPosts : public MainWindowTest
{
protected:
    void TearDown() override
    {
        if (m_pApp)
            m_pApp->m_pMainWnd = nullptr;
        MainWindowTest::TearDown();
    }

    // The busy count and flag reach the values, or the time is up.
    bool BusyBecomes(int nCount, bool bBusy)
    {
        return PumpUntil([&] { return m_pMain->GetOrderBusyCount() == nCount && m_pMain->IsOrderBusy() == bBusy; },
            5000);
    }
};

} // namespace

TEST_F(OrderBusyPosts, OrderPageShownAndLeftMoveTheMainWindowsBusyCount)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    m_pApp->m_pMainWnd = m_pMain;
    CControlBase* pFull = m_pMain->GetControl(L"layout_full");
    ASSERT_NE(nullptr, pFull);
    // Another holder's mark (the order page of other tabs): tabs that build their order page
    // unselected took no mark, and give none back.
    Send(CFunctionTabCtrl::kMsgOrderPageShown);
    ASSERT_EQ(1, m_pMain->GetOrderBusyCount());

    auto* pTabs = new CFunctionTabCtrl(m_pMain->GetSafeHwnd(), pFull);
    pFull->AddControl(pTabs);
    DuiXmlDoc xmlDoc;
    ASSERT_TRUE(xmlDoc.load(kTabsXml, pugi::parse_default));
    ResetModules();
    pTabs->Load(xmlDoc.child(L"functabctrl"));
    PumpQueued();
    EXPECT_EQ(1, m_pMain->GetOrderBusyCount()) << "building the order page unselected gave back a mark it never took";
    EXPECT_EQ(std::wstring::npos, QuoteCalls().find(L"Q:4DA;"));

    const struct
    {
        const char* pszStep;
        int nSelect;
        int nCount;
        bool bBusy;
        const wchar_t* pszAsked;
    } steps[] = {
        { "the order page is selected", 1, 2, true, L"Q:4D9;" },
        { "the order page is left", 0, 1, true, L"Q:4DA;" },
        { "the order page is selected again", 1, 2, true, L"Q:4D9;" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszStep);
        ResetModules();
        pTabs->SetSelectItem(step.nSelect);
        EXPECT_TRUE(BusyBecomes(step.nCount, step.bBusy)) << "count " << m_pMain->GetOrderBusyCount();
        EXPECT_NE(std::wstring::npos, QuoteCalls().find(step.pszAsked)) << "the post never reached the main window";
    }
}

// The order page takes its mark however it becomes the selected page (loaded selected, a
// stored tab set, a tab turned into it) and gives it back however it stops being it; a
// stored tab set starts at its own first tab.
TEST_F(OrderBusyPosts, TheOrderPageTakesTheMarkOnEveryWayItBecomesTheSelectedPage)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    m_pApp->m_pMainWnd = m_pMain;
    CControlBase* pFull = m_pMain->GetControl(L"layout_full");
    ASSERT_NE(nullptr, pFull);
    const wchar_t kOrderSelectedXml[] =
        L"<functabctrl name=\"split.tab.controls\" item-width=\"87\" tab-height=\"24\" pos=\"0,0,-0,-0\">"
        L"<tab name=\"t.quote\" title=\"報價列表\" pos=\"0,25,-0,-0\"><div xml=\"view_quote_list\"/></tab>"
        L"<tab name=\"t.order\" title=\"下單\" pos=\"0,25,-0,-0\" active=\"true\"><div xml=\"view_main_order\"/></tab>"
        L"</functabctrl>";
    const auto loadState = [](CFunctionTabCtrl* pTabs, const char* pszState) {
        rapidjson::Document state;
        state.Parse(pszState);
        pTabs->LoadTabState(state);
    };
    const struct
    {
        const char* pszWhat;
        const wchar_t* pszXml;
        std::function<void(CFunctionTabCtrl*)> fnChange;
        int nSelected;
        int nCount;
    } cases[] = {
        { "loaded with the order page selected", kOrderSelectedXml, [](CFunctionTabCtrl*) {}, 1, 1 },
        { "a stored tab set whose first tab is the order page", kTabsXml, [&](CFunctionTabCtrl* pTabs) {
              loadState(pTabs, R"([{"xml":"view_main_order"},{"xml":"view_split_other"}])");
          }, 0, 1 },
        { "a stored tab set over the selected second tab", kTabsXml, [&](CFunctionTabCtrl* pTabs) {
              pTabs->SetSelectItem(1);
              loadState(pTabs, R"([{"xml":"view_split_other"},{"xml":"view_main_order"}])");
          }, 0, 0 },
        { "the selected tab turned into the order page", kTabsXml, [](CFunctionTabCtrl* pTabs) {
              pTabs->AddNewTab(L"view_main_order", 0);
          }, 0, 1 },
        { "the selected order page turned into another page", kTabsXml, [](CFunctionTabCtrl* pTabs) {
              pTabs->SetSelectItem(1);
              pTabs->AddNewTab(L"view_split_other", 1);
          }, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        while (m_pMain->GetOrderBusyCount() > 0)
            Send(CFunctionTabCtrl::kMsgOrderPageLeft);
        auto* pTabs = new CFunctionTabCtrl(m_pMain->GetSafeHwnd(), pFull);
        pFull->AddControl(pTabs);
        DuiXmlDoc xmlDoc;
        ASSERT_TRUE(xmlDoc.load(c.pszXml, pugi::parse_default));
        pTabs->Load(xmlDoc.child(L"functabctrl"));
        c.fnChange(pTabs);
        PumpQueued();
        EXPECT_EQ(c.nSelected, pTabs->GetSelectItem());
        EXPECT_TRUE(BusyBecomes(c.nCount, c.nCount > 0)) << "count " << m_pMain->GetOrderBusyCount();
        PumpQueued();
        EXPECT_EQ(c.nCount, m_pMain->GetOrderBusyCount()) << "a mark came or went twice";
        pFull->RemoveControl(pTabs);
        EXPECT_TRUE(BusyBecomes(0, false)) << "the removed tabs left the count at " << m_pMain->GetOrderBusyCount();
    }
}

// The order page is left also when its selected tab closes or a stored tab set replaces the
// tabs, and shown when closing another tab selects it: the count comes back down.
TEST_F(OrderBusyPosts, ClosingOrReplacingTheSelectedOrderTabLeavesTheOrderPage)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    m_pApp->m_pMainWnd = m_pMain;
    CControlBase* pFull = m_pMain->GetControl(L"layout_full");
    ASSERT_NE(nullptr, pFull);
    const struct
    {
        const char* pszWhat;
        std::function<void(CFunctionTabCtrl*)> fnChange;
        int nCount;
    } cases[] = {
        { "the selected order tab closes", [](CFunctionTabCtrl* pTabs) { pTabs->DeleteItem(1); }, 0 },
        { "a stored tab set replaces the tabs", [](CFunctionTabCtrl* pTabs) {
              rapidjson::Document state;
              state.Parse(R"([{"xml":"view_quote_list","handler":null}])");
              pTabs->LoadTabState(state);
          }, 0 },
        { "the tab before the selected order tab closes", [](CFunctionTabCtrl* pTabs) { pTabs->DeleteItem(0); }, 1 },
        { "the selected quote tab closes and the order tab takes its place", [](CFunctionTabCtrl* pTabs) {
              pTabs->SetSelectItem(0);
              pTabs->DeleteItem(0);
          }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        auto* pTabs = new CFunctionTabCtrl(m_pMain->GetSafeHwnd(), pFull);
        pFull->AddControl(pTabs);
        DuiXmlDoc xmlDoc;
        ASSERT_TRUE(xmlDoc.load(kTabsXml, pugi::parse_default));
        pTabs->Load(xmlDoc.child(L"functabctrl"));
        pTabs->SetSelectItem(1);
        ASSERT_TRUE(BusyBecomes(1, true)) << "count " << m_pMain->GetOrderBusyCount();
        c.fnChange(pTabs);
        EXPECT_TRUE(BusyBecomes(c.nCount, c.nCount > 0)) << "count " << m_pMain->GetOrderBusyCount();
        PumpQueued();
        // The control goes: whatever it still marked is taken back, and nothing more.
        pFull->RemoveControl(pTabs);
        EXPECT_TRUE(BusyBecomes(0, false)) << "the removed tabs left the count at " << m_pMain->GetOrderBusyCount();
    }
}

// Another split arrangement replaces the tabs (the panel's content goes) while their order
// page is selected: the main window is no longer busy, and the order bar opens when asked.
TEST_F(OrderBusyPosts, AnotherArrangementOverTheSelectedOrderPageLetsTheOrderBarOpen)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    m_pApp->m_pMainWnd = m_pMain;
    auto* pFull = dynamic_cast<CDuiPanel*>(m_pMain->GetControl(L"layout_full"));
    ASSERT_NE(nullptr, pFull);
    const struct
    {
        const char* pszWhat;
        int nSelect;
    } cases[] = {
        { "the order page selected", 1 },
        { "the quote page selected", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        auto* pTabs = new CFunctionTabCtrl(m_pMain->GetSafeHwnd(), pFull);
        pFull->AddControl(pTabs);
        DuiXmlDoc xmlDoc;
        ASSERT_TRUE(xmlDoc.load(kTabsXml, pugi::parse_default));
        pTabs->Load(xmlDoc.child(L"functabctrl"));
        pTabs->SetSelectItem(c.nSelect);
        ASSERT_TRUE(BusyBecomes(c.nSelect, c.nSelect == 1)) << "count " << m_pMain->GetOrderBusyCount();

        ASSERT_TRUE(pFull->SplitToTabs(L"view_split_other", CString()));
        EXPECT_TRUE(BusyBecomes(0, false)) << "the arrangement left the count at " << m_pMain->GetOrderBusyCount();

        CZeloMainDlg::SetOrderBarRequested(false);
        auto* pRecord = new ZeloOrderRecord;
        m_pMain->AdoptOrderRecord(pRecord);
        EXPECT_EQ(1, Send(0x4CF, reinterpret_cast<WPARAM>(pRecord), 0));
        EXPECT_TRUE(CZeloMainDlg::IsOrderBarRequested()) << "the order bar did not open";
        DuiSystem::Instance()->KillMainTimerByName(L"SHOW_ORDER_LAYOUT");
        DuiSystem::Instance()->KillMainTimerByName(L"CHANGE_FULL_LAYOUT");
        PumpQueued();
        // The modules were offered the record and keep it; this test stands in for them.
        delete pRecord;
    }
}
