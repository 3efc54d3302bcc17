#include "DialogTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/controls/CDuiLayout.h"
#include "framework/controls/CDuiSlider.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CDuiScroll.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "platform/AfxMsgMap.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace DialogTestKit;

namespace {

struct Notification
{
    UINT uID;
    CString strName;
    UINT uMsg;
    WPARAM wParam;
    DWORD dwThread;
};

// What the dialog's handler saw, and the ends the dialog was asked for.
std::vector<Notification> g_notifications;
std::vector<WPARAM> g_endCodes;

class RecordingHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) override
    {
        if (uMsg != 21 && uMsg != 22 && uMsg != 26)   // layout and dialog-wide presses are noise here
            g_notifications.push_back(Notification { uID, strName, uMsg, wParam, ::GetCurrentThreadId() });
        return 0;
    }
};

// A control that reports a click on release and records the wheel.
class ProbeControl : public CControlBase
{
public:
    ProbeControl(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    BOOL OnControlLButtonUp(UINT /*nFlags*/, CPoint point) override
    {
        if (m_rc.PtInRect(point))
            SendMessage(2, 0, 0);
        return TRUE;
    }
    BOOL OnControlScroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/, UINT nLines) override
    {
        m_scrolls.push_back(std::make_pair(nFlags, nLines));
        return TRUE;
    }
    std::vector<std::pair<UINT, UINT>> m_scrolls;
};

LPCTSTR ProbeName()
{
    return L"probe";
}

CControlBase* CreateProbe(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"probe") == 0 ? new ProbeControl(hWnd, pParent) : nullptr;
}

// The application's dialog class sees the end requests that the reserved buttons post.
class EndWatchingDialog : public CDlgBase
{
public:
    EndWatchingDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
protected:
    LRESULT OnEndRequest(WPARAM wParam, LPARAM /*lParam*/)
    {
        g_endCodes.push_back(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EndWatchingDialog, CDlgBase)
    ON_MESSAGE(WM_USER + 5, OnEndRequest)
END_MESSAGE_MAP()

class WatchingBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new EndWatchingDialog(nIDTemplate, pParentDialog);
    }
};

WatchingBuilder g_builder;

const wchar_t kInputXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"300\" crbk=\"404040\" wnd-drag=\"0\">"
    L" <base>"
    L"  <probe name=\"base.bar\" pos=\"280,0,-0,40\"/>"
    L" </base>"
    L" <body>"
    L"  <img name=\"hot\" pos=\"20,20\" width=\"60\" height=\"40\" image=\"skin:IDB_RED\" duimsg=\"mousemove|mouseldown\"/>"
    L"  <img name=\"swallow\" pos=\"100,20\" width=\"60\" height=\"40\" duimsg=\"mouseldown|mouselup\" action=\"popup:menu_x\"/>"
    L"  <probe name=\"save\" pos=\"20,100\" width=\"60\" height=\"30\" shortcut=\"ctrl+s\" tabstop=\"1\" duimsg=\"focuschange\"/>"
    L"  <probe name=\"saveall\" pos=\"100,100\" width=\"60\" height=\"30\" shortcut=\"CTRL+SHIFT+S\" tabstop=\"1\"/>"
    L"  <probe name=\"notab\" pos=\"180,100\" width=\"60\" height=\"30\" tabstop=\"1\" show=\"0\"/>"
    L"  <probe name=\"wheel\" pos=\"20,160\" width=\"100\" height=\"60\"/>"
    L"  <probe name=\"under\" pos=\"300,0\" width=\"100\" height=\"40\"/>"
    L"  <img name=\"queued\" pos=\"280,160\" width=\"60\" height=\"40\" taskmsg=\"1\" duimsg=\"mouseldown\"/>"
    L"  <probe name=\"okbtn\" id=\"910\" pos=\"200,160\" width=\"60\" height=\"30\"/>"
    L" </body>"
    L"</dlg>";

class DialogInputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        DuiControlFactory* pFactory = new DuiControlFactory;
        pFactory->pfnGetClassName = &ProbeName;
        pFactory->pfnCreateControl = &CreateProbe;
        DuiSystem::Instance()->AddControlFactory(pFactory);
        DuiSystem::SetDialogBuilder(&g_builder);
        s_pDialog = DuiSystem::CreateDuiDialog(kInputXml, nullptr, L"input", FALSE, 102, TRUE);
        ASSERT_NE(s_pDialog, nullptr);
        DuiSystem::RegisterDuiHandler(s_pDialog, new RecordingHandler, CString(), FALSE);
        s_hWnd = s_pDialog->GetSafeHwnd();
        ASSERT_TRUE(BringToFront(s_hWnd)) << "the dialog did not come to the front";
    }
    static void TearDownTestSuite()
    {
        DuiSystem::SetDialogBuilder(nullptr);
        s_pDialog = nullptr;
        StopFramework();
    }
    void SetUp() override
    {
        ::SetForegroundWindow(s_hWnd);
        MoveTo(s_hWnd, CPoint(250, 260));   // empty background
        g_notifications.clear();
        g_endCodes.clear();
    }

    static UINT IdOf(const wchar_t* pszName) { return s_pDialog->GetControl(CString(pszName))->GetID(); }
    static std::vector<UINT> CodesOf(const wchar_t* pszName)
    {
        std::vector<UINT> codes;
        for (const Notification& n : g_notifications) {
            if (n.strName == pszName)
                codes.push_back(n.uMsg);
        }
        return codes;
    }

    static CDlgBase* s_pDialog;
    static HWND s_hWnd;
};

CDlgBase* DialogInputTest::s_pDialog = nullptr;
HWND DialogInputTest::s_hWnd = nullptr;

} // namespace

TEST_F(DialogInputTest, PictureReportsMovesOnceItsLeaveAndItsPressToTheHandler)
{
    MoveTo(s_hWnd, CPoint(40, 30));
    MoveTo(s_hWnd, CPoint(45, 35));
    MoveTo(s_hWnd, CPoint(250, 260));
    MoveTo(s_hWnd, CPoint(255, 262));
    Click(s_hWnd, CPoint(50, 40));
    // Each move may come more than once (the hover control hears it first, then with all
    // the others); the leave comes once.
    std::vector<UINT> codes = CodesOf(L"hot");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 8u), 1) << "one leave report";
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(codes, (std::vector<UINT> { 7, 8, 7, 9 }));
    for (const Notification& n : g_notifications) {
        if (n.strName == L"hot") {
            EXPECT_EQ(n.uID, IdOf(L"hot"));
        }
    }
}

TEST_F(DialogInputTest, PopupActionSwallowsTheControlsNotifications)
{
    Click(s_hWnd, CPoint(120, 40));
    EXPECT_TRUE(CodesOf(L"swallow").empty());
    EXPECT_EQ(s_pDialog->GetFocusControl(), s_pDialog->GetControl(L"swallow")) << "the press still moves the focus";
}

TEST_F(DialogInputTest, CtrlShortcutIsNotFiredByCtrlShift)
{
    PressKeys({ VK_CONTROL, 'S' });
    EXPECT_EQ(CodesOf(L"save"), (std::vector<UINT> { 1, 2 }));
    EXPECT_TRUE(CodesOf(L"saveall").empty());

    g_notifications.clear();
    PressKeys({ VK_CONTROL, VK_SHIFT, 'S' });
    EXPECT_TRUE(CodesOf(L"save").empty()) << "Ctrl+Shift+S must not fire the Ctrl+S shortcut";
    EXPECT_EQ(CodesOf(L"saveall"), (std::vector<UINT> { 1, 2 }));

    g_notifications.clear();
    PressKeys({ VK_CONTROL, VK_MENU, 'S' });
    EXPECT_TRUE(CodesOf(L"save").empty());
    EXPECT_TRUE(CodesOf(L"saveall").empty());
}

TEST_F(DialogInputTest, TabAndShiftTabWalkTheVisibleTabStops)
{
    s_pDialog->SetFocusControl(nullptr);
    g_notifications.clear();
    const struct { std::vector<WORD> keys; const wchar_t* pszFocus; } steps[] = {
        { { VK_TAB }, L"save" }, { { VK_TAB }, L"saveall" }, { { VK_TAB }, L"save" },
        { { VK_SHIFT, VK_TAB }, L"saveall" },
    };
    for (const auto& step : steps) {
        PressKeys(step.keys);
        ASSERT_NE(s_pDialog->GetFocusControl(), nullptr);
        EXPECT_EQ(s_pDialog->GetFocusControl()->GetName(), step.pszFocus);
    }
    // "save" reports each focus change: gained, lost, gained, lost.
    std::vector<WPARAM> changes;
    for (const Notification& n : g_notifications) {
        if (n.strName == L"save" && n.uMsg == 19)
            changes.push_back(n.wParam);
    }
    EXPECT_EQ(changes, (std::vector<WPARAM> { TRUE, FALSE, TRUE, FALSE }));

    PressKeys({ VK_CONTROL, VK_SHIFT, VK_TAB });
    EXPECT_EQ(s_pDialog->GetFocusControl()->GetName(), L"saveall") << "Ctrl+Shift+Tab is no Tab move";
}

TEST_F(DialogInputTest, EscAndEnterNeverEndTheDialog)
{
    PressKeys({ VK_ESCAPE });
    PressKeys({ VK_RETURN });
    EXPECT_TRUE(::IsWindowVisible(s_hWnd));
    EXPECT_TRUE(g_endCodes.empty());
}

TEST_F(DialogInputTest, WheelReachesTheControlUnderTheMouse)
{
    auto* pWheel = static_cast<ProbeControl*>(s_pDialog->GetControl(L"wheel"));
    pWheel->m_scrolls.clear();
    MoveTo(s_hWnd, CPoint(60, 190));
    Wheel(-120);
    Wheel(240);
    Wheel(60);
    EXPECT_EQ(pWheel->m_scrolls, (std::vector<std::pair<UINT, UINT>> { { 1, 1 }, { 0, 2 }, { 1, 0 } }));
}

TEST_F(DialogInputTest, BaseControlWinsOverTheBodyControlUnderIt)
{
    MoveTo(s_hWnd, CPoint(350, 20));
    ASSERT_NE(s_pDialog->GetHoverControl(), nullptr);
    EXPECT_EQ(s_pDialog->GetHoverControl()->GetName(), L"base.bar");
    MoveTo(s_hWnd, CPoint(250, 260));
    EXPECT_EQ(s_pDialog->GetHoverControl(), nullptr);
}

TEST_F(DialogInputTest, ReservedOkButtonAsksTheDialogToEndWithOk)
{
    Click(s_hWnd, CPoint(230, 175));
    EXPECT_TRUE(PumpUntil([] { return !g_endCodes.empty(); }, 1000));
    EXPECT_EQ(g_endCodes, (std::vector<WPARAM> { 1 }));
    EXPECT_TRUE(CodesOf(L"okbtn").empty()) << "a reserved button never reaches a handler";
}

// The hover found by the last move can be stale when the press comes (the window was
// deactivated, or controls moved and the hover was looked up at the cursor): the press
// still belongs to the control under it.
TEST_F(DialogInputTest, APressReachesTheControlUnderItWhateverTheLastMoveFound)
{
    ASSERT_EQ(s_pDialog->GetHoverControl(), nullptr) << "the mouse rests on the background";
    ::SendMessageW(s_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(230, 175));
    ::SendMessageW(s_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(230, 175));
    EXPECT_TRUE(PumpUntil([] { return !g_endCodes.empty(); }, 1000)) << "the press without a move before it was lost";
    EXPECT_EQ(g_endCodes, (std::vector<WPARAM> { 1 }));

    g_endCodes.clear();
    MoveTo(s_hWnd, CPoint(350, 20));
    ::SendMessageW(s_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(230, 175));
    ::SendMessageW(s_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(230, 175));
    EXPECT_TRUE(PumpUntil([] { return !g_endCodes.empty(); }, 1000)) << "the press went to the control of the last move";
    EXPECT_EQ(g_endCodes, (std::vector<WPARAM> { 1 }));
}

TEST_F(DialogInputTest, ControlUpdateRepaintsOnlyItsRectangleAndWhatCoversIt)
{
    PumpQueued();
    ::ValidateRect(s_hWnd, nullptr);
    s_pDialog->GetControl(L"hot")->UpdateControl(TRUE, FALSE);
    CRect rcUpdate;
    ::GetUpdateRect(s_hWnd, &rcUpdate, FALSE);
    EXPECT_EQ(rcUpdate, CRect(20, 20, 80, 60));

    ::ValidateRect(s_hWnd, nullptr);
    s_pDialog->GetControl(L"under")->UpdateControl(TRUE, FALSE);
    ::GetUpdateRect(s_hWnd, &rcUpdate, FALSE);
    EXPECT_EQ(rcUpdate, CRect(280, 0, 400, 40)) << "the base bar drawn over it is repainted too";
    EXPECT_FALSE(s_pDialog->GetBaseControl(L"base.bar")->IsUpdate());
}

TEST_F(DialogInputTest, DragBecomesActiveOnlyBeyondThreePixels)
{
    CControlBase* pWheel = s_pDialog->GetControl(L"wheel");
    MoveTo(s_hWnd, CPoint(200, 240));
    s_pDialog->SetDragStartPoint(CPoint(200, 240));
    s_pDialog->BeginControlDrag(pWheel, CString(), CString(), CString());
    MoveTo(s_hWnd, CPoint(203, 243));
    EXPECT_TRUE(s_pDialog->IsDragPending());
    EXPECT_FALSE(s_pDialog->IsDragging());
    MoveTo(s_hWnd, CPoint(204, 240));
    EXPECT_TRUE(s_pDialog->IsDragging());
    Click(s_hWnd, CPoint(204, 240));
    EXPECT_FALSE(s_pDialog->IsDragging()) << "the release ends the drag";
    EXPECT_FALSE(s_pDialog->IsDragPending());
}

TEST_F(DialogInputTest, FixedSizeDialogAnswersClientEverywhere)
{
    CRect rcWindow;
    ::GetWindowRect(s_hWnd, &rcWindow);
    EXPECT_EQ(::SendMessageW(s_hWnd, WM_NCHITTEST, 0, MAKELPARAM(rcWindow.left, rcWindow.top)), HTCLIENT);
    EXPECT_EQ(::SendMessageW(s_hWnd, WM_NCHITTEST, 0, MAKELPARAM(rcWindow.right - 1, rcWindow.bottom - 1)), HTCLIENT);
}

TEST_F(DialogInputTest, TaskMessageReachesTheHandlerThroughTheTaskThread)
{
    MoveTo(s_hWnd, CPoint(300, 180));
    TestInput::Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(PumpUntil([] { return !CodesOf(L"queued").empty(); }, 3000)) << "the press never came back";
    EXPECT_EQ(CodesOf(L"queued"), (std::vector<UINT> { 9 }));
    for (const Notification& n : g_notifications) {
        if (n.strName == L"queued") {
            EXPECT_EQ(n.dwThread, ::GetCurrentThreadId()) << "handed back to the user-interface thread";
        }
    }
    TestInput::Button(MOUSEEVENTF_LEFTUP);
    PumpQueued();
}

namespace {

// A button in each kind of container that can be disabled, and one disabled itself; the
// popup's content is one such panel. Each button has a shortcut of its own, without
// modifiers, so that a key message alone fires it. Below them, in the dialog and in the
// popup, an enabled panel holds a button that follows the mouse ("drag") and a sibling that
// reports the moves over it.
const wchar_t kGatedXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"460\" height=\"260\" crbk=\"404040\" wnd-drag=\"0\">"
    L" <body>"
    L"  <div name=\"panel\" pos=\"10,10,110,110\" disable=\"1\">"
    L"   <button name=\"in.panel\" pos=\"10,10,-10,-10\" shortcut=\"F5\"/>"
    L"  </div>"
    L"  <tabctrl name=\"tabs\" pos=\"120,10,220,110\" tab-height=\"20\" item-width=\"50\" disable=\"1\">"
    L"   <tab name=\"page\" title=\"A\" pos=\"0,20,-0,-0\"><button name=\"in.tabs\" pos=\"10,10,-10,-10\" shortcut=\"F6\"/></tab>"
    L"  </tabctrl>"
    L"  <layout name=\"split\" pos=\"230,10,330,110\" split-width=\"4\" disable=\"1\">"
    L"   <layout-div div-pos=\"%60\"><button name=\"in.split\" pos=\"10,10,-10,-10\" shortcut=\"F7\"/></layout-div>"
    L"   <layout-div div-pos=\"0\"/>"
    L"  </layout>"
    L"  <button name=\"own\" pos=\"340,10,440,60\" shortcut=\"F8\" disable=\"1\"/>"
    L"  <div name=\"held\" pos=\"10,120,230,250\">"
    L"   <button name=\"held.drag\" pos=\"10,10,110,40\" drag=\"1\"/>"
    L"   <button name=\"held.sibling\" pos=\"10,70,100,110\" duimsg=\"mousemove\"/>"
    L"  </div>"
    L" </body>"
    L"</dlg>";

const char kGatedPopupXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<popup width=\"120\" height=\"200\" autoclose=\"0\">"
    " <div name=\"popup.body\" pos=\"0,0,-0,100\" disable=\"1\">"
    "  <button name=\"in.popup\" pos=\"10,10,-10,-10\" shortcut=\"F9\"/>"
    " </div>"
    " <div name=\"popup.held\" pos=\"0,100,-0,-0\">"
    "  <button name=\"popup.drag\" pos=\"10,10,110,40\" drag=\"1\"/>"
    "  <button name=\"popup.sibling\" pos=\"10,50,100,90\" duimsg=\"mousemove\"/>"
    " </div>"
    "</popup>";

// Input goes only to a control that is shown and enabled up through its parents, in every
// container and in popups: a click, a key to the focused button, and its shortcut.
class DisabledContainerInputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        s_pDialog = DuiSystem::CreateDuiDialog(kGatedXml, nullptr, L"gated", FALSE, 102, TRUE);
        ASSERT_NE(s_pDialog, nullptr);
        DuiSystem::RegisterDuiHandler(s_pDialog, new RecordingHandler, CString(), FALSE);
        ASSERT_TRUE(BringToFront(s_pDialog->GetSafeHwnd())) << "the dialog did not come to the front";
        TestFiles::WriteFile(PackageFolder() + L"gated_popup.xml", kGatedPopupXml);
        s_pPopup = new CDlgPopup;
        s_pPopup->LoadXmlFile(L"dlgtest_pkg\\gated_popup.xml");
        s_pDialog->OpenDlgPopup(s_pPopup, CRect(470, 0, 590, 200), WM_USER + 78);
        ASSERT_TRUE(PumpUntilPainted(s_pPopup->GetSafeHwnd()));
    }
    static void TearDownTestSuite()
    {
        s_pDialog->CloseDlgPopup();
        PumpQueued();
        s_pPopup = nullptr;
        s_pDialog = nullptr;
        StopFramework();
    }
    void SetUp() override { g_notifications.clear(); }

    // A window whose controls take input: the dialog or the popup.
    struct Host
    {
        HWND hWnd;
        std::function<CControlBase*(const wchar_t*)> find;
        std::function<void(CControlBase*, BOOL)> disable;
        std::function<void(CControlBase*)> focus;
    };
    static Host DialogHost()
    {
        return Host { s_pDialog->GetSafeHwnd(), [](const wchar_t* p) { return s_pDialog->GetControl(CString(p)); },
            [](CControlBase* p, BOOL b) { s_pDialog->SetControlDisable(p, b); },
            [](CControlBase* p) { s_pDialog->SetFocusControl(p); } };
    }
    static Host PopupHost()
    {
        return Host { s_pPopup->GetSafeHwnd(), [](const wchar_t* p) { return s_pPopup->GetControlByName(p); },
            [](CControlBase* p, BOOL b) { s_pPopup->SetControlDisable(p, b); },
            [](CControlBase* p) { p->SetControlFocus(TRUE); } };
    }

    // A click on the button, Space while it has the focus, and its shortcut key; what the
    // button reported to the handler.
    static std::vector<UINT> ClickKeyAndShortcut(const Host& host, CControlBase* pButton, WORD wShortcut)
    {
        g_notifications.clear();
        ::SetForegroundWindow(host.hWnd);
        ClickAt(host.hWnd, pButton->GetRect().CenterPoint());
        host.focus(pButton);
        for (WORD wKey : { static_cast<WORD>(VK_SPACE), wShortcut }) {
            ::PostMessageW(host.hWnd, WM_KEYDOWN, wKey, 1);
            ::PostMessageW(host.hWnd, WM_KEYUP, wKey, 0xC0000001);
            PumpQueued();
        }
        std::vector<UINT> codes;
        for (const Notification& n : g_notifications) {
            if (n.strName == pButton->GetName() && (n.uMsg == 1 || n.uMsg == 2))
                codes.push_back(n.uMsg);
        }
        return codes;
    }

    static CDlgBase* s_pDialog;
    static CDlgPopup* s_pPopup;
};

CDlgBase* DisabledContainerInputTest::s_pDialog = nullptr;
CDlgPopup* DisabledContainerInputTest::s_pPopup = nullptr;

} // namespace

TEST_F(DisabledContainerInputTest, AButtonTakesNoClickKeyOrShortcutWhileAnythingAboveItIsDisabled)
{
    const struct { const char* pszWhat; bool bPopup; const wchar_t* pszDisabled; const wchar_t* pszButton; WORD wShortcut; } rows[] = {
        { "a panel", false, L"panel", L"in.panel", VK_F5 },
        { "a tab control", false, L"tabs", L"in.tabs", VK_F6 },
        { "a splitter", false, L"split", L"in.split", VK_F7 },
        { "the button itself", false, L"own", L"own", VK_F8 },
        { "a popup's content", true, L"popup.body", L"in.popup", VK_F9 },
    };
    const std::vector<UINT> kPressedThreeTimes { 1, 2, 1, 2, 1, 2 };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        const Host host = row.bPopup ? PopupHost() : DialogHost();
        CControlBase* pDisabled = host.find(row.pszDisabled);
        CControlBase* pButton = host.find(row.pszButton);
        ASSERT_NE(pDisabled, nullptr);
        ASSERT_NE(pButton, nullptr);
        ASSERT_FALSE(pButton->IsShownAndEnabled());
        EXPECT_TRUE(ClickKeyAndShortcut(host, pButton, row.wShortcut).empty()) << "disabled, it took input";

        // The same input reaches it once nothing above it is disabled.
        host.disable(pDisabled, FALSE);
        EXPECT_EQ(ClickKeyAndShortcut(host, pButton, row.wShortcut), kPressedThreeTimes) << "enabled";
        host.disable(pDisabled, TRUE);
        EXPECT_TRUE(ClickKeyAndShortcut(host, pButton, row.wShortcut).empty()) << "disabled again, it took input";
    }
}

// A press that began ends at its release, whatever was disabled in between (a handler of the
// press or a timer may do it): the release reports no click to a control that takes no
// input, but no control keeps the button as held. Enabled again, the panel gives the moves
// to the control under the mouse, and the control that followed the mouse stays put.
TEST_F(DisabledContainerInputTest, APressEndsAtItsReleaseWhateverWasDisabledMeanwhile)
{
    const struct { const char* pszWhat; bool bPopup; const wchar_t* pszDisabled; const wchar_t* pszDrag; const wchar_t* pszSibling; } rows[] = {
        { "the panel", false, L"held", L"held.drag", L"held.sibling" },
        { "the pressed control", false, L"held.drag", L"held.drag", L"held.sibling" },
        { "the popup's panel", true, L"popup.held", L"popup.drag", L"popup.sibling" },
    };
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        const Host host = row.bPopup ? PopupHost() : DialogHost();
        CControlBase* pDisabled = host.find(row.pszDisabled);
        CControlBase* pDrag = host.find(row.pszDrag);
        CControlBase* pSibling = host.find(row.pszSibling);
        ASSERT_TRUE(pDisabled && pDrag && pSibling);
        ::SetForegroundWindow(host.hWnd);
        const CRect rcHome = pDrag->GetRect();
        // Each row presses at a place of its own: no press is the second click of another.
        const CPoint ptPress(rcHome.left + 10 + 20 * nRow++, rcHome.CenterPoint().y);
        MoveTo(host.hWnd, ptPress);
        g_notifications.clear();
        TestInput::Button(MOUSEEVENTF_LEFTDOWN);
        PumpQueued();
        MoveTo(host.hWnd, CPoint(ptPress.x + 6, ptPress.y));
        ASSERT_EQ(pDrag->GetRect().left, rcHome.left + 6) << "the pressed control did not follow the mouse";

        host.disable(pDisabled, TRUE);
        TestInput::Button(MOUSEEVENTF_LEFTUP);
        PumpQueued();
        host.disable(pDisabled, FALSE);
        const CRect rcReleased = pDrag->GetRect();
        MoveTo(host.hWnd, pSibling->GetRect().CenterPoint());
        MoveTo(host.hWnd, CPoint(pSibling->GetRect().CenterPoint().x + 3, pSibling->GetRect().CenterPoint().y));

        EXPECT_EQ(pDrag->GetRect(), rcReleased) << "the control follows the mouse with no button held";
        const auto reported = [&](const CString& strName, UINT uMsg) {
            return std::any_of(g_notifications.begin(), g_notifications.end(),
                [&](const Notification& n) { return n.strName == strName && n.uMsg == uMsg; });
        };
        EXPECT_FALSE(reported(pDrag->GetName(), 2)) << "the release clicked a control that takes no input";
        EXPECT_TRUE(reported(pSibling->GetName(), 7)) << "the sibling under the mouse got no move";
        pDrag->SetRect(rcHome);
    }
}

namespace {

// A control with a drag of its own in each panel: a scroll bar's thumb, a slider's thumb
// and a splitter's bar.
const wchar_t kDraggingXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"300\" height=\"260\" crbk=\"404040\" wnd-drag=\"0\">"
    L" <body>"
    L"  <div name=\"bar.panel\" pos=\"10,10,30,250\">"
    L"   <scrollv name=\"bar\" pos=\"0,0,-0,-0\" maxrange=\"1000\" pagerange=\"100\"/>"
    L"  </div>"
    L"  <div name=\"slider.panel\" pos=\"50,10,290,40\">"
    L"   <slider name=\"slider\" pos=\"0,0,-0,-0\" max-value=\"240\" thumb-width=\"10\" thumb-height=\"30\"/>"
    L"  </div>"
    L"  <div name=\"split.panel\" pos=\"50,60,290,250\">"
    L"   <layout name=\"split\" pos=\"0,0,-0,-0\" split-width=\"6\">"
    L"    <layout-div div-pos=\"60\"/><layout-div div-pos=\"0\"/>"
    L"   </layout>"
    L"  </div>"
    L" </body>"
    L"</dlg>";

// How a press can end without its release reaching the pressed control.
enum class PressEnd { kDisableItself, kDisablePanel, kHidePanel, kCaptureTaken, kCancelMode };

class PressEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        s_pDialog = DuiSystem::CreateDuiDialog(kDraggingXml, nullptr, L"dragging", FALSE, 102, TRUE);
        ASSERT_NE(s_pDialog, nullptr);
        ASSERT_TRUE(BringToFront(s_pDialog->GetSafeHwnd())) << "the dialog did not come to the front";
        // Beside the dialog: a window of this thread that takes the capture, as a box opened
        // during the press does, and where the button is let go of outside the dialog.
        CRect rcDialog;
        ::GetWindowRect(s_pDialog->GetSafeHwnd(), &rcDialog);
        const int x = rcDialog.right + 80 < ::GetSystemMetrics(SM_CXSCREEN) ? rcDialog.right + 10 : rcDialog.left - 70;
        s_hOther = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, rcDialog.top, 60, 60,
            nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(s_hOther, nullptr);
        PumpQueued();
    }
    static void TearDownTestSuite()
    {
        ::DestroyWindow(s_hOther);
        s_hOther = nullptr;
        s_pDialog = nullptr;
        StopFramework();
    }

    static CControlBase* Find(const wchar_t* pszName) { return s_pDialog->GetControl(CString(pszName)); }

    // Ends the press, or undoes what ended it.
    static void End(PressEnd end, CControlBase* pControl, CControlBase* pPanel)
    {
        switch (end) {
        case PressEnd::kDisableItself: s_pDialog->SetControlDisable(pControl, TRUE); break;
        case PressEnd::kDisablePanel: s_pDialog->SetControlDisable(pPanel, TRUE); break;
        case PressEnd::kHidePanel: s_pDialog->SetControlVisible(pPanel, FALSE); break;
        case PressEnd::kCaptureTaken: ::SetCapture(s_hOther); break;
        case PressEnd::kCancelMode: ::SendMessageW(s_pDialog->GetSafeHwnd(), WM_CANCELMODE, 0, 0); break;
        }
        PumpQueued();
    }
    static void Undo(PressEnd end, CControlBase* pControl, CControlBase* pPanel)
    {
        switch (end) {
        case PressEnd::kDisableItself: s_pDialog->SetControlDisable(pControl, FALSE); break;
        case PressEnd::kDisablePanel: s_pDialog->SetControlDisable(pPanel, FALSE); break;
        case PressEnd::kHidePanel: s_pDialog->SetControlVisible(pPanel, TRUE); break;
        case PressEnd::kCaptureTaken:
            if (::GetCapture() == s_hOther)
                ::ReleaseCapture();
            break;
        case PressEnd::kCancelMode: break;
        }
        PumpQueued();
    }

    static CDlgBase* s_pDialog;
    static HWND s_hOther;
};

CDlgBase* PressEndTest::s_pDialog = nullptr;
HWND PressEndTest::s_hOther = nullptr;

} // namespace

// A press that began on a control with a drag of its own ends however it ends: the control
// or its panel disabled or hidden while the button is held, the capture taken by another
// window, or the window told to cancel its modes (a box opens). The button is let go of
// outside the dialog; afterwards, with no button held, the mouse passing over the control
// scrolls nothing, changes no value and moves no splitter.
TEST_F(PressEndTest, APressEndsForAControlWithADragOfItsOwnHoweverItEnds)
{
    struct Dragged
    {
        const wchar_t* pszName;
        const wchar_t* pszPanel;
        std::function<CPoint(CControlBase*)> grip;      // where the press goes
        CPoint ptStep;                                  // a step along the drag
        std::function<int(CControlBase*)> value;        // what the drag changes
        std::function<void(CControlBase*)> reset;       // back to where each row starts
    };
    const Dragged dragged[] = {
        { L"bar", L"bar.panel", [](CControlBase* p) { return static_cast<CDuiScroll*>(p)->GetThumbRect().CenterPoint(); },
            CPoint(0, 40), [](CControlBase* p) { return static_cast<CDuiScroll*>(p)->GetScrollCurrentPos(); },
            [](CControlBase* p) { static_cast<CDuiScroll*>(p)->SetScrollCurrentPos(0); } },
        { L"slider", L"slider.panel", [](CControlBase* p) { return static_cast<CDuiSlider*>(p)->GetThumbRect().CenterPoint(); },
            CPoint(40, 0), [](CControlBase* p) { return static_cast<CDuiSlider*>(p)->GetValue(); },
            [](CControlBase* p) { static_cast<CDuiSlider*>(p)->SetValueFromPoint(p->GetRect().left, 0); } },
        { L"split", L"split.panel", [](CControlBase* p) { return static_cast<CDuiLayout*>(p)->GetDiv(0)->rcSplit.CenterPoint(); },
            CPoint(0, 40), [](CControlBase* p) { return static_cast<CDuiLayout*>(p)->GetDiv(0)->pControl->GetRect().bottom; },
            [](CControlBase* p) { static_cast<CDuiLayout*>(p)->SetDivPos(0, 60); } },
    };
    const struct { const char* pszWhat; PressEnd end; } ends[] = {
        { "disabled", PressEnd::kDisableItself },
        { "its panel disabled", PressEnd::kDisablePanel },
        { "its panel hidden", PressEnd::kHidePanel },
        { "the capture taken", PressEnd::kCaptureTaken },
        { "cancel mode", PressEnd::kCancelMode },
    };
    const HWND hWnd = s_pDialog->GetSafeHwnd();
    CRect rcOther;
    ::GetWindowRect(s_hOther, &rcOther);
    for (const Dragged& d : dragged) {
        int nRow = 0;
        for (const auto& e : ends) {
            SCOPED_TRACE(std::string(CStringA(d.pszName).GetString()) + ", " + e.pszWhat);
            CControlBase* pControl = Find(d.pszName);
            CControlBase* pPanel = Find(d.pszPanel);
            ASSERT_TRUE(pControl && pPanel);
            ::SetForegroundWindow(hWnd);
            d.reset(pControl);
            // Each row presses 3 pixels across the drag from the last: no press is the second
            // click of another.
            const CPoint ptAcross = d.ptStep.x != 0 ? CPoint(0, 3 * (nRow - 2)) : CPoint(3 * (nRow - 2), 0);
            ++nRow;
            const CPoint ptGrip = d.grip(pControl) + ptAcross;
            MoveTo(hWnd, ptGrip);
            TestInput::Button(MOUSEEVENTF_LEFTDOWN);
            PumpQueued();
            const int nPressed = d.value(pControl);
            MoveTo(hWnd, ptGrip + d.ptStep);
            EXPECT_NE(d.value(pControl), nPressed) << "the press did not drag";

            End(e.end, pControl, pPanel);
            TestInput::ButtonAtScreen(rcOther.CenterPoint(), false);
            PumpQueued();
            Undo(e.end, pControl, pPanel);
            const int nReleased = d.value(pControl);
            for (const CPoint& pt : { ptGrip, ptGrip + d.ptStep + d.ptStep, ptGrip })
                MoveTo(hWnd, pt);
            EXPECT_EQ(d.value(pControl), nReleased) << "the drag went on with no button held";
            // A click on the background: a press that still holds the dialog is let go of, so
            // that each row starts afresh.
            Click(hWnd, CPoint(40, 255));
        }
    }
}
