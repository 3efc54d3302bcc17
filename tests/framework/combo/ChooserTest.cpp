#include "ComboTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/controls/CDlgSkin.h"
#include "framework/controls/CDuiComboBox.h"
#include "framework/controls/CPopupList.h"
#include "framework/controls/CSelectBox.h"
#include "framework/objects/CControlBase.h"
#include <gtest/gtest.h>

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
        Click(Dialog(), CPoint(360, 288));
        PumpUntil([this] { return m_pDialog->GetDlgPopup() != nullptr; }, 1000);
        Pump(100);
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
    Pump(60);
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
    Pump(60);
    {
        Canvas dialog(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
        m_pDialog->PaintUpdateRect(*CDC::FromHandle(dialog.GetDC()), rcClient);
        ::BitBlt(sheet.GetDC(), 16, 16, rcClient.Width(), rcClient.Height(), dialog.GetDC(), 0, 0, SRCCOPY);
    }
    ComposePopup(pList, sheet, CPoint(16 + 20, 16 + 300));
    m_pDialog->CloseDlgPopup();
    Pump(100);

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
