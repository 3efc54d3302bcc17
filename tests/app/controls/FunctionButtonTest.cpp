#include "FunctionTestKit.h"
#include "TestInput.h"
#include "app/controls/CFunctionButton.h"
#include "app/controls/CFunctionTabCtrl.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <cstring>
#include <cwchar>
#include <functional>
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

    FunctionDialog* Open(const wchar_t* lpszXml = kDialogXml)
    {
        m_pDialog = dynamic_cast<FunctionDialog*>(CreateDialogFromXml(lpszXml));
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

// A press on a function button that ends without its release reaching the dialog.
enum class PressCut { kCaptureTaken, kCancelMode };

// A function button whose memory is overwritten as it is deleted: whatever still reads it
// afterwards reads garbage, and a call through it fails, instead of finding what it held.
class PoisonedFunctionButton : public CFunctionButton
{
public:
    using CFunctionButton::CFunctionButton;
    static void operator delete(void* p, std::size_t nSize)
    {
        std::memset(p, 0xDD, nSize);
        ++s_nDeleted;
        ::operator delete(p);
    }
    static int s_nDeleted;
};

int PoisonedFunctionButton::s_nDeleted = 0;

LPCTSTR PoisonedButtonName()
{
    return L"poisonfuncbtn";
}

CControlBase* CreatePoisonedButton(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"poisonfuncbtn") == 0 ? new PoisonedFunctionButton(hWnd, pParent) : nullptr;
}

// A poisoned function button two panels deep, and the view that splits into tabs.
const wchar_t kNestedXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"600\" height=\"360\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
    L"<div name=\"panel.outer\" pos=\"10,10,140,200\">"
    L" <div name=\"panel.inner\" pos=\"0,0,-0,100\">"
    L"  <poisonfuncbtn name=\"fb.nested\" pos=\"0,10,-0,40\" title=\"報價列表\" div=\"view_quote\" type=\"tab\""
    L"   xml=\"dlg_function\" crline=\"0C8BCF\" crtext=\"D8DEE4\" fontname=\"微軟正黑體\" fontwidth=\"14\"/>"
    L" </div>"
    L"</div>"
    L"<div name=\"view.right\" pos=\"150,10,-10,-10\" swap=\"1\"/>"
    L"</body></dlg>";

// Drags that end before their release: each row opens a dialog of its own.
class FunctionDragCutTest : public FunctionButtonTest
{
protected:
    static void SetUpTestSuite()
    {
        FunctionButtonTest::SetUpTestSuite();
        DuiControlFactory* pFactory = new DuiControlFactory;
        pFactory->pfnGetClassName = &PoisonedButtonName;
        pFactory->pfnCreateControl = &CreatePoisonedButton;
        DuiSystem::Instance()->AddControlFactory(pFactory);
        // Beside each dialog: a window of this thread that takes the capture, as a box opened
        // during the press does, and where the button is let go of outside the dialog.
        s_hOther = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 60, 60, nullptr, nullptr,
            nullptr, nullptr);
        ASSERT_NE(s_hOther, nullptr);
    }
    static void TearDownTestSuite()
    {
        ::DestroyWindow(s_hOther);
        s_hOther = nullptr;
        FunctionButtonTest::TearDownTestSuite();
    }

    FunctionDialog* OpenRow(const wchar_t* lpszXml)
    {
        if (!Open(lpszXml))
            return nullptr;
        CRect rc;
        ::GetWindowRect(m_hWnd, &rc);
        const int x = rc.right + 80 < ::GetSystemMetrics(SM_CXSCREEN) ? rc.right + 10 : rc.left - 70;
        ::SetWindowPos(s_hOther, HWND_TOP, x, rc.top, 60, 60, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        DialogTestKit::PumpQueued();
        return m_pDialog;
    }

    void CloseRow()
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
        m_hWnd = nullptr;
        while (CDlgBase* pOther = DuiSystem::Instance()->GetDuiDialog(0))
            DestroyDialog(pOther);
        Log().Clear();
    }

    // The left button goes down at ptFrom and, when bDrag, the mouse moves to ptTo in steps.
    void Press(CPoint ptFrom, CPoint ptTo, bool bDrag)
    {
        // Apart from the last click by more than the double-click time: a press of its own.
        Pump(::GetDoubleClickTime() + 50);
        DialogTestKit::MoveTo(m_hWnd, ptFrom);
        TestInput::Button(MOUSEEVENTF_LEFTDOWN);
        DialogTestKit::PumpQueued();
        for (int i = 1; bDrag && i <= 4; ++i)
            DialogTestKit::MoveTo(m_hWnd,
                CPoint(ptFrom.x + (ptTo.x - ptFrom.x) * i / 4, ptFrom.y + (ptTo.y - ptFrom.y) * i / 4));
    }

    void Cut(PressCut cut)
    {
        if (cut == PressCut::kCaptureTaken)
            ::SetCapture(s_hOther);
        else
            ::SendMessageW(m_hWnd, WM_CANCELMODE, 0, 0);
        DialogTestKit::PumpQueued();
    }

    // The button goes up over the other window, which the dialog no longer hears of.
    void LetGoOutside()
    {
        CRect rcOther;
        ::GetWindowRect(s_hOther, &rcOther);
        TestInput::ButtonAtScreen(rcOther.CenterPoint(), false);
        DialogTestKit::PumpQueued();
        if (::GetCapture() == s_hOther)
            ::ReleaseCapture();
        DialogTestKit::PumpQueued();
    }

    BOOL IsDragUnderway() const { return m_pDialog->IsDragging() || m_pDialog->IsDragPending(); }

    // No drop was asked for, no view became tabs, the function's page was not built and no
    // window opened.
    void ExpectNothingDropped()
    {
        EXPECT_TRUE(m_pDialog->m_drags.empty()) << "the dialog ended a drag by a drop";
        EXPECT_EQ(m_pDialog->GetControl(CString(L"split.tab.controls")), nullptr) << "a view split into tabs";
        EXPECT_EQ(LiveHandler(L"view_quote"), nullptr) << "the function's page was built";
        EXPECT_EQ(DuiSystem::Instance()->GetDuiDialog(1), nullptr) << "the function opened as a window";
    }

    static HWND s_hOther;
};

HWND FunctionDragCutTest::s_hOther = nullptr;

// The capture taken by another window or the window's modes cancelled end the press on a
// function button without its release, and with it the button's drag: the button is back in
// its place at once, and the next click in the dialog, on a view or on the background, drops
// nothing there and opens nothing, whether the press had dragged or not.
TEST_F(FunctionDragCutTest, ADragWhosePressEndsWithoutItsReleaseDropsNothing)
{
    enum class Release { kOnView, kOnBackground };
    const struct
    {
        const char* pszWhat;
        PressCut cut;
        bool bDrag;
        Release release;
    } cases[] = {
        { "capture taken, dragged onto the view, clicked on the view", PressCut::kCaptureTaken, true, Release::kOnView },
        { "capture taken, dragged, clicked on the background", PressCut::kCaptureTaken, true, Release::kOnBackground },
        { "capture taken, pressed only, clicked on the background", PressCut::kCaptureTaken, false,
            Release::kOnBackground },
        { "cancel mode, dragged onto the view, clicked on the view", PressCut::kCancelMode, true, Release::kOnView },
        { "cancel mode, dragged, clicked on the background", PressCut::kCancelMode, true, Release::kOnBackground },
        { "cancel mode, pressed only, clicked on the background", PressCut::kCancelMode, false,
            Release::kOnBackground },
    };
    const CPoint ptBackground(70, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_NE(OpenRow(kDialogXml), nullptr);
        CFunctionButton* pButton = Button(L"fb.quote");
        CControlBase* pView = m_pDialog->GetControl(CString(L"view.right"));
        ASSERT_TRUE(pButton && pView);
        Press(Centre(pButton->GetRect()), Centre(pView->GetRect()), c.bDrag);
        ASSERT_TRUE(c.bDrag ? m_pDialog->IsDragging() : m_pDialog->IsDragPending()) << "the press began no drag";

        Cut(c.cut);
        EXPECT_FALSE(IsDragUnderway()) << "the drag outlived its press";
        EXPECT_EQ(pButton->GetDragRect(), pButton->GetRect()) << "the button is back in its place";
        LetGoOutside();
        ClickAt(m_hWnd, c.release == Release::kOnView ? Centre(pView->GetRect()) : ptBackground);
        ExpectNothingDropped();
        CloseRow();
    }
}

// A function button that leaves its dialog while it is pressed or dragged ends the drag
// without being touched again, however it leaves: taken out of its panel, its panel taken out,
// or its panel's content loaded anew. The button's memory is overwritten as it is deleted; the
// drag is over at once, and the release over a view drops nothing.
TEST_F(FunctionDragCutTest, ADragEndsWhenItsButtonLeavesTheDialog)
{
    const struct
    {
        const char* pszWhat;
        std::function<void(CControlBase* pOuter, CControlBase* pInner, CControlBase* pButton)> remove;
    } removals[] = {
        { "removed from its panel", [](CControlBase*, CControlBase* pInner, CControlBase* pButton) {
             EXPECT_TRUE(pInner->RemoveControl(pButton));
         } },
        { "its panel removed", [](CControlBase* pOuter, CControlBase* pInner, CControlBase*) {
             EXPECT_TRUE(pOuter->RemoveControl(pInner));
         } },
        { "its panel's content loaded anew", [](CControlBase* pOuter, CControlBase*, CControlBase*) {
             EXPECT_TRUE(static_cast<CDuiPanel*>(pOuter)->SplitToTabs(L"view_plain", CString()));
         } },
    };
    for (const auto& r : removals) {
        for (const bool bDrag : { true, false }) {
            SCOPED_TRACE(std::string(r.pszWhat) + (bDrag ? ", dragged" : ", pressed only"));
            ASSERT_NE(OpenRow(kNestedXml), nullptr);
            CControlBase* pOuter = m_pDialog->GetControl(CString(L"panel.outer"));
            CControlBase* pInner = m_pDialog->GetControl(CString(L"panel.inner"));
            CFunctionButton* pButton = Button(L"fb.nested");
            CControlBase* pView = m_pDialog->GetControl(CString(L"view.right"));
            ASSERT_TRUE(pOuter && pInner && pButton && pView);
            ASSERT_TRUE(pOuter->IsClass(L"div"));
            Press(Centre(pButton->GetRect()), Centre(pView->GetRect()), bDrag);
            ASSERT_TRUE(bDrag ? m_pDialog->IsDragging() : m_pDialog->IsDragPending()) << "the press began no drag";

            const int nDeleted = PoisonedFunctionButton::s_nDeleted;
            r.remove(pOuter, pInner, pButton);
            pButton = nullptr;
            DialogTestKit::PumpQueued();
            EXPECT_EQ(PoisonedFunctionButton::s_nDeleted, nDeleted + 1) << "the button was not deleted";
            const bool bOver = !IsDragUnderway();
            EXPECT_TRUE(bOver) << "the drag still holds the deleted button";
            if (!bOver) {
                // Nothing more may reach the deleted button: the press is cut before it ends.
                Cut(PressCut::kCaptureTaken);
                LetGoOutside();
                CloseRow();
                continue;
            }
            CPoint ptView = Centre(pView->GetRect());
            ::ClientToScreen(m_hWnd, &ptView);
            TestInput::ButtonAtScreen(ptView, false);
            DialogTestKit::PumpQueued();
            ExpectNothingDropped();
            CloseRow();
        }
    }
}

} // namespace
