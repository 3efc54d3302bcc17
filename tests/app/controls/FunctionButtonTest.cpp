#include "FunctionTestKit.h"
#include "app/controls/CFunctionButton.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <memory>

using namespace FunctionTestKit;
using DialogTestKit::Pump;

namespace {

// Two function buttons down the left, and a view on the right that splits into tabs when a
// function is dropped on it.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"600\" height=\"360\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
    L"<funcbtn name=\"fb.quote\" id=\"601\" pos=\"10,10,130,40\" title=\"報價列表\" div=\"view_quote\" type=\"tab\""
    L" xml=\"win:&lt;?xml version=&quot;1.0&quot;?&gt;&lt;dlg title=&quot;${TITLE}&quot; width=&quot;200&quot;"
    L" height=&quot;100&quot;&gt;&lt;body&gt;&lt;div pos=&quot;0,0,-0,-0&quot; xml=&quot;${DIV}&quot;/&gt;"
    L"&lt;/body&gt;&lt;/dlg&gt;\""
    L" crline=\"0C8BCF\" crtext=\"D8DEE4\" crhover=\"FFFFFF\" crpush=\"0C8BCF\" fontname=\"微軟正黑體\" fontwidth=\"14\"/>"
    L"<funcbtn name=\"fb.chart\" id=\"602\" pos=\"10,50,130,80\" title=\"技術分析\" div=\"view_chart\" type=\"tab\""
    L" xml=\"dlg_function\" crline=\"229,57,53\" crtext=\"D8DEE4\" fontname=\"微軟正黑體\" fontwidth=\"14\"/>"
    L"<div name=\"view.right\" pos=\"150,10,-10,-10\" swap=\"1\"/>"
    L"</body></dlg>";

CPoint Centre(const CRect& rc)
{
    return rc.CenterPoint();
}

class FunctionButtonTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
        // Windows a click opened outside.
        while (CDlgBase* pOther = DuiSystem::Instance()->GetDuiDialog(0))
            DestroyDialog(pOther);
        Log().Clear();
    }

    FunctionDialog* Open()
    {
        m_pDialog = dynamic_cast<FunctionDialog*>(CreateDialogFromXml(kDialogXml));
        if (m_pDialog)
            m_hWnd = m_pDialog->GetSafeHwnd();
        return m_pDialog;
    }

    CFunctionButton* Button(const wchar_t* lpszName)
    {
        return dynamic_cast<CFunctionButton*>(m_pDialog->GetControl(CString(lpszName)));
    }

    FunctionDialog* m_pDialog { nullptr };
    HWND m_hWnd { nullptr };
};

TEST_F(FunctionButtonTest, AttributesTakeTheirValuesAndRefuseOthers)
{
    struct Case
    {
        const wchar_t* lpszName;
        const wchar_t* lpszValue;
        BOOL bLoading;
        HRESULT hrExpected;
    };
    const Case cases[] = {
        { L"xml", L"win:<dlg title=\"${TITLE}\"/>", TRUE, S_FALSE },
        { L"xml", L"win:<dlg/>", FALSE, S_OK },
        { L"crline", L"255,0,0", TRUE, S_FALSE },
        { L"crline", L"FF0000", TRUE, S_FALSE },
        { L"div", L"view_quote", TRUE, S_FALSE },
        { L"type", L"tab", TRUE, S_FALSE },
        { L"crtext", L"FFFFFF", TRUE, S_FALSE },
        { L"bogus", L"1", TRUE, E_FAIL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CW2A(c.lpszName).m_psz << "=" << CW2A(c.lpszValue).m_psz);
        CFunctionButton button(nullptr, nullptr);
        EXPECT_EQ(button.SetAttribute(c.lpszName, c.lpszValue, c.bLoading), c.hrExpected);
    }

    CFunctionButton button(nullptr, nullptr);
    button.SetAttribute(L"xml", L"win:<dlg title=\"${TITLE}\"/>", TRUE);
    EXPECT_EQ(button.GetTemplate(), L"<dlg title=\"${TITLE}\"/>") << "the text after \"win:\" alone";
    button.SetAttribute(L"xml", L"no_such_template", TRUE);
    EXPECT_EQ(button.GetTemplate(), L"<dlg title=\"${TITLE}\"/>") << "a file that cannot be read changes nothing";
    button.SetAttribute(L"xml", L"dlg_function", TRUE);
    EXPECT_EQ(button.GetTemplate().Find(L"<?xml"), 0) << "the template file, read whole";
    EXPECT_NE(button.GetTemplate().Find(L"<dlg width=\"200\" height=\"120\" title=\"${TITLE}\">"), -1);

    button.SetAttribute(L"crline", L"255,0,0", TRUE);
    const Gdiplus::ARGB decimal = button.GetLineColour().GetValue();
    button.SetAttribute(L"crline", L"00FF00", TRUE);
    button.SetAttribute(L"crline", L"FF0000", TRUE);
    EXPECT_EQ(decimal, 0xFFFF0000u);
    EXPECT_EQ(button.GetLineColour().GetValue(), 0xFFFF0000u);
}

TEST_F(FunctionButtonTest, AFunctionDraggedOntoAViewSplitsItIntoTabsShowingThePage)
{
    ASSERT_NE(Open(), nullptr);
    CFunctionButton* pButton = Button(L"fb.quote");
    CControlBase* pView = m_pDialog->GetControl(CString(L"view.right"));
    ASSERT_NE(pButton, nullptr);
    ASSERT_NE(pView, nullptr);

    Drag(m_hWnd, Centre(pButton->GetRect()), Centre(pView->GetRect()));
    ASSERT_EQ(m_pDialog->m_drags.size(), 1u);
    const DragEnd& drag = m_pDialog->m_drags[0];
    EXPECT_TRUE(drag.bActive);
    EXPECT_EQ(drag.strDiv, L"view_quote");
    EXPECT_EQ(drag.strType, L"tab");
    EXPECT_NE(drag.strTemplate.Find(L"<dlg title=\"報價列表\""), -1) << "the title filled in";
    EXPECT_NE(drag.strTemplate.Find(L"xml=\"view_quote\""), -1) << "the page filled in";
    EXPECT_EQ(drag.strTemplate.Find(L"${"), -1);

    CFunctionTabCtrl* pTabs = dynamic_cast<CFunctionTabCtrl*>(m_pDialog->GetControl(CString(L"split.tab.controls")));
    ASSERT_NE(pTabs, nullptr) << "the view became a tab view";
    ASSERT_EQ(pTabs->GetItemCount(), 1);
    EXPECT_EQ(CString(pTabs->GetItem(0)->strText), L"報價列表");
    EXPECT_EQ(pTabs->GetRecord(0)->pageXml, L"view_quote");
    EXPECT_NE(LiveHandler(L"view_quote"), nullptr) << "the page is built and shown";
    EXPECT_FALSE(m_pDialog->IsDragPending());
    EXPECT_FALSE(m_pDialog->IsDragging());
    EXPECT_EQ(pButton->GetDragRect(), pButton->GetRect()) << "the button is back in its place";
    EXPECT_EQ(DuiSystem::Instance()->GetDuiDialog(1), nullptr) << "a drop opens no window";
}

TEST_F(FunctionButtonTest, AClickHandsOverTheFilledTemplateWhichOpensAsAWindow)
{
    ASSERT_NE(Open(), nullptr);
    CFunctionButton* pButton = Button(L"fb.chart");
    ASSERT_NE(pButton, nullptr);
    ClickAt(m_hWnd, Centre(pButton->GetRect()));
    ASSERT_EQ(m_pDialog->m_drags.size(), 1u);
    EXPECT_FALSE(m_pDialog->m_drags[0].bActive) << "no movement, no drag";
    const CString strTemplate = m_pDialog->m_drags[0].strTemplate;
    EXPECT_NE(strTemplate.Find(L"title=\"技術分析\""), -1) << "the title filled in";
    EXPECT_NE(strTemplate.Find(L"xml=\"view_chart\""), -1) << "the page filled in";
    EXPECT_EQ(strTemplate.Find(L"${"), -1);
    CDlgBase* pOpened = DuiSystem::Instance()->GetDuiDialog(1);
    ASSERT_NE(pOpened, nullptr) << "with no view under it the function opens as a window";
    EXPECT_EQ(pOpened->GetTitle(), L"技術分析");
    EXPECT_NE(LiveHandler(L"view_chart"), nullptr);

    // The first press filled the template for good: a second one hands over the same text.
    const CString strFirst = m_pDialog->m_drags[0].strTemplate;
    ClickAt(m_hWnd, Centre(pButton->GetRect()));
    ASSERT_EQ(m_pDialog->m_drags.size(), 2u);
    EXPECT_EQ(m_pDialog->m_drags[1].strTemplate, strFirst);
}

TEST_F(FunctionButtonTest, TheButtonDrawsItsBarInTheLineColourAndItsTitle)
{
    ASSERT_NE(Open(), nullptr);
    CRect rcClient;
    m_pDialog->GetClientRect(&rcClient);
    DialogTestKit::Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    m_pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(11, 25), RGB(0x0C, 0x8B, 0xCF)))
        << DialogTestKit::Describe(canvas.Pixel(11, 25));
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(11, 65), RGB(229, 57, 53)))
        << DialogTestKit::Describe(canvas.Pixel(11, 65));
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(11, 11), RGB(0x15, 0x19, 0x1E))) << "the bar starts 2 pixels down";
    int nTextPixels = 0;
    for (int y = 12; y < 38; ++y) {
        for (int x = 16; x < 128; ++x)
            nTextPixels += DialogTestKit::Near(canvas.Pixel(x, y), RGB(0x15, 0x19, 0x1E), 24) ? 0 : 1;
    }
    EXPECT_GT(nTextPixels, 40) << "the title is drawn";
}

} // namespace
