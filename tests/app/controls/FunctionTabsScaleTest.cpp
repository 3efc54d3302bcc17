// Function tabs at 150%: the strip's items, its pictures and its close buttons scale with
// the positions around them, so that the add button the split view places beside the last
// tab stays just after it, as at 100%.
#include "FunctionTestKit.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/drawing/DuiDpi.h"
#include "modules/quote/CDuiHandlerSplitTab.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

using namespace FunctionTestKit;
using DialogTestKit::Describe;
using DialogTestKit::Near;

namespace {

// The split view's tab panel as the framework writes it, with two tabs: the add button
// stands 3 pixels after the second tab (2 x 87).
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"200\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
    L"<div name=\"holder\" pos=\"0,0,-0,-0\">"
    L"<functabctrl name=\"split.tab.controls\" tabbtnpos=\"-15,3\" item-width=\"87\" tab-height=\"24\" crtext=\"FFFFFF\""
    L" animate=\"0\" pos=\"0,0,-0,-0\" img-tabbtn=\"skin:IDB_TAB_ICON_CLOSE\">"
    L"<tab name=\"t.quote\" image=\"skin:IDB_TAB_EDIT\" title=\"報價列表\" pos=\"0,25,-0,-0\" active=\"true\">"
    L"<div pos=\"1,1,-1,-1\" xml=\"view_quote\"/></tab>"
    L"<tab name=\"t.chart\" image=\"skin:IDB_TAB_EDIT\" title=\"技術分析\" pos=\"0,25,-0,-0\">"
    L"<div pos=\"1,1,-1,-1\" xml=\"view_chart\"/></tab>"
    L"</functabctrl>"
    L"<imgbtn name=\"split.tab.add.btn\" pos=\"177,2,196,21\" skin=\"IDB_TAB_ADD\" showfocus=\"0\"/>"
    L"</div></body></dlg>";

int At150(int nValue)
{
    return ::MulDiv(nValue, 144, 96);
}

class FunctionTabsScaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartFramework();
        // After the framework: it reads the screen's DPI when it starts.
        DuiInitDpi(144, 144);
        m_pDialog = CreateDialogFromXml(kDialogXml);
        ASSERT_NE(m_pDialog, nullptr);
        m_pTabs = dynamic_cast<CFunctionTabCtrl*>(m_pDialog->GetControl(CString(L"split.tab.controls")));
        m_pAdd = m_pDialog->GetControl(CString(L"split.tab.add.btn"));
        ASSERT_TRUE(m_pTabs && m_pAdd);
        ASSERT_EQ(m_pTabs->GetItemCount(), 2);
    }
    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
        StopFramework();
        DuiInitDpi(96, 96);
    }

    CDlgBase* m_pDialog { nullptr };
    CFunctionTabCtrl* m_pTabs { nullptr };
    CControlBase* m_pAdd { nullptr };
};

} // namespace

TEST_F(FunctionTabsScaleTest, StripPicturesAndAddButtonScaleTogether)
{
    const CRect rcStrip = m_pTabs->GetRect();
    const int nItemWidth = At150(87);
    const int nTabHeight = At150(24);
    EXPECT_EQ(m_pTabs->GetTabHeight(), nTabHeight);
    for (int i = 0; i < 2; ++i) {
        const TabItemInfo* pItem = m_pTabs->GetItem(i);
        EXPECT_EQ(pItem->rc, CRect(rcStrip.left + i * nItemWidth, rcStrip.top, rcStrip.left + (i + 1) * nItemWidth,
                                 rcStrip.top + nTabHeight))
            << "tab " << i;
        EXPECT_EQ(CSize(pItem->nImageWidth, pItem->nImageHeight), CSize(nItemWidth, nTabHeight)) << "tab " << i;
        // The close button keeps its picture's scaled size and stays on its own tab.
        EXPECT_EQ(pItem->rcButton.Size(), CSize(At150(12), At150(12))) << "tab " << i;
        EXPECT_GE(pItem->rcButton.left, i * nItemWidth) << "tab " << i;
        EXPECT_LE(pItem->rcButton.right, (i + 1) * nItemWidth) << "tab " << i;
    }

    // The add button: just after the last tab, inside the strip's height.
    const CRect rcAdd = m_pAdd->GetRect();
    const int nGap = rcAdd.left - m_pTabs->GetItem(1)->rc.right;
    EXPECT_LE(std::abs(nGap - At150(3)), 1) << "the add button stands " << nGap << " pixels after the last tab";
    EXPECT_LE(rcAdd.bottom, rcStrip.top + nTabHeight) << "the add button reaches below the strip";

    // The selected tab's picture fills its scaled box: its accent underline runs along the
    // bottom rows right to the tab's far end, and the next tab shows its own face.
    CRect rcClient;
    m_pDialog->GetClientRect(&rcClient);
    DialogTestKit::Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    m_pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    const COLORREF crAccent = RGB(0x0C, 0x8B, 0xCF);
    const struct
    {
        const char* pszWhere;
        CPoint point;
        COLORREF crExpected;
    } pixels[] = {
        { "underline, near the first tab's end", CPoint(rcStrip.left + nItemWidth - 6, rcStrip.top + nTabHeight - 1),
            crAccent },
        { "underline, below the unscaled picture's end", CPoint(rcStrip.left + 100, rcStrip.top + nTabHeight - 1),
            crAccent },
        { "first tab above the underline", CPoint(rcStrip.left + nItemWidth - 6, rcStrip.top + nTabHeight - 6),
            RGB(0x2B, 0x31, 0x38) },
        { "second tab's face", CPoint(rcStrip.left + nItemWidth + 100, rcStrip.top + nTabHeight - 1),
            RGB(0x1E, 0x24, 0x2B) },
    };
    for (const auto& p : pixels)
        EXPECT_TRUE(Near(canvas.Pixel(p.point.x, p.point.y), p.crExpected, 16))
            << p.pszWhere << ": " << Describe(canvas.Pixel(p.point.x, p.point.y));
    EXPECT_TRUE(TestImages::SaveScreenshot(canvas.GetBitmap(), L"function_tabs_150.png"));
}

// The quote module places the add button after the last tab as the tabs change: the tabs'
// places are already scaled, so the button's must be scaled once, not twice.
TEST_F(FunctionTabsScaleTest, TheSplitViewPlacesTheAddButtonJustAfterTheLastTab)
{
    CControlBase* pHolder = m_pDialog->GetControl(CString(L"holder"));
    ASSERT_NE(pHolder, nullptr);
    m_pAdd->SetAttribute(L"pos", L"0,2,19,21", FALSE);
    CDuiHandlerSplitTab::PlaceAddButton(pHolder);

    const CRect rcAdd = m_pAdd->GetRect();
    const int nGap = rcAdd.left - m_pTabs->GetItem(1)->rc.right;
    EXPECT_LE(std::abs(nGap - At150(3)), 1) << "the add button stands " << nGap << " pixels after the last tab";
    EXPECT_LE(std::abs(rcAdd.top - pHolder->GetRect().top - At150(2)), 1) << "top " << rcAdd.top;
    EXPECT_LE(std::abs(rcAdd.Width() - At150(19)), 1) << "width " << rcAdd.Width();
    EXPECT_LE(std::abs(rcAdd.Height() - At150(19)), 1) << "height " << rcAdd.Height();
}
