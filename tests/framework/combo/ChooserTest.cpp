#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "ForgedMessages.h"
#include "TestFiles.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IBaseTask.h"
#include "framework/controls/CDlgSkin.h"
#include "framework/controls/CDuiComboBox.h"
#include "framework/controls/CPopupList.h"
#include "framework/controls/CSelectBox.h"
#include "framework/objects/CControlBase.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

using namespace ComboTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Click;
using DialogTestKit::MoveTo;
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

namespace {

// A light start-up dialog with a title bar, its skin button on the bottom edge (so that
// the chooser opens below the dialog, where nothing lies beneath it) and a combo box.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"300\" wnd-drag=\"0\">"
    L" <base>"
    L"  <textbtn name=\"button.skin\" pos=\"328,276,396,300\" title=\"更換外觀\" crtext=\"0C8BCF\" crhover=\"0A6FA6\" valign=\"middle\" align=\"center\"/>"
    L" </base>"
    L" <body>"
    L"  <img name=\"title.bar\" pos=\"0,0,-0,32\" image=\"dlgtest_pkg\\titlebar.png\" mode=\"extrude\"/>"
    L"  <textbtn name=\"title\" pos=\"16,0,240,32\" title=\"選擇商品\" crtext=\"FFFFFF\" crhover=\"FFFFFF\" valign=\"middle\"/>"
    L"  <textbtn name=\"hint\" pos=\"20,48,380,72\" title=\"請選擇要加入自選清單的商品。\" crtext=\"1F2933\" crhover=\"1F2933\" valign=\"middle\"/>"
    L"  <textbtn name=\"market\" pos=\"20,84,380,108\" title=\"市場：上市（臺灣證券交易所）\" crtext=\"616E7C\" crhover=\"616E7C\" valign=\"middle\"/>"
    L"  <textbtn name=\"currency\" pos=\"20,112,200,136\" title=\"幣別：新台幣\" crtext=\"616E7C\" crhover=\"616E7C\" valign=\"middle\"/>"
    L"  <img name=\"separator\" pos=\"20,220,380,221\" image=\"dlgtest_pkg\\line248x1.png\" mode=\"extrude\"/>"
    L"  <textbtn name=\"label\" pos=\"20,236,220,260\" title=\"商品代號\" crtext=\"616E7C\" crhover=\"616E7C\" valign=\"middle\"/>"
    L"  <combobox name=\"combo\" pos=\"20,268,220,300\" value=\"2330\" crtext=\"1F2933\" crhover=\"E3F1FA\""
    L"            image=\"dlgtest_pkg\\edit4.png\" small-image=\"dlgtest_pkg\\arrow4.png\""
    L"            del-image=\"skin:IDB_LIST_DEL\" head-image=\"dlgtest_pkg\\head2.png\">"
    L"   <item name=\"台積電\" desc=\"2330 半導體業\" value=\"2330\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\up.png\"/>"
    L"   <item name=\"鴻海\" desc=\"2317 其他電子業\" value=\"2317\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\down.png\"/>"
    L"   <item name=\"聯發科\" desc=\"2454 半導體業\" value=\"2454\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\up.png\"/>"
    L"   <item name=\"中華電\" desc=\"2412 通信網路業\" value=\"2412\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\flat.png\"/>"
    L"   <item name=\"富邦金\" desc=\"2881 金融保險業\" value=\"2881\" crtext=\"1F2933\" crdesc=\"616E7C\" image=\"dlgtest_pkg\\down.png\"/>"
    L"  </combobox>"
    L" </body>"
    L"</dlg>";

class ChooserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        s_pStore = new SkinStoreHandler;
        DuiSystem::Instance()->AddDuiHandler(s_pStore);
        DialogTestKit::WritePng(L"titlebar.png", 4, 32, [](int, int y) { return y < 31 ? 0xFF0C8BCFu : 0xFF0A6FA6u; });
    }
    static void TearDownTestSuite() { StopFramework(); }

    void SetUp() override
    {
        m_pDialog = OpenDialog(kDialogXml);
        ASSERT_NE(m_pDialog, nullptr);
    }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    CDlgSkin* OpenChooser()
    {
        DialogTestKit::ClickAt(Dialog(), CPoint(360, 288));
        PumpUntil([this] {
            CDlgPopup* pPopup = m_pDialog->GetDlgPopup();
            return pPopup && pPopup->IsWindowVisible() && !::GetUpdateRect(pPopup->GetSafeHwnd(), nullptr, FALSE);
        }, 5000);
        return dynamic_cast<CDlgSkin*>(m_pDialog->GetDlgPopup());
    }

    // The centre of a control of the popup, in the popup's client coordinates.
    static CPoint CentreOf(CDlgPopup* pPopup, LPCTSTR lpszName)
    {
        CControlBase* pControl = pPopup->GetControlByName(lpszName);
        return pControl ? pControl->GetRect().CenterPoint() : CPoint(-1, -1);
    }

    SkinDialog* m_pDialog { nullptr };
    static SkinStoreHandler* s_pStore;   // owned by the framework
};

SkinStoreHandler* ChooserTest::s_pStore = nullptr;

// What a popup puts on the screen, drawn into a canvas by the same drawing steps: its
// plain background, its own two drawing passes, then its areas and controls.
void ComposePopup(CDlgPopup* pPopup, Canvas& sheet, CPoint ptAt)
{
    CRect rcClient;
    pPopup->GetClientRect(&rcClient);
    Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(0, 147, 209));
    CDC& dc = *CDC::FromHandle(canvas.GetDC());
    CRect rcInside = rcClient;
    rcInside.DeflateRect(1, 1);
    dc.FillSolidRect(&rcInside, RGB(255, 255, 255));
    pPopup->DrawWindowContent(dc, rcClient);
    pPopup->DrawWindowEx(dc, rcClient);
    for (CControlBase* pArea : pPopup->GetAreas())
        pArea->Draw(dc, rcClient);
    for (CControlBase* pControl : pPopup->GetControls())
        pControl->Draw(dc, rcClient);
    ::BitBlt(sheet.GetDC(), ptAt.x, ptAt.y, rcClient.Width(), rcClient.Height(), canvas.GetDC(), 0, 0, SRCCOPY);
}

} // namespace

TEST_F(ChooserTest, SkinButtonOpensTheChooserAndItsColourChangesTheDialogBackground)
{
    CDlgSkin* pSkin = OpenChooser();
    ASSERT_NE(pSkin, nullptr) << "the skin button opened no chooser";
    EXPECT_EQ(pSkin->GetPage(), 1);
    EXPECT_EQ(pSkin->GetMessageID(), static_cast<UINT>(WM_USER + 1));
    HWND hSkin = pSkin->GetSafeHwnd();
    CControlBase* pMarker = pSkin->GetControlByName(L"skin.pic.select");
    ASSERT_NE(pMarker, nullptr);
    const int nMarkerLeft = pMarker->GetRect().left;

    // The picture tab is shown already: its click changes nothing.
    Click(hSkin, CentreOf(pSkin, L"skin.button.image"));
    EXPECT_EQ(pMarker->GetRect().left, nMarkerLeft);
    Click(hSkin, CentreOf(pSkin, L"skin.button.color"));
    EXPECT_EQ(pSkin->GetPage(), 0);
    EXPECT_EQ(pMarker->GetRect().left, nMarkerLeft + 40);
    EXPECT_TRUE(pSkin->GetControlByName(L"skin.box.color")->GetVisible());
    EXPECT_FALSE(pSkin->GetControlByName(L"skin.box.image")->GetVisible());

    // Colour cell (4, 0) of 6 x 2 in 232 x 80: cells of 38 x 40; the fifth colour, E53935.
    const CRect rcBox = pSkin->GetControlByName(L"skin.box.color")->GetRect();
    const CPoint ptCell(rcBox.left + 2 + 4 * 38 + 19, rcBox.top + 20);
    MoveTo(hSkin, ptCell);
    Click(hSkin, ptCell);
    EXPECT_EQ(m_pDialog->GetBkColor(), RGB(0xE5, 0x39, 0x35));
    EXPECT_FALSE(m_pDialog->IsBackgroundImage());
    EXPECT_EQ(s_pStore->m_nType, 1) << "the choice is kept";
    EXPECT_EQ(s_pStore->m_clr, RGB(0xE5, 0x39, 0x35));
    ASSERT_TRUE(::IsWindow(hSkin)) << "a choice keeps the chooser open";

    Click(hSkin, CentreOf(pSkin, L"skin.button.customize"));
    EXPECT_EQ(m_pDialog->m_fileRequests.size(), 1u) << "the customise button posts its request";
    m_pDialog->CloseDlgPopup();
    PumpUntil([hSkin] { return !::IsWindow(hSkin); }, 1000);
}

TEST_F(ChooserTest, PictureOfTheChooserBecomesTheDialogBackground)
{
    CDlgSkin* pSkin = OpenChooser();
    ASSERT_NE(pSkin, nullptr);
    HWND hSkin = pSkin->GetSafeHwnd();
    // Picture cell 2 of 4 x 2 in 232 x 80: cells of 58 x 40.
    const CRect rcBox = pSkin->GetControlByName(L"skin.box.image")->GetRect();
    const CPoint ptCell(rcBox.left + 2 * 58 + 29, rcBox.top + 20);
    MoveTo(hSkin, ptCell);
    Click(hSkin, ptCell);
    EXPECT_TRUE(m_pDialog->IsBackgroundImage());
    EXPECT_EQ(m_pDialog->GetBackgroundImageSize(), CSize(122, 80)) << "SKIN_PIC_2";
    EXPECT_EQ(s_pStore->m_nType, 2) << "the choice is kept";
    EXPECT_EQ(s_pStore->m_strFile, CString(L"dlgtest_pkg\\skin2.png"));
    m_pDialog->CloseDlgPopup();
    PumpUntil([hSkin] { return !::IsWindow(hSkin); }, 1000);
}

TEST_F(ChooserTest, OpenDropDownListAndSkinChooserAreWrittenToAPng)
{
    // Back to the light start-up look for the picture.
    s_pStore->m_nType = 1;
    s_pStore->m_clr = RGB(0xF5, 0xF7, 0xFA);
    DuiSystem::Instance()->BroadcastToDialogs();
    const int nSheetWidth = 720, nSheetHeight = 480;
    Canvas sheet(nSheetWidth, nSheetHeight, RGB(0xE4, 0xE7, 0xEB));
    CRect rcClient;
    m_pDialog->GetClientRect(&rcClient);

    CDuiComboBox* pCombo = dynamic_cast<CDuiComboBox*>(m_pDialog->GetControl(CString(L"combo")));
    ASSERT_NE(pCombo, nullptr);
    Click(Dialog(), CPoint(60, 284));
    PumpUntil([pCombo] { return pCombo->GetPopupList() != nullptr; }, 1000);
    CPopupList* pList = pCombo->GetPopupList();
    ASSERT_NE(pList, nullptr);
    MoveTo(pList->GetSafeHwnd(), pList->GetItemInfo(2)->rcItem.CenterPoint());
    {
        Canvas dialog(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
        m_pDialog->PaintUpdateRect(*CDC::FromHandle(dialog.GetDC()), rcClient);
        ::BitBlt(sheet.GetDC(), 16, 16, rcClient.Width(), rcClient.Height(), dialog.GetDC(), 0, 0, SRCCOPY);
    }
    ComposePopup(pList, sheet, CPoint(16 + 20, 16 + 300));
    const HWND hList = pList->GetSafeHwnd();
    m_pDialog->CloseDlgPopup();
    PumpUntil([hList] { return !::IsWindow(hList); }, 5000);

    CDlgSkin* pSkin = OpenChooser();
    ASSERT_NE(pSkin, nullptr);
    const CRect rcBox = pSkin->GetControlByName(L"skin.box.image")->GetRect();
    Click(pSkin->GetSafeHwnd(), CPoint(rcBox.left + 29, rcBox.top + 20));
    MoveTo(pSkin->GetSafeHwnd(), CPoint(rcBox.left + 58 + 29, rcBox.top + 20));
    ComposePopup(pSkin, sheet, CPoint(436, 16));
    Click(pSkin->GetSafeHwnd(), CentreOf(pSkin, L"skin.button.color"));
    MoveTo(pSkin->GetSafeHwnd(), CPoint(rcBox.left + 2 * 38 + 19, rcBox.top + 40));
    ComposePopup(pSkin, sheet, CPoint(436, 200));
    HWND hSkin = pSkin->GetSafeHwnd();
    m_pDialog->CloseDlgPopup();
    PumpUntil([hSkin] { return !::IsWindow(hSkin); }, 1000);

    sheet.SaveScreenshot(L"combo.png");
}

namespace {

// Counts the runs of a task that nobody queued: its address is handed to another program.
class UnqueuedTask : public DuiKit::IBaseTask
{
public:
    UnqueuedTask() : DuiKit::IBaseTask(1, 0, TRUE) {}
    BOOL TaskProcess(CTaskRunner* /*pManager*/) override
    {
        ++m_nRuns;
        return TRUE;
    }
    int m_nRuns { 0 };
};

// What reaches every handler: the names of the events.
class EventNames : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT /*uID*/, CString strName, UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) override
    {
        m_names.push_back(strName);
        return 0;
    }
    bool Heard(LPCTSTR lpszName) const { return std::find(m_names.begin(), m_names.end(), CString(lpszName)) != m_names.end(); }
    std::vector<CString> m_names;
};

// The one window of this thread of the class.
HWND ThreadWindowOfClass(LPCWSTR lpszClass, HWND hParent = nullptr)
{
    for (HWND hFound = nullptr; (hFound = ::FindWindowExW(hParent, hFound, lpszClass, nullptr)) != nullptr;) {
        if (::GetWindowThreadProcessId(hFound, nullptr) == ::GetCurrentThreadId())
            return hFound;
    }
    return nullptr;
}

int ThreadWindowsOfClass(LPCWSTR lpszClass)
{
    int nCount = 0;
    for (HWND hFound = nullptr; (hFound = ::FindWindowExW(nullptr, hFound, lpszClass, nullptr)) != nullptr;)
        nCount += ::GetWindowThreadProcessId(hFound, nullptr) == ::GetCurrentThreadId() ? 1 : 0;
    return nCount;
}

const wchar_t kShadowDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"160\" height=\"90\" wnd-drag=\"0\" shadow-size=\"4\"><body/></dlg>";

} // namespace

ZELO_FORGED_MESSAGES_CHILD()

// Another program can post the framework's message numbers to its windows (a dialog, its skin
// chooser, a dialog's shadow and the task thread's hand-over window) with anything in them,
// also the addresses of a real task with the real runner and of a real skin record: nothing
// runs, nothing is chosen, no file dialog opens, the program goes on, and a task of the task
// thread and a colour picked in the chooser still take effect afterwards.
TEST_F(ChooserTest, MessagesOfAnotherProgramToTheFrameworksWindowsAreIgnoredAndTheirUsesGoOn)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    auto* pEvents = new EventNames;
    pSystem->AddDuiHandler(pEvents);
    // The task thread's hand-over window is made with its first task.
    pSystem->AddDuiActionTask(5001, 4, 0, 0, L"forge.before", CString(), nullptr);
    ASSERT_TRUE(PumpUntil([pEvents] { return pEvents->Heard(L"forge.before"); }, 5000));
    const HWND hHandOver = ThreadWindowOfClass(L"DuiKitHandOverWnd", HWND_MESSAGE);
    ASSERT_NE(hHandOver, nullptr);
    CDlgBase* pShadowed = OpenDialog(kShadowDialogXml);
    ASSERT_NE(pShadowed, nullptr);
    const HWND hShadow = ThreadWindowOfClass(L"UmbraShadowWnd");
    ASSERT_NE(hShadow, nullptr);
    CDlgSkin* pSkin = OpenChooser();
    ASSERT_NE(pSkin, nullptr);
    const HWND hSkin = pSkin->GetSafeHwnd();
    const COLORREF clrBefore = m_pDialog->GetBkColor();

    UnqueuedTask* pTask = new UnqueuedTask;
    pTask->AddRef();   // kept here whatever a message does with it
    const std::unique_ptr<INT32[]> pRecord(new INT32[3] { 1, 0x00ABCDEF, 0 });
    const std::unique_ptr<char[]> pBlock(new char[64]());
    const std::vector<UINT_PTR> heap = ForgedMessages::Values({ reinterpret_cast<UINT_PTR>(pTask),
        reinterpret_cast<UINT_PTR>(&pSystem->GetTaskRunner()), reinterpret_cast<UINT_PTR>(pRecord.get()),
        reinterpret_cast<UINT_PTR>(pBlock.get()) });
    const std::vector<UINT_PTR> plain = ForgedMessages::Values();
    // WM_USER+5 ends a dialog with the code it carries, whoever posts it.
    const std::vector<ForgedMessages::Target> targets = {
        { Dialog(), ForgedMessages::Range(WM_USER, WM_USER + 64, { WM_USER + 5 }), heap },
        { hSkin, ForgedMessages::Range(WM_USER, WM_USER + 64), plain },
        { hShadow, ForgedMessages::Range(WM_USER, WM_USER + 64), plain },
        { hHandOver, ForgedMessages::Range(WM_USER, WM_USER + 64), plain },
    };
    // The framework's dialogs are of the dialog box class too: a box opened is one more.
    const int nBoxes = ThreadWindowsOfClass(L"#32770");
    std::string strOutput;
    ASSERT_TRUE(ForgedMessages::PostFromAnotherProcess(targets, strOutput)) << strOutput;

    EXPECT_EQ(pTask->m_nRuns, 0) << "a task named by another program ran";
    EXPECT_EQ(m_pDialog->GetBkColor(), clrBefore) << "a skin record named by another program was taken";
    EXPECT_TRUE(m_pDialog->m_fileRequests.empty());
    EXPECT_EQ(ThreadWindowsOfClass(L"#32770"), nBoxes) << "a dialog box opened";
    ASSERT_TRUE(::IsWindow(hSkin));

    pSystem->AddDuiActionTask(5002, 4, 0, 0, L"forge.after", CString(), nullptr);
    EXPECT_TRUE(PumpUntil([pEvents] { return pEvents->Heard(L"forge.after"); }, 5000)) << "the task thread's task did not run";
    Click(hSkin, CentreOf(pSkin, L"skin.button.color"));
    const CRect rcBox = pSkin->GetControlByName(L"skin.box.color")->GetRect();
    const CPoint ptCell(rcBox.left + 2 + 4 * 38 + 19, rcBox.top + 20);
    MoveTo(hSkin, ptCell);
    Click(hSkin, ptCell);
    EXPECT_EQ(m_pDialog->GetBkColor(), RGB(0xE5, 0x39, 0x35)) << "the chosen colour was not applied";

    m_pDialog->CloseDlgPopup();
    PumpUntil([hSkin] { return !::IsWindow(hSkin); }, 1000);
    DestroyDialog(pShadowed);
    pSystem->RemoveDuiHandler(pEvents);
    pTask->Release();
}
