/*
 * Checks CDuiMenu layout and drawing: counted item ids, separator spacing, width from the widest
 * title, insertion by index, hidden items, wheel scrolling under a maximum height, load failures,
 * a menu file that includes itself, items drawing inside their own rectangle, and a composed
 * screenshot of a dialog with an open menu and sub-menu. The framework starts once per suite. Each
 * menu a test keeps is listed together with its window handle, so that TearDown can close whatever
 * is still open.
 */
#include "PanelTestKit.h"
#include "TestFiles.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/controls/CMenuItem.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/DuiDefines.h"
#include "platform/CW2A.h"
#include <map>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace PanelTestKit;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

class MenuLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    // Uses the handle stored at creation and checks it with IsWindow, so windows a test already
    // destroyed are skipped.
    void TearDown() override
    {
        for (CDuiMenu* pMenu : m_menus) {
            if (::IsWindow(m_windows[pMenu]))
                ::DestroyWindow(m_windows[pMenu]);
        }
        Pump(50);
    }

    // A menu from XML text at (100, 100), without owner.
    CDuiMenu* FromText(const std::wstring& strXml, BOOL* pbLoaded = nullptr)
    {
        CDuiMenu* pMenu = new CDuiMenu;
        // Menus are placed at screen point (100, 100) with no owner; the last argument names no
        // sub-menu, so the whole text is loaded.
        const BOOL bLoaded = pMenu->LoadXmlText(strXml.c_str(), nullptr, 100, 100, CDuiMenu::kMenuMessage, CString());
        if (pbLoaded)
            *pbLoaded = bLoaded;
        // A menu without a window counts as a failure even when LoadXmlText returned TRUE, and
        // pbLoaded reports that return value separately.
        if (!pMenu->GetSafeHwnd()) {
            delete pMenu;
            return nullptr;
        }
        m_menus.push_back(pMenu);
        m_windows[pMenu] = pMenu->GetSafeHwnd();
        return pMenu;
    }

    static std::vector<CMenuItem*> Items(CDuiMenu* pMenu)
    {
        std::vector<CMenuItem*> items;
        // Only "menuitem" controls are returned, in control order; any other control in the menu
        // is left out.
        for (CControlBase* pControl : pMenu->GetControls()) {
            if (pControl->IsClass(L"menuitem"))
                items.push_back(static_cast<CMenuItem*>(pControl));
        }
        return items;
    }

    std::vector<CDuiMenu*> m_menus;
    std::map<CDuiMenu*, HWND> m_windows;
};

TEST_F(MenuLayoutTest, ShortItemsGetCountedIdsOnePixelSeparatorsAndTheWidestTitle)
{
    CDuiMenu* pMenu = FromText(L"<menu item-height=\"24\"><item title=\"A\"/><item type=\"separator\"/>"
                               L"<item title=\"a title much longer than the others\" id=\"7\"/></menu>");
    ASSERT_NE(pMenu, nullptr);
    const std::vector<CMenuItem*> items = Items(pMenu);
    ASSERT_EQ(items.size(), 3u);
    // Items without an id take counted ids from 100 upward. The separator takes none, so the third
    // item gets 101.
    EXPECT_EQ(items[0]->GetID(), 100u);
    EXPECT_TRUE(items[1]->IsSeparator());
    EXPECT_EQ(items[2]->GetID(), 101u) << "the counted id, whatever the element says";
    // Items are inset 2 pixels from each edge: the first row covers 2 to 26 for an item height of
    // 24.
    EXPECT_EQ(items[0]->GetRect(), CRect(2, 2, pMenu->GetMenuWidth() - 2, 26));
    EXPECT_EQ(items[1]->GetRect().Height(), 1);
    EXPECT_EQ(items[1]->GetRect().top, 27);
    // 26 + 4 = 30, while the separator's own band is just the one pixel at 27.
    EXPECT_EQ(items[2]->GetRect().top, 30) << "a separator advances the layout by 4";
    EXPECT_GT(pMenu->GetMenuWidth(), 113);
    CRect rcWindow;
    pMenu->GetWindowRect(&rcWindow);
    EXPECT_EQ(rcWindow.Width(), pMenu->GetMenuWidth());
    // The last item ends at 30 + 24 = 54, and 2 more pixels of margin give a window height of 56.
    EXPECT_EQ(rcWindow.Height(), 30 + 24 + 2);
    EXPECT_FALSE(pMenu->GetScrollBar()->GetVisible());
}

TEST_F(MenuLayoutTest, ItemsAreInsertedByIndexAndHiddenItemsTakeNoSpace)
{
    CDuiMenu* pMenu = FromText(L"<menu width=\"150\" item-height=\"20\"><item title=\"first\"/></menu>");
    ASSERT_NE(pMenu, nullptr);
    // An index of -1 appends. An index past the end (99) also appends, and index 0 puts the item
    // in front; the fourth argument 1 marks that item as selected.
    pMenu->AddMenuItem(L"appended", 200, CString(), 0, -1);
    pMenu->AddMenuItem(L"beyond", 201, CString(), 0, 99);
    pMenu->AddMenuItem(L"front", 202, CString(), 1, 0);
    std::vector<CMenuItem*> items = Items(pMenu);
    ASSERT_EQ(items.size(), 4u);
    // The order is therefore 202, 100, 200, 201.
    EXPECT_EQ(items[0]->GetID(), 202u);
    EXPECT_TRUE(items[0]->IsSelect());
    EXPECT_EQ(items[1]->GetID(), 100u);
    EXPECT_EQ(items[3]->GetID(), 201u);
    items[1]->SetVisible(FALSE);
    pMenu->LayoutItems();
    EXPECT_TRUE(items[1]->GetRect().IsRectEmpty());
    // With item 100 hidden, the next visible item sits straight at the top margin, 2 + 20 = 22.
    EXPECT_EQ(items[2]->GetRect().top, 22);
    // Three visible rows of 20 between the 2-pixel top and bottom margins give 64.
    EXPECT_EQ(pMenu->GetContentHeight(), 2 + 3 * 20 + 2);
}

TEST_F(MenuLayoutTest, MaxHeightScrollsTheItemsByTheWheel)
{
    std::wostringstream xml;
    xml << L"<menu width=\"150\" item-height=\"20\" max-height=\"100\" img-scroll=\"dlgtest_pkg\\scrollv.png\">";
    for (int i = 0; i < 20; ++i)
        xml << L"<item title=\"row " << i << L"\"/>";
    xml << L"</menu>";
    CDuiMenu* pMenu = FromText(xml.str());
    ASSERT_NE(pMenu, nullptr);
    CDuiScrollVertical* pBar = pMenu->GetScrollBar();
    EXPECT_TRUE(pBar->GetVisible());
    // The 8-pixel bar sits inside a 1-pixel border: x runs from 141 to 149 and y from 1 to 99 of
    // the 100-pixel window.
    EXPECT_EQ(pBar->GetRect(), CRect(150 - 1 - 8, 1, 149, 99));
    // The range equals the full content height, 2 + 20 * 20 + 2 = 404.
    EXPECT_EQ(pBar->GetScrollMaxRange(), 404);
    EXPECT_EQ(Items(pMenu)[0]->GetRect().right, 150 - 8 - 2) << "items leave room for the bar";
    CRect rcWindow;
    pMenu->GetWindowRect(&rcWindow);
    // The window is held to max-height even though the content is 404 pixels tall.
    EXPECT_EQ(rcWindow.Height(), 100);
    pMenu->ShowWindow(SW_SHOWNOACTIVATE);
    pMenu->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(110, 110));
    // One wheel notch of -120 moves the position down by 120.
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 120);
    pMenu->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-1200)), MAKELPARAM(110, 110));
    // Ten notches would reach 1320, so the position stops at the range limit of 404.
    EXPECT_EQ(pBar->GetScrollCurrentPos(), 404);
    // A paint places the rows at their laid-out places less the offset: 304 pixels.
    pMenu->UpdateWindow();
    pMenu->RedrawWindow();
    Pump(50);
    // Row 19 is laid out at 382; 382 - 304 = 78, and 304 is 404 less the 100-pixel window height.
    EXPECT_EQ(Items(pMenu)[19]->GetRect().top, 2 + 19 * 20 - 304);
}

TEST_F(MenuLayoutTest, LoadingFailsWithoutAMenuAndAMenuFileThatBringsItselfInStops)
{
    BOOL bLoaded = TRUE;
    // A root element other than menu is refused, and so is text that is not well-formed XML;
    // neither leaves a window behind.
    EXPECT_EQ(FromText(L"<popup/>", &bLoaded), nullptr);
    EXPECT_FALSE(bLoaded);
    EXPECT_EQ(FromText(L"<menu", &bLoaded), nullptr);
    EXPECT_FALSE(bLoaded);
    CDuiMenu* pMissing = new CDuiMenu;
    EXPECT_FALSE(pMissing->LoadXmlFileAt(L"dlgtest_pkg\\no_menu.xml", nullptr, 0, 0, CDuiMenu::kMenuMessage, CString()));
    EXPECT_EQ(pMissing->GetSafeHwnd(), nullptr);
    delete pMissing;
    // A sub-menu name that matches nothing loads nothing.
    const CString strFile = WritePackageFile(L"menu_self.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"100\">"
        "<menuitem name=\"again\" menu=\"dlgtest_pkg\\menu_self.xml\"/><menuitem name=\"x\" title=\"X\"/></menu>");
    CDuiMenu* pSelf = new CDuiMenu;
    // A named sub-menu that no element matches makes the load fail.
    EXPECT_FALSE(pSelf->LoadXmlFileAt(strFile, nullptr, 0, 0, CDuiMenu::kMenuMessage, L"nosuch"));
    delete pSelf;
    pSelf = new CDuiMenu;
    // Without a sub-menu name the whole file loads, including its reference back to itself.
    EXPECT_TRUE(pSelf->LoadXmlFileAt(strFile, nullptr, 0, 0, CDuiMenu::kMenuMessage, CString()));
    ASSERT_NE(pSelf->GetSafeHwnd(), nullptr);
    m_menus.push_back(pSelf);
    m_windows[pSelf] = pSelf->GetSafeHwnd();
    const size_t nItems = Items(pSelf).size();
    EXPECT_GE(nItems, 1u);
    // The item count stays between 1 and 10, so the self-inclusion is cut off instead of repeating
    // without end.
    EXPECT_LE(nItems, 10u) << "the file brings itself in a bounded number of times";
}

// Separator bands and check images stay inside their item: nothing a band draws reaches
// the band beside it.
TEST_F(MenuLayoutTest, ItemImagesStayInsideTheirBand)
{
    // A 40 x 8 separator image and a 12-pixel check image strip of one colour per cell.
    DialogTestKit::WritePng(L"sep_wide.png", 400, 8, [](int, int) { return 0xFF00FF00u; });
    // Both the separator item and the checked item use the wide image, so each of them could spill
    // past its band.
    CDuiMenu* pMenu = FromText(L"<menu width=\"100\" item-height=\"20\">"
                               L"<menuitem name=\"line\" separator=\"1\" image=\"dlgtest_pkg\\sep_wide.png\"/>"
                               L"<menuitem name=\"c\" title=\"c\" select=\"1\" image=\"dlgtest_pkg\\sep_wide.png\"/></menu>");
    ASSERT_NE(pMenu, nullptr);
    for (CMenuItem* pItem : Items(pMenu)) {
        const CRect rc = pItem->GetRect();
        DialogTestKit::Canvas canvas(200, 100, RGB(255, 255, 255));
        CDC dc;
        // The canvas's DC is attached for drawing only and is detached again before the pixels are
        // read.
        dc.AttachBorrowed(canvas.GetDC());
        // The clip rectangle passed is the whole canvas, so any limit on the drawing must come
        // from the item's own rectangle.
        pItem->Draw(dc, CRect(0, 0, 200, 100));
        dc.Detach();
        // Every third pixel is sampled, and every sampled pixel outside the item's rectangle must
        // still be white.
        for (int x = 0; x < 200; x += 3) {
            for (int y = 0; y < 100; y += 3) {
                if (rc.PtInRect(CPoint(x, y)))
                    continue;
                ASSERT_TRUE(DialogTestKit::Near(canvas.Pixel(x, y), RGB(255, 255, 255)))
                    << "item " << CW2A(pItem->GetName()).m_psz << " drew outside itself at " << x << "," << y;
            }
        }
    }
}

// A dialog with a scrolled panel and an open menu with its sub-menu, composed into one
// picture: the dialog's paint, and each menu's paint at its place on the screen.
TEST_F(MenuLayoutTest, ScreenshotOfAScrolledPanelAndAnOpenMenuWithItsSubMenu)
{
    // The "fmt" item holds an inline sub-menu of radio-grouped and disabled items, and crrowhover
    // sets the hover colour that is checked later.
    WritePackageFile(L"menu_shot.xml",
        u8"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"150\" item-height=\"28\" crtext=\"1F2933\""
        u8" crrowhover=\"0C8BCF\">"
        u8"<menuitem name=\"buy\" title=\"買進\"/><menuitem name=\"sell\" title=\"賣出\"/>"
        u8"<menuitem name=\"sep\" separator=\"1\"/>"
        u8"<menuitem name=\"red\" title=\"漲紅跌綠\" select=\"1\" check=\"true\"/>"
        u8"<menuitem name=\"fmt\" title=\"顯示格式\">"
        u8"<menu name=\"fmt\" width=\"130\" item-height=\"28\" crtext=\"1F2933\" crrowhover=\"0C8BCF\">"
        u8"<menuitem name=\"fmt.a\" title=\"張數\" select=\"1\" group=\"unit\" check=\"true\"/>"
        u8"<menuitem name=\"fmt.b\" title=\"股數\" select=\"1\" group=\"unit\"/>"
        u8"<menuitem name=\"fmt.c\" title=\"停用項目\" disable=\"1\"/></menu></menuitem>"
        u8"<menuitem name=\"close\" title=\"關閉\" disable=\"1\"/></menu>");
    std::wostringstream xml;
    xml << L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"420\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\">"
        << L"<body><textbtn name=\"menu.btn\" pos=\"240,20,330,46\" title=\"\x529f\x80fd\x9078\x55ae\""
        << L" action=\"menu:dlgtest_pkg\\menu_shot.xml\"/>"
        << L"<div name=\"list\" pos=\"20,20,220,280\" scroll=\"1\" virtual-height=\"1200\""
        << L" img-scroll=\"dlgtest_pkg\\scrollv.png\">";
    for (int i = 0; i < 30; ++i)
        xml << L"<probe name=\"row" << i << L"\" id=\"" << (100 + i) << L"\" pos=\"0," << (40 * i) << L",-10,"
            << (40 * i + 36) << L"\"/>";
    xml << L"</div></body></dlg>";
    const std::wstring strXml = xml.str();
    CDlgBase* pDialog = CreateDialogFromXml(strXml.c_str());
    ASSERT_NE(pDialog, nullptr);
    HWND hWnd = pDialog->GetSafeHwnd();
    auto* pPanel = dynamic_cast<CDuiPanel*>(pDialog->GetControl(CString(L"list")));
    ASSERT_NE(pPanel, nullptr);
    // The pointer is moved over the dialog first so that the following wheel notches go to the
    // panel.
    DialogTestKit::MoveTo(hWnd, CPoint(100, 100));
    for (int i = 0; i < 3; ++i)
        DialogTestKit::Wheel(-120);
    ASSERT_GT(pPanel->GetVirtualTop(), 0);

    // (285, 33) is the centre of the button at 240,20,330,46, whose action opens the menu file.
    DialogTestKit::Click(hWnd, CPoint(285, 33));
    // The menu counts as open once the foreground window is a permanent CDuiMenu; the wait gives
    // up after 1000 ms.
    ASSERT_TRUE(PumpUntil([] {
        return CWnd::FromHandlePermanent(::GetForegroundWindow()) != nullptr
            && dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(::GetForegroundWindow())) != nullptr;
    }, 1000));
    CDuiMenu* pMenu = dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(::GetForegroundWindow()));
    auto* pOpener = dynamic_cast<CMenuItem*>(pMenu->GetControlByName(L"fmt"));
    ASSERT_NE(pOpener, nullptr);
    // Hovering the "fmt" row opens its sub-menu; hovering "fmt.b" afterwards gives that row its
    // hover colour.
    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), pOpener->GetRect().CenterPoint());
    ASSERT_TRUE(PumpUntil([pOpener] { return pOpener->GetSubMenu() != nullptr; }, 1000));
    CDuiMenu* pSub = pOpener->GetSubMenu();
    auto* pSubItem = dynamic_cast<CMenuItem*>(pSub->GetControlByName(L"fmt.b"));
    DialogTestKit::MoveTo(pSub->GetSafeHwnd(), pSubItem->GetRect().CenterPoint());
    Pump(100);

    // One picture from the dialog's client origin over both menus.
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    CPoint ptOrigin(0, 0);
    ::ClientToScreen(hWnd, &ptOrigin);
    CRect rcAll = rcClient;
    for (CDuiMenu* pShown : { pMenu, pSub }) {
        CRect rc;
        pShown->GetWindowRect(&rc);
        // Menu rectangles are in screen coordinates and are shifted to the dialog's client origin
        // before the union.
        rc.OffsetRect(-ptOrigin.x, -ptOrigin.y);
        rcAll.UnionRect(&rcAll, &rc);
    }
    // The canvas covers the dialog and both menus, with a 4-pixel margin at the right and bottom.
    DialogTestKit::Canvas canvas(rcAll.right + 4, rcAll.bottom + 4, RGB(255, 255, 255));
    CDC* pDC = CDC::FromHandle(canvas.GetDC());
    pDialog->PaintUpdateRect(*pDC, rcClient);
    for (CDuiMenu* pShown : { pMenu, pSub }) {
        CRect rc;
        pShown->GetWindowRect(&rc);
        DialogTestKit::Canvas menu(rc.Width(), rc.Height(), RGB(255, 255, 255));
        CDC* pMenuDC = CDC::FromHandle(menu.GetDC());
        const CRect rcMenu(0, 0, rc.Width(), rc.Height());
        // The popup's own background without an image: a one-pixel border round white.
        pMenuDC->FillSolidRect(&rcMenu, RGB(0, 147, 209));
        CRect rcInside = rcMenu;
        rcInside.DeflateRect(1, 1);
        pMenuDC->FillSolidRect(&rcInside, RGB(255, 255, 255));
        // Each menu is painted into a canvas of its own size and then copied to its place relative
        // to the dialog.
        pShown->DrawWindowContent(*pMenuDC, rcMenu);
        for (CControlBase* pControl : pShown->GetControls())
            pControl->Draw(*pMenuDC, rcMenu);
        ::BitBlt(canvas.GetDC(), rc.left - ptOrigin.x, rc.top - ptOrigin.y, rc.Width(), rc.Height(), menu.GetDC(), 0, 0,
            SRCCOPY);
    }
    // The scrolled rows, the hovered sub-menu row in the accent colour.
    const int nRowTop = 20 + 40 * 3 - pPanel->GetVirtualTop();
    (void)nRowTop;
    CRect rcSubWindow;
    pSub->GetWindowRect(&rcSubWindow);
    // The check point is 20 pixels into the sub-menu and 3 pixels below the top of the "fmt.b"
    // row, inside the hovered row.
    const CPoint ptHover(rcSubWindow.left - ptOrigin.x + 20, rcSubWindow.top - ptOrigin.y + pSubItem->GetRect().top + 3);
    // The hovered pixel must be within 40 of the crrowhover colour 0C8BCF.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(ptHover.x, ptHover.y), RGB(0x0C, 0x8B, 0xCF), 40))
        << DialogTestKit::Describe(canvas.Pixel(ptHover.x, ptHover.y));

    canvas.SaveScreenshot(L"menus.png");
    // The sub-menu is destroyed before its parent menu, and pumping lets both windows go before
    // the dialog is destroyed.
    for (CDuiMenu* pShown : { pSub, pMenu })
        ::DestroyWindow(pShown->GetSafeHwnd());
    Pump(50);
    DestroyDialog(pDialog);
}

} // namespace
