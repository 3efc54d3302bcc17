/*
 * Tests the popup menu against a dialog whose button opens a menu from a package file, driving it
 * with synthetic mouse clicks, mouse moves and key presses. OpenMenus finds the menus that are
 * showing by enumerating this thread's visible windows, and every check of whether a menu opened
 * or closed goes through it. Each test opens the menu through OpenByAction, acts, and reads the
 * outcome from hover and check states, window rectangles and the notifications the recording
 * handler received. TearDown destroys any menu still open, so each test starts with none.
 */
#include "PanelTestKit.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/controls/CMenuItem.h"
#include "framework/DuiDefines.h"
#include <gtest/gtest.h>
#include <string>

using namespace PanelTestKit;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

// Main menu: 'bold' is a select item, 'left' and 'right' form the group 'align' with 'left'
// checked at first, 'off' is disabled, and 'more' holds a sub-menu whose last item is also named
// 'more' and holds a menu of its own.
const char kMainMenu[] =
    u8"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    u8"<menu width=\"160\" item-height=\"26\">"
    u8" <menuitem name=\"open\" title=\"開啟\"/>"
    u8" <menuitem name=\"bold\" title=\"粗體\" select=\"1\"/>"
    u8" <item type=\"separator\"/>"
    u8" <menuitem name=\"left\" title=\"靠左\" select=\"1\" group=\"align\" check=\"true\"/>"
    u8" <menuitem name=\"right\" title=\"靠右\" select=\"1\" group=\"align\"/>"
    u8" <menuitem name=\"off\" title=\"停用\" disable=\"1\"/>"
    u8" <menuitem name=\"more\" title=\"更多\">"
    u8"  <menu name=\"more\" width=\"140\">"
    u8"   <menuitem name=\"sub1\" title=\"子項一\"/>"
    u8"   <menuitem name=\"more\" title=\"再一層\"><menu name=\"x\"/></menuitem>"
    u8"  </menu>"
    u8" </menuitem>"
    u8"</menu>";

// The button's rectangle is 20,20 to 120,50, so its middle is (70,35) and the middle of its bottom
// edge is (70,50); its action names the menu file written in SetUpTestSuite.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
    L" <button name=\"menu.btn\" pos=\"20,20,120,50\" action=\"menu:dlgtest_pkg\\menu_main.xml\"/>"
    L"</body></dlg>";

// EnumThreadWindows callback: a window counts only if MFC holds a permanent CWnd for it, that
// object is a CDuiMenu, and the window is visible; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectMenu(HWND hWnd, LPARAM lParam)
{
    CDuiMenu* pMenu = dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(hWnd));
    if (pMenu && ::IsWindowVisible(hWnd))
        reinterpret_cast<std::vector<CDuiMenu*>*>(lParam)->push_back(pMenu);
    return TRUE;
}

// The menus of this thread that show now.
std::vector<CDuiMenu*> OpenMenus()
{
    std::vector<CDuiMenu*> menus;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectMenu, reinterpret_cast<LPARAM>(&menus));
    return menus;
}

class MenuTest : public ::testing::Test
{
protected:
    // Starts the framework once and writes the menu file that the button's action loads in every
    // test.
    static void SetUpTestSuite()
    {
        StartFramework();
        WritePackageFile(L"menu_main.xml", kMainMenu);
    }
    static void TearDownTestSuite() { StopFramework(); }

    void SetUp() override
    {
        m_pDialog = CreateDialogFromXml(kDialogXml, &m_pHandler);
        ASSERT_NE(m_pDialog, nullptr);
        m_hWnd = m_pDialog->GetSafeHwnd();
    }

    // Destroys any menu a test left open, so the next test's OpenMenus starts empty, and runs the
    // queued messages before the dialog itself goes.
    void TearDown() override
    {
        for (CDuiMenu* pMenu : OpenMenus())
            ::DestroyWindow(pMenu->GetSafeHwnd());
        DialogTestKit::PumpQueued();
        DestroyDialog(m_pDialog);
    }

    // Clicks the menu button and waits for its menu.
    CDuiMenu* OpenByAction()
    {
        // (70,35) is the middle of the button, in the dialog's client coordinates.
        DialogTestKit::ClickAt(m_hWnd, CPoint(70, 35));
        PumpUntil([] { return !OpenMenus().empty(); }, 1000);
        const std::vector<CDuiMenu*> menus = OpenMenus();
        // Returns null when no menu opened within a second or when more than one is open, so each
        // test's ASSERT fails at once instead of acting on the wrong window.
        return menus.size() == 1 ? menus[0] : nullptr;
    }

    static CMenuItem* Item(CDuiMenu* pMenu, LPCTSTR lpszName)
    {
        return dynamic_cast<CMenuItem*>(pMenu->GetControlByName(lpszName));
    }

    static CPoint Centre(CDuiMenu* pMenu, LPCTSTR lpszName)
    {
        CMenuItem* pItem = Item(pMenu, lpszName);
        // A missing item gives (-1,-1), so a click meant for it lands outside the item instead of
        // dereferencing null.
        return pItem ? pItem->GetRect().CenterPoint() : CPoint(-1, -1);
    }

    // Names of the controls the handler reported for uMsg, in the order they arrived.
    std::vector<std::wstring> Reported(UINT uMsg) const
    {
        std::vector<std::wstring> names;
        for (const Record& record : m_pHandler->Of(uMsg))
            names.push_back(record.strName.GetString());
        return names;
    }

    static bool AllClosed()
    {
        return PumpUntil([] { return OpenMenus().empty(); }, 1000);
    }

    CDlgBase* m_pDialog { nullptr };
    RecordingHandler* m_pHandler { nullptr };
    HWND m_hWnd { nullptr };
};

// Pointing at 'open' before clicking it gives the menu a hovered item, as a real user's mouse
// would.
TEST_F(MenuTest, ActionOpensTheMenuBelowTheControlAndAMouseChoiceReachesTheHandler)
{
    CDuiMenu* pMenu = OpenByAction();
    ASSERT_NE(pMenu, nullptr);
    // Below the button's middle, in screen coordinates.
    CPoint ptAnchor(70, 50);
    ::ClientToScreen(m_hWnd, &ptAnchor);
    CRect rcMenu;
    pMenu->GetWindowRect(&rcMenu);
    // The menu's top-left corner sits at (70,50) in the dialog, mapped to the screen; 160 is the
    // width the menu file gives.
    EXPECT_EQ(rcMenu.TopLeft(), ptAnchor);
    EXPECT_EQ(rcMenu.Width(), 160);
    EXPECT_EQ(pMenu->GetParentObject(), m_pDialog->GetControl(CString(L"menu.btn")));

    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), Centre(pMenu, L"open"));
    DialogTestKit::Click(pMenu->GetSafeHwnd(), Centre(pMenu, L"open"));
    EXPECT_TRUE(AllClosed()) << "a choice closes the menu";
    EXPECT_EQ(Reported(DuiKit::kNotifyClick), std::vector<std::wstring>({ L"open" }));
}

TEST_F(MenuTest, KeyboardMovesTheChoiceSkipsWhatCannotBeChosenAndEnterChooses)
{
    CDuiMenu* pMenu = OpenByAction();
    ASSERT_NE(pMenu, nullptr);
    DialogTestKit::PressKeys({ VK_DOWN });
    EXPECT_EQ(pMenu->GetHoverMenuItem(), Item(pMenu, L"open"));
    // Items run open, bold, separator, left, right, off, more; from 'open', Up wraps round to
    // 'more'.
    DialogTestKit::PressKeys({ VK_UP });   // wraps to the last item; the disabled one is skipped
    EXPECT_EQ(pMenu->GetHoverMenuItem(), Item(pMenu, L"more"));
    DialogTestKit::PressKeys({ VK_UP });   // over the disabled item
    // From 'more', Up skips 'off' and lands on 'right', whose item state is then 1.
    EXPECT_EQ(Item(pMenu, L"right")->GetItemState(), 1) << "the disabled item is skipped";
    DialogTestKit::PressKeys({ VK_UP });
    DialogTestKit::PressKeys({ VK_UP });   // over the separator
    // Up from 'right' reaches 'left'; the next Up skips the separator and reaches 'bold'.
    EXPECT_EQ(Item(pMenu, L"bold")->GetItemState(), 1) << "the separator is skipped";
    DialogTestKit::PressKeys({ VK_DOWN });
    DialogTestKit::PressKeys({ VK_DOWN });
    // Down twice goes from 'bold' to 'left' and then to 'right'; Enter checks 'right', which
    // unchecks 'left' in the group 'align'.
    DialogTestKit::PressKeys({ VK_RETURN });   // a check item: checked, the menu stays
    EXPECT_TRUE(Item(pMenu, L"right")->GetCheck());
    EXPECT_FALSE(Item(pMenu, L"left")->GetCheck());
    EXPECT_EQ(OpenMenus().size(), 1u);
    // Down from 'right' skips 'off' and reaches 'more', and Right opens its sub-menu as a second
    // visible menu.
    DialogTestKit::PressKeys({ VK_DOWN });
    DialogTestKit::PressKeys({ VK_RIGHT });   // opens the sub-menu of "more"
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 2; }, 1000));
    DialogTestKit::PressKeys({ VK_ESCAPE });  // closes that level only
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 1; }, 1000));
    // Down from 'more', the last item, wraps to 'open'.
    DialogTestKit::PressKeys({ VK_DOWN });
    EXPECT_EQ(pMenu->GetHoverMenuItem(), Item(pMenu, L"open"));
    DialogTestKit::PressKeys({ VK_RETURN });
    EXPECT_TRUE(AllClosed());
    EXPECT_EQ(Reported(DuiKit::kNotifyClick), std::vector<std::wstring>({ L"open" }));
}

TEST_F(MenuTest, CheckItemsToggleAndGroupItemsCheckExclusivelyWithoutClosingTheMenu)
{
    CDuiMenu* pMenu = OpenByAction();
    ASSERT_NE(pMenu, nullptr);
    HWND hMenu = pMenu->GetSafeHwnd();
    // Each click's effect is awaited before the next one starts: a loaded machine delivers a
    // click late, and two clicks on one item that arrive close together make a double click.
    const auto checked = [&](LPCTSTR lpszName, bool bCheck) {
        // Waits up to two seconds for the item's check to reach bCheck and reports whether it got
        // there.
        return PumpUntil([&] { return Item(pMenu, lpszName)->GetCheck() == bCheck; }, 2000);
    };
    DialogTestKit::Click(hMenu, Centre(pMenu, L"bold"));
    EXPECT_TRUE(checked(L"bold", true));
    DialogTestKit::ClickAt(hMenu, Centre(pMenu, L"bold"));
    EXPECT_TRUE(checked(L"bold", false));
    // The check message carries the check as it stood before the click.
    const std::vector<Record> checks = m_pHandler->Of(DuiKit::kNotifyCheck);
    // Two toggles of 'bold' give two check notifications: the first carries 0 (unchecked before)
    // and the second carries 1.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].wParam, 0u);
    EXPECT_EQ(checks[1].wParam, 1u);

    DialogTestKit::Click(hMenu, Centre(pMenu, L"right"));
    EXPECT_TRUE(checked(L"right", true));
    EXPECT_FALSE(Item(pMenu, L"left")->GetCheck());
    DialogTestKit::ClickAt(hMenu, Centre(pMenu, L"right"));
    // Clicking the checked group item 'right' again leaves it checked, unlike the check item
    // 'bold'.
    EXPECT_TRUE(Item(pMenu, L"right")->GetCheck()) << "a group item stays checked";
    // A disabled item neither changes nor reports.
    DialogTestKit::Click(hMenu, Centre(pMenu, L"off"));
    EXPECT_EQ(OpenMenus().size(), 1u) << "check items and disabled items leave the menu open";
    // No click notification came from 'bold', 'right' or 'off'.
    EXPECT_TRUE(Reported(DuiKit::kNotifyClick).empty());
}

TEST_F(MenuTest, SubMenuOpensOnHoverAndItsChoiceClosesTheWholeChain)
{
    CDuiMenu* pMenu = OpenByAction();
    ASSERT_NE(pMenu, nullptr);
    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), Centre(pMenu, L"open"));
    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), Centre(pMenu, L"more"));
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 2; }, 1000));
    // The sub-menu is reached through the item that owns it, and its parent menu is the top-level
    // menu.
    CDuiMenu* pSub = Item(pMenu, L"more")->GetSubMenu();
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->GetParentMenu(), pMenu);
    // Beside the item, at its top.
    CRect rcSub;
    pSub->GetWindowRect(&rcSub);
    // The sub-menu's top-left corner is the item's top-right corner, mapped from the menu's client
    // area to the screen.
    CPoint ptItem(Item(pMenu, L"more")->GetRect().right, Item(pMenu, L"more")->GetRect().top);
    ::ClientToScreen(pMenu->GetSafeHwnd(), &ptItem);
    EXPECT_EQ(rcSub.TopLeft(), ptItem);

    // An item of the sub-menu named like the sub-menu itself does not open it again.
    DialogTestKit::MoveTo(pSub->GetSafeHwnd(), Centre(pSub, L"more"));
    EXPECT_EQ(OpenMenus().size(), 2u);
    EXPECT_EQ(Item(pSub, L"more")->GetSubMenu(), nullptr);

    DialogTestKit::Click(pSub->GetSafeHwnd(), Centre(pSub, L"sub1"));
    // The chain closes as the click's messages arrive, which a loaded machine may deliver late.
    PumpUntil([] { return AllClosed(); }, 2000);
    EXPECT_TRUE(AllClosed()) << "the sub-menu and its parent close";
    EXPECT_EQ(Reported(DuiKit::kNotifyClick), std::vector<std::wstring>({ L"sub1" }));
}

TEST_F(MenuTest, MovingOntoAnotherItemClosesTheSubMenuAndAClickOutsideClosesAll)
{
    CDuiMenu* pMenu = OpenByAction();
    ASSERT_NE(pMenu, nullptr);
    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), Centre(pMenu, L"more"));
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 2; }, 1000));
    // Hovering 'open' closes the sub-menu of 'more'; hovering 'more' again opens it once more.
    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), Centre(pMenu, L"open"));
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 1; }, 1000));

    DialogTestKit::MoveTo(pMenu->GetSafeHwnd(), Centre(pMenu, L"more"));
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 2; }, 1000));
    // (350,250) lies in the dialog away from the button, outside both menus.
    DialogTestKit::Click(m_hWnd, CPoint(350, 250));
    EXPECT_TRUE(AllClosed()) << "a click elsewhere closes the menu and its sub-menu";
    EXPECT_TRUE(Reported(DuiKit::kNotifyClick).empty());
}

// The tray icon's right button opens the dialog's tray menu above the cursor; its choice
// reaches the tray handler.
TEST_F(MenuTest, TrayIconOpensTheTrayMenuWithItsHandler)
{
    // The tray menu is written here rather than in SetUpTestSuite, since only this test loads it.
    WritePackageFile(L"menu_tray.xml",
        u8"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">"
        u8"<menuitem name=\"tray.show\" title=\"顯示\"/><menuitem name=\"tray.exit\" title=\"離開\"/></menu>");
    // A second recording handler, separate from the dialog's, so the tray choice can be told apart
    // from the dialog's notifications.
    RecordingHandler* pTray = new RecordingHandler;
    DuiSystem::Instance()->AddDuiHandler(pTray);
    m_pDialog->SetTrayMenu(pTray, L"dlgtest_pkg\\menu_tray.xml");
    // The cursor is placed first because the tray menu opens relative to it, and the menu's bottom
    // edge is compared with the cursor below.
    DialogTestKit::MoveTo(m_hWnd, CPoint(200, 280));
    // Sends the tray icon message as a right-button release, as the shell would.
    m_pDialog->SendMessage(DuiKit::kMsgTrayIcon, 0, WM_RBUTTONUP);
    ASSERT_TRUE(PumpUntil([] { return OpenMenus().size() == 1; }, 1000));
    CDuiMenu* pMenu = OpenMenus()[0];
    CRect rcMenu;
    pMenu->GetWindowRect(&rcMenu);
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    EXPECT_EQ(rcMenu.bottom, ptCursor.y) << "above the cursor";
    DialogTestKit::Click(pMenu->GetSafeHwnd(), Centre(pMenu, L"tray.exit"));
    EXPECT_TRUE(AllClosed());
    ASSERT_FALSE(pTray->Of(DuiKit::kNotifyClick).empty());
    EXPECT_EQ(pTray->Of(DuiKit::kNotifyClick).back().strName, CString(L"tray.exit"));

    // A tray menu that cannot be loaded shows nothing.
    m_pDialog->SetTrayMenu(nullptr, L"dlgtest_pkg\\no_tray.xml");
    m_pDialog->SendMessage(DuiKit::kMsgTrayIcon, 0, WM_RBUTTONUP);
    DialogTestKit::PumpQueued();
    EXPECT_TRUE(OpenMenus().empty());
}

} // namespace
