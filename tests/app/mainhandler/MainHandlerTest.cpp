// The main window's handler: the main menu and its view-mode and split items, the order
// bar buttons, the window background kept in Zelo.ini, and a second copy's command line.
#include "MainHandlerTestKit.h"
#include "ForgedMessages.h"
#include "TestFiles.h"
#include "app/CUseTime.h"
#include "app/handlers/CZeloMainHandler.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CHandOverRecord.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>

using namespace MainHandlerTestKit;

namespace {

// Callback for EnumThreadWindows: it stops at the first visible window whose permanent MFC object
// is a CDuiMenu and stores that menu through lParam. Returning FALSE ends the enumeration; windows
// with no permanent CWnd give null from FromHandlePermanent and are passed over.
BOOL CALLBACK FindMenuProc(HWND hWnd, LPARAM lParam)
{
    if (::IsWindowVisible(hWnd)) {
        if (auto* pMenu = dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(hWnd))) {
            *reinterpret_cast<CDuiMenu**>(lParam) = pMenu;
            return FALSE;
        }
    }
    return TRUE;
}

// Looks only at this thread's top-level windows and gives null while no menu shows, so a caller
// can poll it until the menu opens.
CDuiMenu* FindOpenMenu()
{
    CDuiMenu* pMenu = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindMenuProc, reinterpret_cast<LPARAM>(&pMenu));
    return pMenu;
}

// The main window is opened once per test in SetUp; tests that loop over cases call Start again
// for a fresh program each time.
class MainHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        // The order bar flag is static on CZeloMainDlg, so it is cleared here or a test that set
        // it would carry it into the next one.
        CZeloMainDlg::SetOrderBarRequested(false);
        StopProgram();
    }

    // A failed ASSERT here returns only from Start, not from the test that called it; the handler
    // is taken from the test main window's m_pTestHandler.
    void Start()
    {
        StartProgram();
        m_pMain = OpenMainWindow(&m_useTime);
        ASSERT_NE(m_pMain, nullptr);
        m_pHandler = m_pMain->m_pTestHandler;
    }
    CZeloMainHandler* Handler() { return m_pHandler; }
    // Only the message ids of what the main window recorded as posted, in posting order; the
    // recorded parameters stay in m_posted.
    std::vector<UINT> Posted() const
    {
        std::vector<UINT> messages;
        for (const auto& posted : m_pMain->m_posted)
            messages.push_back(posted.uMessage);
        return messages;
    }
    std::wstring ZeloIni() const { return ProgramFolder() + L"SYS\\SET\\Zelo.ini"; }

    // Opens the main menu with a real click on its button while the main window's loop
    // runs, then clicks the item; answers where the menu opened.
    CRect ChooseFromMainMenu(const wchar_t* pszItem, int* pnLoopResult)
    {
        // Waits past the double-click time so that the real press below cannot pair with an
        // earlier click into a double click.
        Pump(::GetDoubleClickTime() + 50);
        CRect rcMenu;
        bool bPressed = false;
        const CString strItem = pszItem;
        TestMainDlg* pMain = m_pMain;
        // Runs while RunModalLoop pumps: the first call presses the menu button and returns false
        // so it is called again; later calls wait until the open menu has the item, record the
        // menu's screen rectangle before the press closes it, then click the item's center.
        Responder responder([&, pMain, strItem] {
            if (!bPressed) {
                Press(ScreenCenter(pMain, pMain->GetBaseControl(CString(L"button.menu"))));
                bPressed = true;
                return false;
            }
            CDuiMenu* pMenu = FindOpenMenu();
            CControlBase* pItem = pMenu ? pMenu->GetControlByName(strItem) : nullptr;
            if (!pItem)
                return false;
            pMenu->GetWindowRect(&rcMenu);
            CPoint pt = pItem->GetRect().CenterPoint();
            ::ClientToScreen(pMenu->GetSafeHwnd(), &pt);
            Press(pt);
            return true;
        });
        *pnLoopResult = m_pMain->RunModalLoop(0);
        EXPECT_FALSE(responder.TimedOut()) << "the menu or its item never showed";
        return rcMenu;
    }

    CUseTime m_useTime;
    TestMainDlg* m_pMain { nullptr };
    CZeloMainHandler* m_pHandler { nullptr };
};

} // namespace

// Each mode item must end the main window's loop with IDOK and leave its own exit code, for
// example 2 for the lite item.
TEST_F(MainHandlerTest, MainMenuOpensAtTheButtonAndAModeItemEndsTheWindowsLoopWithThatMode)
{
    struct Case
    {
        const wchar_t* pszItem;
        int nExitCode;
    };
    const Case cases[] = {
        { L"menuitem_mode.single.line.mode", 1 },
        { L"menuitem_mode.lite.mode", 2 },
        { L"menuitem_mode.normal.mode", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.pszItem));
        Start();
        CControlBase* pButton = m_pMain->GetBaseControl(CString(L"button.menu"));
        ASSERT_NE(pButton, nullptr);
        // The menu is expected with its top-left 75 pixels left of the button's right edge, at the
        // button's bottom; with right 300 and bottom 40 that is (225, 40) in the window, then
        // turned into screen coordinates.
        CPoint ptExpected(pButton->GetRect().right - 75, pButton->GetRect().bottom);
        ::ClientToScreen(m_pMain->GetSafeHwnd(), &ptExpected);
        // Cleared so the check below sees only the module calls made between opening the menu and
        // choosing the item.
        ClearModuleCalls();

        int nLoopResult = -1;
        const CRect rcMenu = ChooseFromMainMenu(c.pszItem, &nLoopResult);
        EXPECT_EQ(rcMenu.TopLeft(), ptExpected) << "the menu opened elsewhere";
        EXPECT_EQ(m_pMain->GetExitCode(), c.nExitCode);
        EXPECT_EQ(nLoopResult, IDOK);
        EXPECT_EQ(ModuleCalls(), L"save:layout_full=;") << "the layout is saved before the menu opens";
    }
}

// The menu's split 2 item is checked first through a real menu click; the cases below then call
// the handler directly.
TEST_F(MainHandlerTest, SplitMenuItemsSetTheSplitButtonsSkinAndLoadTheArrangement)
{
    // Through the menu itself first; the loop ends by the test once the arrangement shows.
    CDuiPanel* pFull = dynamic_cast<CDuiPanel*>(Control(m_pMain, L"layout_full"));
    ASSERT_NE(pFull, nullptr);
    {
        int nLoopResult = -1;
        // Once the panel shows layout_split_02 it posts WM_USER + 5 with IDCANCEL, which ends the
        // loop ChooseFromMainMenu runs; if the layout never loads, the 30 second limit ends the
        // wait.
        Responder ender([this, pFull] {
            if (std::wstring(pFull->GetXmlFile()) != L"layout_split_02")
                return false;
            m_pMain->PostMessage(WM_USER + 5, IDCANCEL, 0);
            return true;
        }, 30000);
        ChooseFromMainMenu(L"menuitem_split.2", &nLoopResult);
        EXPECT_TRUE(ender.Done() && !ender.TimedOut()) << "the menu's split item did not load its arrangement";
    }

    struct Case
    {
        const wchar_t* pszItem;
        LONG lResult;
        const wchar_t* pszShown;
        const wchar_t* pszSkin;
    };
    // Rows run in order on one window and carry state: after split 1 loads, the rows that are not
    // menu items answer 0 and must leave layout_split_01 and its skin as they were.
    const Case cases[] = {
        { L"menuitem_split.3", 1, L"layout_split_03", L"IDB_PC_NAVI_ICON_STYLE03" },
        { L"menuitem_split.1", 1, L"layout_split_01", L"IDB_PC_NAVI_ICON_STYLE01" },
        // Not items of the menu: nothing happens.
        { L"menuitem_split.02", 0, L"layout_split_01", L"IDB_PC_NAVI_ICON_STYLE01" },
        { L"menuitem_split.11", 0, L"layout_split_01", L"IDB_PC_NAVI_ICON_STYLE01" },
        { L"menuitem_split.", 0, L"layout_split_01", L"IDB_PC_NAVI_ICON_STYLE01" },
    };
    auto* pSplitButton = dynamic_cast<CControlBaseFont*>(Control(m_pMain, L"dlg.split.btn"));
    ASSERT_NE(pSplitButton, nullptr);
    // The skin starts as style 02 because the menu step above loaded split 2.
    EXPECT_EQ(std::wstring(pSplitButton->GetSkin()), L"IDB_PC_NAVI_ICON_STYLE02");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.pszItem));
        // A click notification straight to the handler with id 0, as if it came from the menu item
        // of that name.
        EXPECT_EQ(Handler()->OnDuiMessage(0, c.pszItem, DuiKit::kNotifyClick, 0, 0), c.lResult);
        EXPECT_EQ(std::wstring(pFull->GetXmlFile()), c.pszShown);
        EXPECT_EQ(std::wstring(pSplitButton->GetSkin()), c.pszSkin);
        EXPECT_EQ(pFull->GetDuiHandler(), nullptr) << "the short-lived split handler stayed on the panel";
    }
}

TEST_F(MainHandlerTest, OrderButtonOpensTheOrderBarWithAFreshRecordAndClosesAnOpenOne)
{
    // Nothing is open yet, so the close button must post nothing to the window.
    Click(m_pMain, Control(m_pMain, L"order.main.close"));
    DialogTestKit::PumpQueued();
    EXPECT_TRUE(Posted().empty()) << "closing a closed order bar asks nothing of the window";

    Click(m_pMain, Control(m_pMain, L"statusbar_btn_order"));
    PumpUntil([this] { return Posted().size() >= 2; }, 5000);
    DialogTestKit::PumpQueued();   // the layout timer went with its one tick
    // Exactly two messages, in this order; a third would mean the layout timer fired again.
    ASSERT_EQ(Posted(), (std::vector<UINT> { 0x4CF, 0x4F8 })) << "the layout timer fires once";
    const TestMainDlg::Posted& record = m_pMain->m_posted[0];
    EXPECT_EQ(record.lParam, 1);
    const std::vector<std::string> expected { "I", "", "", "", "", "", "", "", "", "", "C", "", "0", "0", "0", "R",
        "1", "1000", "" };
    EXPECT_EQ(record.texts, expected);

    // With the flag set, both the order button and the close button must post the other pair of
    // messages.
    CZeloMainDlg::SetOrderBarRequested(true);
    ASSERT_TRUE(CZeloMainDlg::IsOrderBarRequested());
    for (const wchar_t* pszButton : { L"statusbar_btn_order", L"order.main.close" }) {
        SCOPED_TRACE(std::wstring(pszButton));
        m_pMain->m_posted.clear();
        Click(m_pMain, Control(m_pMain, pszButton));
        PumpUntil([this] { return Posted().size() >= 2; }, 5000);
        DialogTestKit::PumpQueued();
        EXPECT_EQ(Posted(), (std::vector<UINT> { 0x4D0, 0x4F7 }));
    }
}

// The handler and the framework must read and write the background in the same Zelo.ini.
TEST_F(MainHandlerTest, BackgroundIsReadFromAndWrittenToZeloIni)
{
    EXPECT_EQ(std::wstring(Handler()->GetSettingsFile()), ZeloIni());
    ::CreateDirectoryW((ProgramFolder() + L"SYS").c_str(), nullptr);
    ::CreateDirectoryW((ProgramFolder() + L"SYS\\SET").c_str(), nullptr);

    // Reading: each row starts from this file.
    struct ReadCase
    {
        // 1 reads the background kind, 2 reads the value for the kind given in wParam; other codes
        // answer 0.
        UINT uCode;
        WPARAM wParam;   // the type for code 2
        LONG lResult;
        int nValue;      // the integer read (codes 1, 2 with types 0 and 1)
        const wchar_t* pszFile;
    };
    // The file's BkColor of 3368601 is 0x336699 in decimal, which the type 1 row expects; type 5
    // and code 4 answer 0 and leave nValue at its starting -1.
    const ReadCase reads[] = {
        { 1, 0, 1, 2, nullptr },
        { 2, 0, 1, 7, nullptr },
        { 2, 1, 1, 0x336699, nullptr },
        { 2, 2, 1, 0, L"SYS\\bk.png" },
        { 2, 5, 0, -1, nullptr },
        { 4, 0, 0, -1, nullptr },
    };
    // Each row deletes the file and writes it again, so no row sees what an earlier one read or
    // changed.
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(testing::Message() << "code " << c.uCode << " type " << c.wParam);
        ::DeleteFileW(ZeloIni().c_str());
        TestFiles::WriteFile(ZeloIni(), std::string("[Skin]\r\nBkType=2\r\nBkPicRes=7\r\nBkColor=3368601\r\n"
                                                    "BkPicFile=SYS\\bk.png\r\n"));
        int nValue = -1;
        CString strFile;
        // The picture file comes back as a CString through lParam, and integers come back through
        // an int.
        const LPARAM lParam = c.pszFile ? reinterpret_cast<LPARAM>(&strFile) : reinterpret_cast<LPARAM>(&nValue);
        // Code 1 takes the address of the int in wParam; code 2 takes the type there.
        const WPARAM wParam = c.uCode == 1 ? reinterpret_cast<WPARAM>(&nValue) : c.wParam;
        EXPECT_EQ(Handler()->OnDuiMessage(DuiKit::kIdSkinWindow, L"skin.wnd", c.uCode, wParam, lParam), c.lResult);
        if (c.pszFile)
            EXPECT_EQ(std::wstring(strFile), c.pszFile);
        else
            EXPECT_EQ(nValue, c.nValue);
    }

    // Writing, through the framework's own path (the first handler keeps the background).
    struct WriteCase
    {
        int nType;
        UINT uResource;
        COLORREF clr;
        const wchar_t* pszFile;
        const wchar_t* pszKey;
        const wchar_t* pszValue;
    };
    // RGB(0x10, 0x20, 0x30) packs red in the low byte, so it is 0x302010, stored as 3153936.
    const WriteCase writes[] = {
        { 0, 12, 0, L"", L"BkPicRes", L"12" },
        { 1, 0, RGB(0x10, 0x20, 0x30), L"", L"BkColor", L"3153936" },
        { 2, 0, 0, L"USER\\bk 2.png", L"BkPicFile", L"USER\\bk 2.png" },
    };
    for (const WriteCase& c : writes) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType);
        ::DeleteFileW(ZeloIni().c_str());
        // The file is deleted first, so after the write only the kind and that kind's own key are
        // in it.
        EXPECT_EQ(DuiSystem::Instance()->SetSkinWindow(c.nType, c.uResource, c.clr, c.pszFile), 1);
        wchar_t szValue[512] {};
        ::GetPrivateProfileStringW(L"Skin", L"BkType", L"", szValue, 512, ZeloIni().c_str());
        EXPECT_EQ(std::wstring(szValue), std::to_wstring(c.nType));
        ::GetPrivateProfileStringW(L"Skin", c.pszKey, L"", szValue, 512, ZeloIni().c_str());
        EXPECT_EQ(std::wstring(szValue), c.pszValue);
        // And read back as the framework reads it.
        int nType = -1;
        UINT uResource = 0;
        COLORREF clr = 0;
        CString strFile;
        // Reading back also checks the fields of other kinds: they come back as 0 or empty, as
        // each row expects.
        EXPECT_EQ(DuiSystem::Instance()->GetSkinWindow(&nType, &uResource, &clr, &strFile), 1);
        EXPECT_EQ(nType, c.nType);
        EXPECT_EQ(uResource, c.uResource);
        EXPECT_EQ(clr, c.clr);
        EXPECT_EQ(std::wstring(strFile), c.pszFile);
    }
}

ZELO_FORGED_MESSAGES_CHILD()

namespace {

// A page of this process that a record's 32-bit wParam can name; given back when it goes.
class LowPage
{
public:
    // Tries addresses from 0x10000000 upward in 16 MB steps below 0x80000000 until one page can be
    // had, so its address fits in 32 bits; every int is filled with the marker so any write to it
    // shows.
    LowPage()
    {
        for (UINT_PTR nAddress = 0x10000000; !m_pPage && nAddress < 0x80000000; nAddress += 0x01000000)
            m_pPage = static_cast<int*>(::VirtualAlloc(reinterpret_cast<void*>(nAddress), 4096,
                MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (m_pPage)
            std::fill(m_pPage, m_pPage + 1024, kUntouched);
    }
    ~LowPage()
    {
        if (m_pPage)
            ::VirtualFree(m_pPage, 0, MEM_RELEASE);
    }
    // The cut to 32 bits keeps the whole address, since the page was taken below 0x80000000; it is
    // 0 when no page could be had.
    UINT32 Address() const { return static_cast<UINT32>(reinterpret_cast<UINT_PTR>(m_pPage)); }
    bool IsUntouched() const { return std::all_of(m_pPage, m_pPage + 1024, [](int n) { return n == kUntouched; }); }

    static const int kUntouched = 0x5A5A5A5A;

private:
    int* m_pPage { nullptr };
};

} // namespace

// Another program leaves a record of its own where a second copy leaves its hand-over and
// sends the hand-over message. Whatever handler, code and wParam it names, no handler sees
// them: Zelo.ini is not rewritten, nothing is written at the address it gives, no box opens,
// and one line tells of each record. A second copy's own record still shows its command line.
TEST_F(MainHandlerTest, AHandOverFromAnotherProgramReachesNoHandlerAndASecondCopysStillArrives)
{
    // A nonzero address is needed before the records below can name the page.
    LowPage page;
    ASSERT_NE(page.Address(), 0u);
    const UINT uApp = DuiSystem::Instance()->GetAppID();
    ::CreateDirectoryW((ProgramFolder() + L"SYS").c_str(), nullptr);
    ::CreateDirectoryW((ProgramFolder() + L"SYS\\SET").c_str(), nullptr);
    // The baseline the forged background records would have to change for the check below to fail.
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Skin", L"BkType", L"1", ZeloIni().c_str()));
    const struct
    {
        INT32 nID;
        const wchar_t* pszName;
        INT32 nCode;
        UINT32 uWParam;
    } forged[] = {
        { 0, L"skin.wnd", 3, 7 },                 // store the background 7
        { 0, L"skin.wnd", 1, page.Address() },    // the kind written at an address
        { 0, L"skin.wnd", 2, 2 },                 // a value written over the record
        { 905, L"", 1, page.Address() },          // the skin window's id
        { 100, L"skin.wnd", 1, page.Address() },  // the hand-over's id with a name
        { 100, L"", 1, page.Address() },          // the hand-over's id with another wParam
    };
    std::vector<ForgedMessages::HandOver> handOvers;
    const std::wstring strBlock = CHandOverRecord::MappingName(uApp).GetString();
    for (const auto& c : forged)
        handOvers.push_back({ m_pMain->GetSafeHwnd(), DuiSystem::GetApplicationMessage(), uApp, strBlock,
            ForgedMessages::kHandOverBlockSize,
            ForgedMessages::HandOverRecord(L"JXQ", c.nID, c.pszName, c.nCode, c.uWParam, 1, L"") });
    // Last, a second copy's record, as the program builds it.
    CHandOverRecord record;
    // Built with the real app id and the same block name, so only the record's content differs
    // from the forged ones.
    record.Build(L"JXQ", 0, uApp, 1, L"--stock 2330");
    const auto* pRecord = reinterpret_cast<const unsigned char*>(record.GetRecordAddress());
    handOvers.push_back({ m_pMain->GetSafeHwnd(), DuiSystem::GetApplicationMessage(), uApp, strBlock,
        ForgedMessages::kHandOverBlockSize,
        std::vector<unsigned char>(pRecord, pRecord + ForgedMessages::kHandOverRecordSize) });

    std::vector<std::wstring> boxes;
    // Always answers false, so it keeps watching for the whole run: it notes each box's text and
    // presses OK, so boxes from forged records would also be counted.
    Responder responder([&boxes] {
        if (HWND hBox = FindSystemBox()) {
            boxes.push_back(SystemBoxText(hBox));
            PressSystemBoxButton(hBox, IDOK);
        }
        return false;
    }, 120000);
    EmptyLog();
    std::string strOutput;
    // Every record, the second copy's last, is left and sent from another process as a real second
    // copy would.
    ASSERT_TRUE(ForgedMessages::HandOverFromAnotherProcess(handOvers, strOutput)) << strOutput;
    PumpUntil([&boxes] { return !boxes.empty(); }, 5000);

    // Read as the handler writes it: the system may keep a written profile a while before the file.
    EXPECT_EQ(::GetPrivateProfileIntW(L"Skin", L"BkType", -1, ZeloIni().c_str()), 1u)
        << "a record rewrote the user's settings";
    EXPECT_TRUE(page.IsUntouched()) << "a handler wrote at the address a record gave";
    const std::string strLog = LogText();
    // One log line for each of the six forged records, and none for the second copy's.
    EXPECT_EQ(CountOf(strLog, "hand-over record no second copy writes was dropped"), std::size(forged)) << strLog;
    ASSERT_EQ(boxes.size(), 1u) << "only the second copy's command line shows";
    EXPECT_EQ(boxes[0], L"執行了Command Line參數:--stock 2330");
}

TEST_F(MainHandlerTest, SecondCopysCommandLineIsShownAndAnEmptyOneBringsTheWindowForward)
{
    CHandOverRecord record;
    record.Build(L"JXQ", 0, 1116, 0, L"--stock 2330");
    std::wstring strText;
    Responder responder([&strText] {
        HWND hBox = FindSystemBox();
        if (!hBox)
            return false;
        strText = SystemBoxText(hBox);
        PressSystemBoxButton(hBox, IDOK);
        return true;
    });
    // The hand-over reaches the handler directly: id 100, code 0, the record's app id 1116 in
    // wParam and the record's address in lParam.
    EXPECT_EQ(Handler()->OnDuiMessage(100, L"", 0, 1116, record.GetRecordAddress()), 1);
    EXPECT_FALSE(responder.TimedOut());
    EXPECT_EQ(strText, L"執行了Command Line參數:--stock 2330");

    // Minimized first, so that a restore after the empty hand-over can be seen.
    m_pMain->ShowWindow(SW_MINIMIZE);
    PumpUntil([this] { return ::IsIconic(m_pMain->GetSafeHwnd()) != FALSE; }, 5000);
    ASSERT_TRUE(::IsIconic(m_pMain->GetSafeHwnd()));
    CHandOverRecord empty;
    empty.Build(L"JXQ", 0, 1116, 0, L"");
    EXPECT_EQ(Handler()->OnDuiMessage(100, L"", 0, 1116, empty.GetRecordAddress()), 1);
    PumpUntil([this] { return !::IsIconic(m_pMain->GetSafeHwnd()) && ::IsWindowVisible(m_pMain->GetSafeHwnd()); }, 5000);
    // Lets queued messages run, so a box posted by the empty hand-over would have opened before
    // the check.
    DialogTestKit::PumpQueued();
    EXPECT_FALSE(::IsIconic(m_pMain->GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(m_pMain->GetSafeHwnd()));
    EXPECT_EQ(FindSystemBox(), nullptr) << "an empty command line shows no box";
}
