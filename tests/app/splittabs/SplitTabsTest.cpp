// Function tabs in the panes of a split layout, with the staged quote module behind them:
// the module's handler drives each pane's tabs (dropped views, the add button, close
// buttons), and the module keeps the panes' tabs per arrangement in the account's layout.
#include "SplitTabsTestKit.h"
#include "TestFiles.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>

using namespace SplitTabsTestKit;
using DialogTestKit::Pump;

namespace {

// Helpers for pointing at tabs and buttons. The tab positions come from fixed offsets measured
// from the pane's rectangle, not from the tab control.
class SplitTabsTest : public SplitTabsFixture
{
protected:
    CRect PaneRect(const wchar_t* pszPane) { return S().Pane(pszPane)->GetRect(); }
    CPoint TabCentre(const wchar_t* pszPane, int nItem)
    {
        // Assumes each tab is 87 pixels wide from the pane's left edge, with a point 30 in and 12
        // down on its text. For a pane with left 100 and top 40, tab 1 is at (217, 52).
        return CPoint(PaneRect(pszPane).left + 87 * nItem + 30, PaneRect(pszPane).top + 12);
    }
    CPoint CloseButtonCentre(const wchar_t* pszPane, int nItem)
    {
        // The close button is taken as 78 pixels into the same 87-pixel tab. For example, tab 0 of
        // a pane at left 100 gives x = 178.
        return CPoint(PaneRect(pszPane).left + 87 * nItem + 78, PaneRect(pszPane).top + 12);
    }
    CRect AddButtonRect(const wchar_t* pszPane)
    {
        CControlBase* pButton = S().Pane(pszPane)->GetControl(CString(L"split.tab.add.btn"));
        // Returns an empty rectangle when the pane has no add button, and its centre is then (0,
        // 0).
        return pButton ? pButton->GetRect() : CRect();
    }
    CPoint AddButtonCentre(const wchar_t* pszPane) { return AddButtonRect(pszPane).CenterPoint(); }
    // The add button stands 3 pixels after the last tab, clear of every tab.
    void ExpectAddButtonAfterTheTabs(const wchar_t* pszPane)
    {
        CFunctionTabCtrl* pTabs = S().TabsOf(pszPane);
        ASSERT_NE(pTabs, nullptr);
        const int nCount = pTabs->GetItemCount();
        // With no tabs, the pane's left edge is the reference. If the last tab ends at x = 187,
        // the button is expected at (190, top + 2, 209, top + 21), a 19-pixel square.
        const int nRight = nCount > 0 ? pTabs->GetItem(nCount - 1)->rc.right : PaneRect(pszPane).left;
        EXPECT_EQ(AddButtonRect(pszPane), CRect(nRight + 3, PaneRect(pszPane).top + 2, nRight + 22, PaneRect(pszPane).top + 21))
            << nCount << " tabs";
    }
    void DropFunction(const wchar_t* pszButton, const wchar_t* pszPane)
    {
        const CRect rcButton = S().MainWindow()->GetControl(CString(pszButton))->GetRect();
        // Drags with the mouse from the button's centre to the pane's centre inside the main
        // window.
        Drag(m_hWnd, rcButton.CenterPoint(), PaneRect(pszPane).CenterPoint());
    }
    // What a drop does, without the mouse: the pane is asked to split the page into tabs.
    void SplitPage(const wchar_t* pszPane, const wchar_t* pszPage)
    {
        ASSERT_TRUE(S().Pane(pszPane)->SplitToTabs(pszPage, L"tab")) << pszPage;
    }
    // Both calls go through the quote module's entry points with the layout panel. They use the
    // file ScrFolder() + kAccount + "_layout.json".
    bool SaveLayout() { return S().Quote().SaveLayoutSetting(S().Layout()); }
    bool LoadLayout() { return S().Quote().LoadLayoutSetting(S().Layout()); }
};

// Pane names as written in layout_two_panes.xml by the test kit.
const wchar_t kLeft[] = L"pane.left";
const wchar_t kRight[] = L"pane.right";

} // namespace

TEST_F(SplitTabsTest, APaneSplitIntoTabsGetsTheModulesHandlerAndASecondDropAddsAPage)
{
    DropFunction(L"fb.quote", kLeft);
    CFunctionTabCtrl* pTabs = S().TabsOf(kLeft);
    ASSERT_NE(pTabs, nullptr) << "the dropped view did not split the pane into tabs";
    // The handler sits on the tab control's parent panel. The static_cast relies on that parent
    // being a control.
    CDuiHandler* pHandler = pTabs->GetParent() ? static_cast<CControlBase*>(pTabs->GetParent())->GetDuiHandler() : nullptr;
    ASSERT_NE(pHandler, nullptr) << "the pane's tab panel has no handler from the module";
    // The expected string is the class-name form that GetClassName returns, including the "class "
    // prefix.
    EXPECT_STREQ(pHandler->GetClassName(), L"class CDuiHandlerSplitTab");
    EXPECT_EQ(Titles(pTabs), std::vector<CString>({ L"報價列表" }));

    DropFunction(L"fb.chart", kLeft);
    // A second drop onto the same pane must reuse its tab control rather than build another.
    EXPECT_EQ(S().TabsOf(kLeft), pTabs) << "a second drop keeps the pane's tab control";
    EXPECT_EQ(Titles(pTabs), std::vector<CString>({ L"報價列表", L"技術分析" }));
    EXPECT_EQ(Pages(pTabs), std::vector<CString>({ L"view_quote", L"view_chart" }));
    EXPECT_EQ(pTabs->GetSelectItem(), 1) << "the dropped view's page is shown";
    EXPECT_TRUE(pTabs->GetItem(1)->pControl->GetVisible());
    ExpectAddButtonAfterTheTabs(kLeft);
    EXPECT_EQ(S().TabsOf(kRight), nullptr) << "the other pane is left alone";
}

TEST_F(SplitTabsTest, TheAddButtonAddsAPlaceholderThatADropFillsAndCloseButtonsCloseTabs)
{
    DropFunction(L"fb.quote", kLeft);
    CFunctionTabCtrl* pTabs = S().TabsOf(kLeft);
    ASSERT_NE(pTabs, nullptr);
    // With one tab, the button sits at left + 90: the 87-pixel tab plus the 3-pixel gap that
    // ExpectAddButtonAfterTheTabs checks.
    EXPECT_EQ(AddButtonRect(kLeft).left, PaneRect(kLeft).left + 90) << "where the split put it";

    ClickAt(m_hWnd, AddButtonCentre(kLeft));
    EXPECT_EQ(Titles(pTabs), std::vector<CString>({ L"報價列表", L"新分頁" }));
    ExpectAddButtonAfterTheTabs(kLeft);
    // The placeholder's page name is empty, which tells it apart from a real view.
    EXPECT_EQ(Pages(pTabs), std::vector<CString>({ L"view_quote", L"" }));
    EXPECT_EQ(pTabs->GetSelectItem(), 1) << "the new tab is selected";

    // A view dropped while the placeholder is selected becomes its page, in place.
    DropFunction(L"fb.chart", kLeft);
    EXPECT_EQ(Titles(pTabs), std::vector<CString>({ L"報價列表", L"技術分析" }));
    EXPECT_EQ(Pages(pTabs), std::vector<CString>({ L"view_quote", L"view_chart" }));
    EXPECT_EQ(pTabs->GetSelectItem(), 1);

    // Each pane's add button serves its own tabs.
    DropFunction(L"fb.quote", kRight);
    // The right pane gets its own tab control from its first drop.
    ASSERT_NE(S().TabsOf(kRight), nullptr);
    ClickAt(m_hWnd, AddButtonCentre(kRight));
    EXPECT_EQ(S().TabsOf(kRight)->GetItemCount(), 2);
    // The add click in the right pane leaves the left pane at two tabs.
    EXPECT_EQ(pTabs->GetItemCount(), 2);

    ClickAt(m_hWnd, CloseButtonCentre(kLeft, 0));
    EXPECT_EQ(Titles(pTabs), std::vector<CString>({ L"技術分析" }));
    // Closing tab 0 of two moves the selection to the remaining chart tab, now at index 0.
    EXPECT_EQ(pTabs->GetSelectItem(), 0);
    ExpectAddButtonAfterTheTabs(kLeft);
    ClickAt(m_hWnd, CloseButtonCentre(kLeft, 0));
    EXPECT_EQ(pTabs->GetItemCount(), 0);
    // After the last tab closes, the tab control stays with zero items and the add button returns
    // to the pane's left edge plus 3.
    ExpectAddButtonAfterTheTabs(kLeft);
    // An empty pane still takes a new tab.
    ClickAt(m_hWnd, AddButtonCentre(kLeft));
    EXPECT_EQ(Titles(pTabs), std::vector<CString>({ L"新分頁" }));
    EXPECT_TRUE(pTabs->GetItem(0)->pControl->GetVisible());
}

TEST_F(SplitTabsTest, ASavedLayoutGivesAFreshWindowItsPanesTabsTitlesAndSelection)
{
    SplitPage(kLeft, L"view_quote");
    SplitPage(kLeft, L"view_hostile");
    SplitPage(kLeft, L"view_chart");
    // Selects the hostile page (index 1), so the saved selection is not simply the last page
    // split.
    ClickAt(m_hWnd, TabCentre(kLeft, 1));
    ASSERT_EQ(S().TabsOf(kLeft)->GetSelectItem(), 1);
    // The right pane: a placeholder before the selected tab, which is not kept.
    SplitPage(kRight, L"view_plain");
    // The add click puts a placeholder at index 1. Clicking tab 0 then selects view_plain, so the
    // next split appends view_quote at index 2 instead of filling the placeholder.
    ClickAt(m_hWnd, AddButtonCentre(kRight));
    ClickAt(m_hWnd, TabCentre(kRight, 0));
    SplitPage(kRight, L"view_quote");
    ASSERT_EQ(Pages(S().TabsOf(kRight)), std::vector<CString>({ L"view_plain", L"", L"view_quote" }));
    ASSERT_EQ(S().TabsOf(kRight)->GetSelectItem(), 2);
    ASSERT_TRUE(SaveLayout());
    EXPECT_TRUE(TestFiles::Exists(ScrFolder() + kAccount + L"_layout.json"));

    // OpenMainWindow closes the current window and builds a new one, so the panes start with no
    // tab control.
    ASSERT_NE(S().OpenMainWindow(), nullptr);
    ASSERT_EQ(S().TabsOf(kLeft), nullptr) << "a fresh window's panes hold no tabs";
    ASSERT_TRUE(LoadLayout());
    CFunctionTabCtrl* pLeft = S().TabsOf(kLeft);
    CFunctionTabCtrl* pRight = S().TabsOf(kRight);
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    EXPECT_EQ(Titles(pLeft), std::vector<CString>({ L"報價列表", kHostileTitle, L"技術分析" }));
    EXPECT_EQ(pLeft->GetSelectItem(), 1);
    EXPECT_TRUE(pLeft->GetItem(1)->pControl->GetVisible());
    // strAction empty shows that a title containing an action-like attribute was kept as plain
    // text.
    EXPECT_TRUE(pLeft->GetItem(1)->strAction.IsEmpty()) << "a title that looks like an action stays a title";
    EXPECT_EQ(Pages(pRight), std::vector<CString>({ L"view_plain", L"view_quote" }));
    // The saved pages were [plain, "", quote] with index 2 selected. Dropping the placeholder
    // leaves [plain, quote], so the selection becomes 1.
    EXPECT_EQ(pRight->GetSelectItem(), 1) << "the selection follows its tab past the placeholder left out";
    ExpectAddButtonAfterTheTabs(kLeft);

    // Another arrangement keeps contents of its own; the two-pane one keeps its tabs.
    ASSERT_TRUE(SaveLayout());
    // Switching the layout panel to the one-pane arrangement, for which nothing is saved yet,
    // leaves the left pane without tabs after loading.
    ASSERT_TRUE(S().Layout()->SplitToTabs(L"layout_one_pane", CString()));
    ASSERT_TRUE(LoadLayout());
    EXPECT_EQ(S().TabsOf(kLeft), nullptr);
    SplitPage(kLeft, L"view_chart");
    // This save stores the one-pane arrangement's tabs next to the two-pane ones already in the
    // file.
    ASSERT_TRUE(SaveLayout());
    ASSERT_TRUE(S().Layout()->SplitToTabs(L"layout_two_panes", CString()));
    ASSERT_TRUE(LoadLayout());
    EXPECT_EQ(Titles(S().TabsOf(kLeft)), std::vector<CString>({ L"報價列表", kHostileTitle, L"技術分析" }));
    ASSERT_TRUE(S().Layout()->SplitToTabs(L"layout_one_pane", CString()));
    ASSERT_TRUE(LoadLayout());
    // Going back to one pane brings back only that arrangement's own chart page.
    EXPECT_EQ(Pages(S().TabsOf(kLeft)), std::vector<CString>({ L"view_chart" }));
}

TEST_F(SplitTabsTest, StoredLayoutsOfTheWrongShapeAreRefusedOrPassedOver)
{
    struct Case
    {
        const char* pszWhat;
        std::string strFile;
        bool bLoads;
        // An empty list means the pane is expected to hold no tab control.
        std::vector<CString> leftPages;   // empty: the pane holds no tabs
        int nLeftSelected;
    };
    // Every case but the last shares this head, so only the arrangements part varies.
    const std::string strHead = "{\"panel\": \"layout_full\", \"splitXml\": \"layout_two_panes\", \"arrangements\": ";
    const Case cases[] = {
        { "arrangements not an object", strHead + "[]}", false, {}, 0 },
        { "an arrangement that is not an array", strHead + "{\"layout_two_panes\": {\"tabs\": []}}}", false, {}, 0 },
        { "panes of the wrong types are passed over",
            strHead + "{\"layout_two_panes\": [5, {\"tabs\": \"view_quote\"}]}}", true, {}, 0 },
        { "page names that are no template build nothing",
            strHead + "{\"layout_two_panes\": [{\"tabs\": [{\"xml\": \"view_quote\\\" action=\\\"run:calc.exe\"},"
                      "{\"xml\": \"..\\\\..\\\\secret\"}, {\"xml\": 7}]}]}}",
            true, {}, 0 },
        { "a selection out of range is clamped",
            strHead + "{\"layout_two_panes\": [{\"tabs\": [{\"xml\": \"view_quote\"}, {\"xml\": \"view_chart\"}],"
                      " \"selected\": 99}]}}",
            true, { L"view_quote", L"view_chart" }, 1 },
        { "a selection that is not a number selects the first tab",
            strHead + "{\"layout_two_panes\": [{\"tabs\": [{\"xml\": \"view_quote\"}, {\"xml\": \"view_chart\"}],"
                      " \"selected\": \"1\"}]}}",
            true, { L"view_quote", L"view_chart" }, 0 },
        { "a layout saved before panes were kept", "{\"panel\": \"layout_full\", \"splitXml\": \"layout_two_panes\"}",
            true, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Each case starts from a fresh main window, so tabs from an earlier case cannot carry
        // over.
        ASSERT_NE(S().OpenMainWindow(), nullptr);
        TestFiles::WriteFile(ScrFolder() + kAccount + L"_layout.json", c.strFile);
        EXPECT_EQ(LoadLayout(), c.bLoads);
        CFunctionTabCtrl* pLeft = S().TabsOf(kLeft);
        EXPECT_EQ(Pages(pLeft), c.leftPages);
        // The selection is checked only when the case expects the left pane to hold tabs.
        if (pLeft && !c.leftPages.empty()) {
            EXPECT_EQ(pLeft->GetSelectItem(), c.nLeftSelected);
        }
        // No case gives the right pane any tabs.
        EXPECT_EQ(S().TabsOf(kRight), nullptr);
    }
}

TEST_F(SplitTabsTest, ScreenshotOfTwoPanesWithFunctionTabs)
{
    DropFunction(L"fb.quote", kLeft);
    DropFunction(L"fb.chart", kLeft);
    // After two drops the chart tab is selected, so this click makes the left pane show the quote
    // page.
    ClickAt(m_hWnd, TabCentre(kLeft, 0));
    SplitPage(kRight, L"view_chart");
    SplitPage(kRight, L"view_hostile");
    ClickAt(m_hWnd, AddButtonCentre(kRight));
    // The right pane ends on the chart page: the add click selected the new placeholder, and this
    // click moves back to tab 0.
    ClickAt(m_hWnd, TabCentre(kRight, 0));
    DialogTestKit::MoveTo(m_hWnd, CPoint(450, 470));
    Pump(150);

    const std::unique_ptr<DialogTestKit::Canvas> pCanvas = DialogTestKit::PaintDialog(S().MainWindow(), RGB(255, 0, 255));
    const DialogTestKit::Canvas& canvas = *pCanvas;
    // The left pane shows the quote page's colour, the right pane the chart page's.
    const CRect rcLeft = PaneRect(kLeft);
    const CRect rcRight = PaneRect(kRight);
    // Samples the pane's centre 20 pixels above its bottom and compares it, within 8, with the
    // rect colour WritePackage gave the page: 1E3A5F for view_quote, 3B2A4D for view_chart.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(rcLeft.CenterPoint().x, rcLeft.bottom - 20), RGB(0x1E, 0x3A, 0x5F), 8))
        << DialogTestKit::Describe(canvas.Pixel(rcLeft.CenterPoint().x, rcLeft.bottom - 20));
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(rcRight.CenterPoint().x, rcRight.bottom - 20), RGB(0x3B, 0x2A, 0x4D), 8))
        << DialogTestKit::Describe(canvas.Pixel(rcRight.CenterPoint().x, rcRight.bottom - 20));
    canvas.SaveScreenshot(L"split_tabs_two_panes.png");
}
