// The main window's part of the main skin package: the ten split arrangements laid into
// the full layout of the main window, the main and split menus, and the states the main
// window's templates start in.
#include "DialogTestKit.h"
#include "SkinTestKit.h"
#include "app/controls/CMyView.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiLayout.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace SkinTestKit;

namespace {

// The function titles the program knows (its drag cursors name them).
const std::set<CString> kFunctionTitles = { L"報價列表", L"大盤走勢", L"即時走勢", L"選股專家", L"即時明細",
    L"最佳五檔", L"分價統計", L"技術分析", L"個股新聞", L"零股報價", L"相關商品", L"支撐壓力", L"個股診斷",
    L"個股籌碼", L"個股資料", L"個股財務", L"下單", L"帳務", L"證券帳務" };

// One split arrangement to check: the template name handed to SplitToTabs, and how many
// descendants of the full layout must report IsSplitToTabs once that template has been laid in.
struct ArrangementCase
{
    const wchar_t* pszTemplate;
    size_t nPanes;
};
// Ten arrangements, from one pane up to eight. The test splits the same full layout with each of
// them in this order, and it checks each one against the layout as that split left it.
const ArrangementCase kArrangements[] = { { L"layout_split_01", 1 }, { L"layout_split_02", 2 },
    { L"layout_split_03", 2 }, { L"layout_split_04", 3 }, { L"layout_split_05", 4 }, { L"layout_split_06", 3 },
    { L"layout_split_07", 3 }, { L"layout_split_08", 4 }, { L"layout_split_09", 6 }, { L"layout_split_10", 8 } };

// Depth-first walk in pre-order over every descendant of pControl, but never pControl itself. A
// child is visited before its own children, and they come before the child's next sibling.
void Walk(CControlBase* pControl, const std::function<void(CControlBase*)>& fnVisit)
{
    for (CControlBase* pChild : pControl->GetControls()) {
        fnVisit(pChild);
        Walk(pChild, fnVisit);
    }
}

// Returns the descendants that fnMatch accepts, never the root, in Walk's pre-order. Pane indices
// in failure messages ("pane 1", "pane 2") therefore follow the order of the control tree.
std::vector<CControlBase*> Find(CControlBase* pRoot, const std::function<bool(CControlBase*)>& fnMatch)
{
    std::vector<CControlBase*> found;
    Walk(pRoot, [&](CControlBase* pControl) {
        if (fnMatch(pControl))
            found.push_back(pControl);
    });
    return found;
}

// Formats a rectangle as "(left,top,right,bottom)" for failure messages. For example, a rectangle
// from 3,75 to 1277,767 prints "(3,75,1277,767)".
std::string Describe(const CRect& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
        std::to_string(rc.bottom) + ")";
}

// Every test here first loads the Zelo.ui package, so each template that Build names is taken from
// it.
class MainWindowSkinTest : public SkinTest
{
protected:
    void SetUp() override { LoadPackage(L"Zelo.ui"); }

    // The pane's function tabs as the framework builds them for a view dropped in tab mode.
    static void ExpectFunctionTabs(CControlBase* pPane, const std::string& strWhere)
    {
        // An ASSERT inside this void helper returns only from the helper. The calling test keeps
        // running and checks the next pane.
        ASSERT_EQ(pPane->GetControls().size() >= 1, true) << strWhere << ": an empty pane";
        CControlBase* pHolder = nullptr;
        for (CControlBase* pChild : pPane->GetControls()) {
            // The tabs' holder is the first child of class div. Any later div children are
            // ignored.
            if (!pHolder && pChild->IsClass(L"div"))
                pHolder = pChild;
        }
        ASSERT_NE(pHolder, nullptr) << strWhere << ": no panel around the function tabs";
        CControlBase* pTabs = pHolder->GetControl(CString(L"split.tab.controls"));
        ASSERT_NE(pTabs, nullptr) << strWhere;
        EXPECT_TRUE(pTabs->IsClass(L"functabctrl")) << strWhere;
        CControlBase* pAdd = pHolder->GetControl(CString(L"split.tab.add.btn"));
        ASSERT_NE(pAdd, nullptr) << strWhere;
        EXPECT_TRUE(pAdd->IsClass(L"imgbtn")) << strWhere;
        // The selected page is built: one module view of a function the program knows.
        const std::vector<CControlBase*> views = Find(pTabs, [](CControlBase* p) { return p->IsClass(L"myview"); });
        ASSERT_EQ(views.size(), 1u) << strWhere << ": only the selected page is built";
        // The static_cast depends on the IsClass(L"myview") match above to make sure the control
        // really is a CMyView.
        const CString strType = static_cast<CMyView*>(views.front())->GetViewType();
        // count on a std::set returns only 0 or 1, so 1 means the view's type is one of
        // kFunctionTitles.
        EXPECT_EQ(kFunctionTitles.count(strType), 1u) << strWhere << ": " << CW2A(strType).m_psz;
        // The view fills its page (a view without a module window has no rectangle of its own).
        EXPECT_EQ(views.front()->GetPosStr(), CString(L"0,0,-0,-0")) << strWhere;
        // The dynamic_cast yields null when the view's parent is not a control, and the ASSERT
        // then stops before the height is read.
        auto* pPage = dynamic_cast<CControlBase*>(views.front()->GetParent());
        ASSERT_NE(pPage, nullptr);
        EXPECT_GE(pPage->GetRect().Height(), 100) << strWhere << ": the page has no room";
    }
};

} // namespace

TEST_F(MainWindowSkinTest, EachSplitArrangementFillsTheFullLayoutWithItsPanesOfFunctionTabs)
{
    CDlgBase* pMain = Build(L"dlg_main");
    ASSERT_NE(pMain, nullptr);
    // The window is sized to 1280 by 800 and its queued messages are pumped, so layout_full has a
    // laid-out rectangle before it is read. The width check above 1000 confirms that this layout
    // took place.
    pMain->MoveWindow(0, 0, 1280, 800, TRUE);
    DialogTestKit::PumpQueued();
    auto* pFull = dynamic_cast<CDuiPanel*>(pMain->GetControl(CString(L"layout_full")));
    ASSERT_NE(pFull, nullptr);
    // rcFull is read once and serves as the bound for every arrangement, so a split that moves the
    // full layout itself fails the containment check.
    const CRect rcFull = pFull->GetRect();
    ASSERT_GT(rcFull.Width(), 1000);

    for (const ArrangementCase& arrangement : kArrangements) {
        const std::string strName = CW2A(arrangement.pszTemplate).m_psz;
        // Adds the template name to every failure reported in this iteration, the failures of
        // ExpectFunctionTabs included.
        SCOPED_TRACE(strName);
        ASSERT_TRUE(pFull->SplitToTabs(arrangement.pszTemplate, CString()));
        // The panes are found again after each split, so no pointer from the previous arrangement
        // is used.
        const std::vector<CControlBase*> panes = Find(pFull, [](CControlBase* p) { return p->IsSplitToTabs(); });
        ASSERT_EQ(panes.size(), arrangement.nPanes);

        // Holds the sum of the pane areas as long long, so that the later multiplication by 100
        // has room. With up to eight panes, each area is multiplied as long long before it is
        // added.
        long long nArea = 0;
        for (size_t i = 0; i < panes.size(); ++i) {
            const CRect rc = panes[i]->GetRect();
            const std::string strPane = "pane " + std::to_string(i + 1) + " " + Describe(rc);
            // Every pane, in every arrangement, must be at least 200 pixels wide and 150 high.
            EXPECT_GE(rc.Width(), 200) << strPane;
            EXPECT_GE(rc.Height(), 150) << strPane;
            CRect rcInside;
            // IntersectRect fills in the overlap. The overlap equals rc only when rc lies wholly
            // inside rcFull.
            EXPECT_TRUE(rcInside.IntersectRect(&rc, &rcFull) && rcInside == rc) << strPane << " leaves the layout";
            // Each pane is compared only with the panes before it, so each pair is checked once:
            // 28 checks for eight panes. Panes that merely touch at an edge pass, because right
            // and bottom are exclusive and the overlap is empty.
            for (size_t j = 0; j < i; ++j) {
                CRect rcBoth;
                const CRect rcOther = panes[j]->GetRect();
                EXPECT_FALSE(rcBoth.IntersectRect(&rc, &rcOther))
                    << strPane << " covers pane " << j + 1;
            }
            // Cast before multiplying, so the product of one pane's width and height is already
            // computed in long long.
            nArea += static_cast<long long>(rc.Width()) * rc.Height();
            // Besides its geometry, each pane must hold function tabs with exactly one built view.
            ExpectFunctionTabs(panes[i], strPane);
        }
        // Only the split bars lie between the panes.
        EXPECT_GE(nArea * 100, static_cast<long long>(rcFull.Width()) * rcFull.Height() * 97);

        // The reset of the split toolbar lays every splitter out from its reset sizes.
        std::vector<CRect> before;
        // Snapshot of the pane rectangles as the split laid them out, for comparison after the
        // reset.
        for (CControlBase* pPane : panes)
            before.push_back(pPane->GetRect());
        // Only the direct children of the full layout that are CDuiLayout are reset. Every divider
        // position is set first and the layouts are recomputed in a second loop, so no layout runs
        // while its siblings are still only partly reset.
        for (CControlBase* pChild : pFull->GetControls()) {
            if (auto* pLayout = dynamic_cast<CDuiLayout*>(pChild))
                pLayout->SetDivPos(0, 40);
        }
        for (CControlBase* pChild : pFull->GetControls()) {
            if (auto* pLayout = dynamic_cast<CDuiLayout*>(pChild))
                pLayout->LayoutDivs();
        }
        // After the reset, each pane must have exactly the rectangle the split gave it.
        for (size_t i = 0; i < panes.size(); ++i)
            EXPECT_EQ(panes[i]->GetRect(), before[i]) << "pane " << i + 1 << " after the reset";

        // The whole window is invalidated and the queue pumped, so the screenshot shows the
        // arrangement just checked.
        pMain->InvalidateRect(nullptr, TRUE);
        DialogTestKit::PumpQueued();
        Screenshot(pMain, L"skin_" + std::wstring(arrangement.pszTemplate) + L".png");
    }
    DuiSystem::Instance()->RemoveDuiDialog(pMain);
}

TEST_F(MainWindowSkinTest, TheLiteModeSplitsItsLayoutIntoTheVerticalStockGroup)
{
    CDlgBase* pLite = Build(L"dlg_main_lite");
    ASSERT_NE(pLite, nullptr);
    auto* pLayout = dynamic_cast<CDuiPanel*>(pLite->GetControl(CString(L"layout_lite")));
    ASSERT_NE(pLayout, nullptr);
    // The lite layout is split with its single vertical stock-group template, not with one of the
    // ten arrangements.
    ASSERT_TRUE(pLayout->SplitToTabs(L"view_stkgroup_vertical_lite_mode", CString()));
    const std::vector<CControlBase*> views = Find(pLayout, [](CControlBase* p) { return p->IsClass(L"myview"); });
    // At least one view must be built. Each view must be of a known function, and the control
    // holding it must be at least 150 pixels high.
    ASSERT_GE(views.size(), 1u);
    for (CControlBase* pView : views) {
        EXPECT_EQ(kFunctionTitles.count(static_cast<CMyView*>(pView)->GetViewType()), 1u);
        auto* pPane = dynamic_cast<CControlBase*>(pView->GetParent());
        ASSERT_NE(pPane, nullptr);
        EXPECT_GE(pPane->GetRect().Height(), 150) << "a pane of the lite layout has no room";
    }
    pLite->InvalidateRect(nullptr, TRUE);
    DialogTestKit::PumpQueued();
    Screenshot(pLite, L"skin_dlg_main_lite_split.png");
    DuiSystem::Instance()->RemoveDuiDialog(pLite);
}

// The main menu opens on the main window; its split sub-menu is opened by the item's name
// and brings in the items of the split menu, which the single-line mode's button opens.
TEST_F(MainWindowSkinTest, MainMenuHoldsTheViewModesAndItsSplitSubMenuTheArrangements)
{
    CDlgBase* pMain = Build(L"dlg_main");
    ASSERT_NE(pMain, nullptr);
    // Thirteen split items: the ten arrangements plus custom, save and reset. The same list is
    // expected in two of the cases below.
    std::vector<const wchar_t*> splitItems = { L"menuitem_split.1", L"menuitem_split.2", L"menuitem_split.3",
        L"menuitem_split.4", L"menuitem_split.5", L"menuitem_split.6", L"menuitem_split.7", L"menuitem_split.8",
        L"menuitem_split.9", L"menuitem_split.10", L"menuitem_split.custom", L"menuitem_split.save",
        L"menuitem_split.reset" };
    struct MenuCase
    {
        const wchar_t* pszMenu;
        const wchar_t* pszSubMenu;
        std::vector<const wchar_t*> items;
        const wchar_t* pszScreenshot;
    };
    // Three cases. The main menu at its top level; the main menu opened straight at its split
    // sub-menu by the item's name; and the split menu on its own. The last two must show the same
    // items.
    const MenuCase cases[] = {
        { L"menu_main", L"", { L"menuitem_mode.normal.mode", L"menuitem_mode.single.line.mode",
                                 L"menuitem_mode.lite.mode", L"menuitem_split" }, L"skin_menu_main.png" },
        { L"menu_main", L"menuitem_split", splitItems, L"skin_menu_main_split.png" },
        { L"menu_split", L"", splitItems, L"skin_menu_split.png" },
    };
    for (const MenuCase& menu : cases) {
        SCOPED_TRACE(std::string(CW2A(menu.pszMenu).m_psz) + " " + CW2A(menu.pszSubMenu).m_psz);
        auto* pMenu = new CDuiMenu(DuiSystem::Instance()->GetDefaultFont(CString()), 14, 0);
        // The menu is loaded at 100,100 over the main window, with an empty sub-menu name when no
        // sub-menu is wanted. If it fails to load or has no window, it is deleted and the failure
        // is recorded, and the loop moves on to the next case instead of aborting.
        if (!pMenu->LoadXmlFileAt(menu.pszMenu, pMain, 100, 100, CDuiMenu::kMenuMessage, menu.pszSubMenu) ||
            !pMenu->GetSafeHwnd()) {
            delete pMenu;
            ADD_FAILURE() << "the menu does not load";
            continue;
        }
        int nShown = 0;
        // Every listed item must exist by name, be a menuitem and have a row taller than 20
        // pixels.
        for (const wchar_t* pszItem : menu.items) {
            CControlBase* pItem = pMenu->GetControlByName(CString(pszItem));
            EXPECT_NE(pItem, nullptr) << CW2A(pszItem).m_psz;
            if (pItem) {
                EXPECT_TRUE(pItem->IsClass(L"menuitem")) << CW2A(pszItem).m_psz;
                EXPECT_GT(pItem->GetRect().Height(), 20) << CW2A(pszItem).m_psz << " has no row";
                ++nShown;
            }
        }
        EXPECT_EQ(nShown, static_cast<int>(menu.items.size()));
        pMenu->ShowWindow(SW_SHOWNOACTIVATE);
        // The menu is shown without activation, and the pump waits until its picture stops
        // changing before the screenshot is taken.
        EXPECT_TRUE(DialogTestKit::PumpUntilPictureSettled(pMenu->GetSafeHwnd())) << "the menu did not show";
        ScreenshotWindow(pMenu->GetSafeHwnd(), menu.pszScreenshot);
        ::DestroyWindow(pMenu->GetSafeHwnd());
    }
    DuiSystem::Instance()->RemoveDuiDialog(pMain);
}

// Without a settings file no background is stored, and the framework falls back to the
// package's own desk picture: the main windows are dark from the first start.
TEST_F(MainWindowSkinTest, MainWindowsAreDarkWithoutStoredBackground)
{
    // All three main templates, the lite one included, are checked for the dark background.
    for (const wchar_t* pszTemplate : { L"dlg_main", L"dlg_main_single_line", L"dlg_main_lite" }) {
        SCOPED_TRACE(CW2A(pszTemplate).m_psz);
        CDlgBase* pMain = Build(pszTemplate);
        ASSERT_NE(pMain, nullptr);
        CRect rcClient;
        pMain->GetClientRect(&rcClient);
        // The canvas starts white, so a spot that nothing paints stays white and fails the
        // darkness check.
        DialogTestKit::Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 255, 255));
        // The whole client area is painted off-screen onto the canvas through the dialog's own
        // paint path.
        pMain->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
        // Beside the function tabs' add button, in the tab strip of the first pane.
        CControlBase* pLayout = pMain->GetControl(CString(L"layout_full"));
        // The lite template has no layout_full, so the check falls back to layout_lite.
        if (!pLayout)
            pLayout = pMain->GetControl(CString(L"layout_lite"));
        ASSERT_NE(pLayout, nullptr);
        // The sample point lies 8 pixels left of the layout's right edge and 4 below its top, and
        // it must match the dark colour within a tolerance of 4.
        const CPoint pt(pLayout->GetRect().right - 8, pLayout->GetRect().top + 4);
        EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(pt.x, pt.y), RGB(0x15, 0x19, 0x1E), 4))
            << DialogTestKit::Describe(canvas.Pixel(pt.x, pt.y));
        DuiSystem::Instance()->RemoveDuiDialog(pMain);
    }
}

TEST_F(MainWindowSkinTest, MainWindowsStartWithTheOrderBarClosedAndNoCustomView)
{
    // Only the full and single-line templates are checked here; the lite template is not among
    // them.
    for (const wchar_t* pszTemplate : { L"dlg_main", L"dlg_main_single_line" }) {
        SCOPED_TRACE(CW2A(pszTemplate).m_psz);
        CDlgBase* pMain = Build(pszTemplate);
        ASSERT_NE(pMain, nullptr);
        CControlBase* pOrderBar = pMain->GetControl(CString(L"order_bar"));
        ASSERT_NE(pOrderBar, nullptr);
        EXPECT_FALSE(pOrderBar->GetVisible()) << "the order bar opens only when an order is asked for";
        CControlBase* pOrderButton = pMain->GetControl(CString(L"statusbar_btn_order"));
        ASSERT_NE(pOrderButton, nullptr);
        // The static_cast assumes that the status bar's order button is a CControlBaseFont, so
        // that its title can be read.
        EXPECT_EQ(static_cast<CControlBaseFont*>(pOrderButton)->GetTitle(), CString(L"開啟下單"));
        // Until a custom view has been saved, the custom button cannot be used.
        if (CControlBase* pCustom = pMain->GetControl(CString(L"toolbar.split.custom"))) {
            EXPECT_TRUE(pCustom->GetDisable());
        }
        // The full layout starts where closing the order bar puts it back.
        CControlBase* pFull = pMain->GetControl(CString(L"layout_full"));
        ASSERT_NE(pFull, nullptr);
        // The position string is compared as written, not the computed rectangle.
        EXPECT_EQ(pFull->GetPosStr(), CString(L"3,75,-3,-33"));
        DuiSystem::Instance()->RemoveDuiDialog(pMain);
    }
}

TEST_F(MainWindowSkinTest, QuoteDetailPopupsHaveTheSizesTheMainWindowPlacesThemBy)
{
    // The expected outer sizes of the two detail popups, frame included, since GetWindowRect is
    // used.
    const struct { const wchar_t* pszTemplate; int nWidth; int nHeight; } cases[] = {
        { L"dlg_quotesdetail", 800, 420 }, { L"dlg_fo_quotesdetail", 404, 420 } };
    for (const auto& popup : cases) {
        SCOPED_TRACE(CW2A(popup.pszTemplate).m_psz);
        CDlgBase* pDialog = Build(popup.pszTemplate);
        ASSERT_NE(pDialog, nullptr);
        CRect rcWindow;
        pDialog->GetWindowRect(&rcWindow);
        EXPECT_EQ(rcWindow.Width(), popup.nWidth);
        EXPECT_EQ(rcWindow.Height(), popup.nHeight);
        DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    }
}

// Opening the order bar moves the full layout's bottom up to -176 and shows the bar: the
// bar fills exactly the room between the layout and the status bar.
TEST_F(MainWindowSkinTest, TheOrderBarFillsTheRoomTheFullLayoutLeavesIt)
{
    for (const wchar_t* pszTemplate : { L"dlg_main", L"dlg_main_single_line" }) {
        SCOPED_TRACE(CW2A(pszTemplate).m_psz);
        CDlgBase* pMain = Build(pszTemplate);
        ASSERT_NE(pMain, nullptr);
        CControlBase* pFull = pMain->GetControl(CString(L"layout_full"));
        CControlBase* pOrderBar = pMain->GetControl(CString(L"order_bar"));
        CControlBase* pStatusLine = pMain->GetControl(CString(L"main.statusbar.line"));
        ASSERT_TRUE(pFull && pOrderBar && pStatusLine);
        // Does what opening the order bar does to the layout. OnPositionChange recomputes the
        // layout's rectangle from the new string before it is read below.
        pFull->SetPosStr(L"3,75,-3,-176");
        pFull->OnPositionChange();
        pOrderBar->SetVisible(TRUE);
        const CRect rcFull = pFull->GetRect(), rcBar = pOrderBar->GetRect();
        // The bar's top must lie 1 to 4 pixels below the layout's bottom. For example, with the
        // layout ending at 624, the top must fall between 625 and 628.
        EXPECT_GT(rcBar.top, rcFull.bottom) << "the bar covers the layout";
        EXPECT_LE(rcBar.top - rcFull.bottom, 4) << "a gap between the layout and the bar";
        EXPECT_LE(rcBar.bottom, pStatusLine->GetRect().top) << "the bar covers the status bar";
        EXPECT_GE(rcBar.Height(), 120);
        CControlBase* pClose = pMain->GetControl(CString(L"order.main.close"));
        ASSERT_NE(pClose, nullptr);
        CRect rcBoth;
        const CRect rcClose = pClose->GetRect();
        // The close button passes only when it lies wholly inside the bar: the overlap must be the
        // button's whole rectangle.
        EXPECT_TRUE(rcBoth.IntersectRect(&rcClose, &rcBar) && rcBoth == rcClose) << "the close button is not on the bar";
        pMain->InvalidateRect(nullptr, TRUE);
        DialogTestKit::PumpQueued();
        Screenshot(pMain, L"skin_" + std::wstring(pszTemplate) + L"_order.png");
        DuiSystem::Instance()->RemoveDuiDialog(pMain);
    }
}

// The split toolbar shows which arrangement is in use: the selected arrangement button
// wears its checked face (an accent outline), the others their normal face, and a press
// still shows the pressed face.
TEST_F(MainWindowSkinTest, TheArrangementInUseShowsItsCheckedFaceOnTheSplitToolbar)
{
    const COLORREF crAccent = RGB(0x0C, 0x8B, 0xCF);
    CDlgBase* pMain = Build(L"dlg_main");
    ASSERT_NE(pMain, nullptr);
    auto button = [pMain](const std::wstring& strName) {
        return dynamic_cast<CDuiButton*>(pMain->GetControl(CString(strName.c_str())));
    };
    for (int n = 1; n <= 10; ++n) {
        // The names are zero-padded: n from 1 to 9 gives toolbar.split.01 to .09, and n = 10 gives
        // toolbar.split.10.
        CDuiButton* pButton = button((n < 10 ? L"toolbar.split.0" : L"toolbar.split.") + std::to_wstring(n));
        ASSERT_NE(pButton, nullptr) << n;
        EXPECT_TRUE(pButton->HasCheckedFace()) << "arrangement " << n << " has no checked face";
    }
    CDuiButton* pChosen = button(L"toolbar.split.05");
    CDuiButton* pOther = button(L"toolbar.split.04");
    // Arrangement 05 is selected, and the unselected arrangement 04 serves as the comparison.
    pChosen->SetSelected(TRUE);

    // The middle of a button's left edge, where the checked face draws its outline.
    CRect rcClient;
    pMain->GetClientRect(&rcClient);
    // Each call paints the whole client area onto a fresh magenta canvas and samples the button's
    // left edge at its vertical middle. The failure message therefore repaints and shows a fresh
    // sample.
    auto edgeAfterPaint = [&](CDuiButton* pButton) {
        DialogTestKit::Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
        pMain->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
        return canvas.Pixel(pButton->GetRect().left, pButton->GetRect().CenterPoint().y);
    };
    EXPECT_TRUE(DialogTestKit::Near(edgeAfterPaint(pChosen), crAccent, 24))
        << DialogTestKit::Describe(edgeAfterPaint(pChosen));
    // The negative check uses a wider tolerance of 60, so the unselected edge must be clearly away
    // from the accent, not just outside 24.
    EXPECT_FALSE(DialogTestKit::Near(edgeAfterPaint(pOther), crAccent, 60))
        << DialogTestKit::Describe(edgeAfterPaint(pOther));
    Screenshot(pMain, L"split_toolbar_checked.png");

    // The press is delivered straight to OnLButtonDown, with no mouse message. The selected button
    // must then lose its accent outline.
    pChosen->OnLButtonDown(0, pChosen->GetRect().CenterPoint());
    EXPECT_FALSE(DialogTestKit::Near(edgeAfterPaint(pChosen), crAccent, 24))
        << "pressed: " << DialogTestKit::Describe(edgeAfterPaint(pChosen));
    DuiSystem::Instance()->RemoveDuiDialog(pMain);
}

// The main window looks the news window up by the name "dlg_news" before it opens one (the
// module's news messages): the shipped template must carry that name, or every message
// opens another window and none reaches the news body.
TEST_F(MainWindowSkinTest, TheNewsWindowOpensOnceAndIsFoundByItsName)
{
    CDlgBase* pMain = Build(L"dlg_main");
    ASSERT_NE(pMain, nullptr);
    DuiSystem* pSystem = DuiSystem::Instance();
    // Counts the open dialogs by indexing from 0 until GetDuiDialog returns null.
    auto countDialogs = [pSystem] {
        int n = 0;
        while (pSystem->GetDuiDialog(n))
            ++n;
        return n;
    };
    const int nBefore = countDialogs();
    // Two rounds stand for two news messages. The first opens the window; the second must find it
    // by name, so the count stays at nBefore + 1.
    for (int nMessage = 1; nMessage <= 2; ++nMessage) {
        // A new news window is opened only when none is found by its name, the same check the
        // comment above describes for the main window.
        if (!pSystem->GetDuiDialogByName(L"dlg_news"))
            DuiSystem::ShowDuiDialog(L"dlg_news", pMain, CString(), FALSE);
        CDlgBase* pNews = pSystem->GetDuiDialogByName(L"dlg_news");
        ASSERT_NE(pNews, nullptr) << "news message " << nMessage << ": the news window is not found by its name";
        CControlBase* pBody = pNews->GetControl(CString(L"view_newsbody"));
        ASSERT_NE(pBody, nullptr);
        EXPECT_TRUE(pBody->IsClass(L"myview"));
        EXPECT_EQ(nBefore + 1, countDialogs()) << "news message " << nMessage;
    }
}
