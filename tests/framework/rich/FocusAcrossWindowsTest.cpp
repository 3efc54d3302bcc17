// What is typed goes where the caret is, in a dialog that mixes windowless controls with
// controls that host native windows: a web view (over the stand-in library), a windowed
// ActiveX control, a rich edit and a plain edit, clicked and typed into by real input under
// the display, in an order that leaves the keyboard in each native window before a
// windowless control is clicked.
#include "ActiveXTestKit.h"
#include "DialogTestKit.h"
#include "RichEditTestKit.h"
#include "TestInput.h"
#include "WkeStandIn.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/rich/CDuiWkeView.h"
#include "framework/rich/CWkeLoader.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <cwctype>

using DialogTestKit::PumpQueued;
using DialogTestKit::PumpUntil;

namespace {

CWkeLoader& StandInLibrary()
{
    static CWkeLoader library(WkeStandIn::MakeApi());
    return library;
}

LPCTSTR ViewElementName() { return L"focusview"; }

CControlBase* CreateView(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!lpszTag || wcscmp(lpszTag, ViewElementName()) != 0)
        return nullptr;
    return new CDuiWkeView(hWnd, pParent, StandInLibrary());
}

class FocusAcrossWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RichEditTestKit::StartFramework();
        DuiSystem::Instance()->AddControlFactory(new DuiControlFactory { ViewElementName, CreateView, nullptr });
    }
    static void TearDownTestSuite() { RichEditTestKit::StopFramework(); }

    void SetUp() override
    {
        WkeStandIn::Reset();
        AxTestReset();
        const std::wstring strBody = std::wstring(L"<focusview name=\"view\" pos=\"10,10,200,120\"/>") +
            L"<richedit name=\"rich\" pos=\"210,10,410,40\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/>" +
            L"<edit name=\"plain\" pos=\"210,60,410,90\"/>" +
            ActiveXTestKit::TestElement(L"activex", L"ax", L"10,140,200,280", ActiveXTestKit::kWindowedClsid);
        m_pDialog = RichEditTestKit::OpenDialog(strBody);
        ASSERT_NE(nullptr, m_pDialog);
        m_pView = dynamic_cast<CDuiWkeView*>(m_pDialog->GetControl(CString(L"view")));
        m_pRich = RichEditTestKit::FindField(m_pDialog, L"rich");
        m_pPlain = dynamic_cast<CDuiEdit*>(m_pDialog->GetControl(CString(L"plain")));
        m_pAx = ActiveXTestKit::FindActiveX(m_pDialog, L"ax");
        ASSERT_TRUE(m_pView && m_pRich && m_pPlain && m_pAx);
        ASSERT_TRUE(PumpUntil([this] { return m_pView->GetViewWindow() && ActiveXTestKit::Stats().hWndControl; }, 5000))
            << "the web view and the ActiveX control made their windows";
        RichEditTestKit::WaitPainted(m_pDialog);
    }

    void TearDown() override
    {
        if (m_pDialog)
            RichEditTestKit::DestroyDialog(m_pDialog);
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    // A click in the middle of the control, after which the control is the dialog's focus
    // control and the keyboard is in hExpected.
    void ClickInto(CControlBase* pControl, HWND hExpected, const char* pszWhat)
    {
        DialogTestKit::ClickAt(Dialog(), pControl->GetRect().CenterPoint());
        EXPECT_TRUE(PumpUntil([&] { return m_pDialog->GetFocusControl() == pControl && ::GetFocus() == hExpected; }, 5000))
            << pszWhat << ": the focus control and the keyboard focus follow the click";
    }

    // Small letters typed on their keys, each key handled before the next.
    void Type(const std::wstring& strLetters)
    {
        for (wchar_t ch : strLetters) {
            TestInput::PressKey(static_cast<WORD>(::towupper(ch)));
            PumpQueued();
        }
        PumpUntil([] { return ::GetQueueStatus(QS_INPUT) == 0; }, 2000);
        PumpQueued();
    }

    std::wstring RichText() { return std::wstring(m_pRich->GetTitle().GetString()); }
    size_t PagePresses() { return WkeStandIn::CallsStartingWith(L"press ").size(); }

    CDlgBase* m_pDialog { nullptr };
    CDuiWkeView* m_pView { nullptr };
    CDuiRichEdit* m_pRich { nullptr };
    CDuiEdit* m_pPlain { nullptr };
    CDuiActiveX* m_pAx { nullptr };
};

} // namespace

TEST_F(FocusAcrossWindows, LettersGoToTheControlLastClickedWhateverWindowHadTheKeyboard)
{
    const HWND hView = m_pView->GetViewWindow();
    const HWND hAxControl = ActiveXTestKit::Stats().hWndControl;

    ClickInto(m_pView, hView, "web view");
    Type(L"a");
    ASSERT_TRUE(PumpUntil([this] { return PagePresses() == 1; }, 2000)) << "the page got the letter";

    ClickInto(m_pRich, Dialog(), "rich edit after the web view");
    Type(L"bc");
    EXPECT_EQ(L"bc", RichText());
    EXPECT_EQ(1u, PagePresses()) << "no letter went on to the page";

    ClickInto(m_pView, hView, "web view again");
    DialogTestKit::ClickAt(Dialog(), m_pPlain->GetRect().CenterPoint());
    EXPECT_TRUE(PumpUntil([this] {
        return m_pDialog->GetFocusControl() == m_pPlain && ::IsChild(Dialog(), ::GetFocus()) &&
            ::GetFocus() != m_pView->GetViewWindow();
    }, 5000)) << "the plain edit's own window has the keyboard";
    Type(L"de");
    EXPECT_EQ(L"de", std::wstring(m_pPlain->GetEditText().GetString()));
    EXPECT_EQ(1u, PagePresses());

    ClickInto(m_pAx, hAxControl, "ActiveX control");
    Type(L"f");
    ClickInto(m_pRich, Dialog(), "rich edit after the ActiveX control");
    Type(L"g");
    EXPECT_EQ(L"bcg", RichText()) << "the letter typed into the ActiveX control stayed there";
    EXPECT_EQ(1u, PagePresses());
    EXPECT_EQ(L"de", std::wstring(m_pPlain->GetEditText().GetString()));
}

TEST_F(FocusAcrossWindows, AHostGivenTheFocusByTheDialogTakesTheKeyboardAndAWindowlessControlTakesItBack)
{
    ClickInto(m_pRich, Dialog(), "rich edit");

    m_pDialog->SetFocusControl(m_pView);
    EXPECT_EQ(m_pView->GetViewWindow(), ::GetFocus()) << "the web view's window";
    m_pDialog->SetFocusControl(m_pAx);
    EXPECT_EQ(ActiveXTestKit::Stats().hWndControl, ::GetFocus()) << "the ActiveX control's own window";
    m_pDialog->SetFocusControl(m_pRich);
    EXPECT_EQ(Dialog(), ::GetFocus()) << "the dialog, which routes characters to the rich edit";
    Type(L"h");
    EXPECT_EQ(L"h", RichText());
    EXPECT_EQ(0u, PagePresses());
}

// Back from another window: the dialog's activation must not hand the keyboard to the first
// child window (the web view) while the user goes on typing into the rich edit.
TEST_F(FocusAcrossWindows, BackFromAnotherWindowLettersStillGoToTheRichEdit)
{
    ClickInto(m_pRich, Dialog(), "rich edit");
    Type(L"b");
    HWND hOther = ::CreateWindowExW(0, L"STATIC", L"another window", WS_POPUP | WS_VISIBLE | WS_BORDER, 600, 100, 120,
        80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hOther, nullptr);
    ASSERT_TRUE(DialogTestKit::BringToFront(hOther));
    ASSERT_TRUE(DialogTestKit::BringToFront(Dialog()));
    ClickInto(m_pRich, Dialog(), "rich edit again");
    Type(L"c");
    ::DestroyWindow(hOther);
    EXPECT_EQ(L"bc", RichText());
    EXPECT_EQ(0u, PagePresses()) << "no letter went to the page";
}
