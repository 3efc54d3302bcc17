// Typing goes where the user clicked, as one rule over every kind of control a dialog holds:
// a web view (over the staged library), a windowed ActiveX control that never reports its
// focus to its site, a module's view (a native window of its own class that reports nothing),
// a rich edit and a plain edit, each in a panel in a splitter's pane on a tab control's page.
// Real clicks and keys under the display, in every order of two of them; with the focused one
// hidden or disabled by every path there is (the dialog, the control itself, its attributes,
// its panel, its splitter, its tab control, its own click), its window destroyed and made
// anew; with its dialog left and come back to, for another window or a modal one, while the
// program gave the focus to another control; before any click; a hosted window that hands its
// focus straight back to the dialog; a window no control hosts; and a view in a popup.
#include "ActiveXTestKit.h"
#include "DialogTestKit.h"
#include "RichEditTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiEdit.h"
#include "platform/CEdit.h"
#include "framework/controls/CDuiNativeWnd.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/rich/CDuiWkeView.h"
#include "framework/rich/CWkeLoader.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <cwctype>

using DialogTestKit::PumpQueued;
using DialogTestKit::PumpUntil;

namespace {

// The staged library, started once for the whole program as the application does.
CWkeLoader& StagedLibrary()
{
    static CWkeLoader library(CString(TestFiles::StageFolder().c_str()) + L"\\wke.dll");
    return library;
}

LPCTSTR ViewElementName() { return L"keyboardview"; }

CControlBase* CreateView(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!lpszTag || wcscmp(lpszTag, ViewElementName()) != 0)
        return nullptr;
    return new CDuiWkeView(hWnd, pParent, StagedLibrary());
}

// What a native window of the test was given: its characters, and how often it got the focus.
struct WindowRecord
{
    std::wstring strChars;
    int nFocusGained { 0 };
    // The window hands the focus back to its parent as soon as it gets it (at most
    // kPassBackLimit times, so that a host that hands it over again cannot loop for ever).
    bool bPassesFocusBack { false };
    // The window swallows its focus messages: the control inside never hears of them.
    bool bSwallowsFocus { false };
    // Run once, when the window has handled the release of its next click.
    std::function<void()> fnOnClick;
    WNDPROC pfnOld { nullptr };
};

void RunClickAction(WindowRecord& record)
{
    std::function<void()> fnAction;
    fnAction.swap(record.fnOnClick);
    if (fnAction)
        fnAction();
}

const int kPassBackLimit = 32;

std::map<HWND, WindowRecord*>& Subclassed()
{
    static std::map<HWND, WindowRecord*> windows;
    return windows;
}

// A window that records characters and focus, before its own procedure sees them.
LRESULT CALLBACK RecordingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto it = Subclassed().find(hWnd);
    if (it == Subclassed().end())
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    WindowRecord& record = *it->second;
    const WNDPROC pfnOld = record.pfnOld;
    switch (uMsg) {
    case WM_CHAR:
        record.strChars += static_cast<wchar_t>(wParam);
        break;
    case WM_SETFOCUS:
        ++record.nFocusGained;
        if (record.bSwallowsFocus)
            return 0;
        break;
    case WM_KILLFOCUS:
        if (record.bSwallowsFocus)
            return 0;
        break;
    case WM_LBUTTONUP: {
        const LRESULT lResult = ::CallWindowProcW(pfnOld, hWnd, uMsg, wParam, lParam);
        RunClickAction(record);
        return lResult;
    }
    case WM_NCDESTROY:
        Subclassed().erase(it);
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnOld));
        break;
    default:
        break;
    }
    return ::CallWindowProcW(pfnOld, hWnd, uMsg, wParam, lParam);
}

void Subclass(HWND hWnd, WindowRecord& record)
{
    record.pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
    Subclassed()[hWnd] = &record;
}

// A module's view as modules make them: a plain child window that takes the keyboard when
// clicked and tells the framework nothing; with bPassesFocusBack, one that passes its focus on.
LRESULT CALLBACK ModuleViewProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* pRecord = reinterpret_cast<WindowRecord*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    switch (uMsg) {
    case WM_NCCREATE:
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_LBUTTONDOWN:
        ::SetFocus(hWnd);
        return 0;
    case WM_LBUTTONUP:
        if (pRecord)
            RunClickAction(*pRecord);
        return 0;
    case WM_CHAR:
        if (pRecord)
            pRecord->strChars += static_cast<wchar_t>(wParam);
        return 0;
    case WM_SETFOCUS:
        if (pRecord && ++pRecord->nFocusGained <= kPassBackLimit && pRecord->bPassesFocusBack)
            ::SetFocus(::GetParent(hWnd));
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LPCWSTR ModuleViewClass()
{
    static const ATOM atom = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = &ModuleViewProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"KeyboardPlacementTestModuleView";
        return ::RegisterClassW(&wc);
    }();
    return atom ? L"KeyboardPlacementTestModuleView" : nullptr;
}

// The handler of a windowless control: its click (the release, as the control reports it)
// runs the action once.
class ClickHandler : public CDuiHandler
{
public:
    explicit ClickHandler(WindowRecord& record) : m_record(record) {}
    LONG OnDuiMessage(UINT /*uID*/, CString /*strName*/, UINT uMsg, WPARAM /*wParam*/, LPARAM lParam) override
    {
        if (uMsg == DuiKit::kNotifyPart && lParam == kReleased)
            RunClickAction(m_record);
        return 0;
    }

private:
    static const LPARAM kReleased = 2;
    WindowRecord& m_record;
};

// A modal dialog of its own loop over the owner: at its start it runs an action, then it
// ends itself.
INT_PTR CALLBACK ModalProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        ::PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            ::EndDialog(hDlg, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

void RunModal(HWND hOwner, std::function<void()> fnWhileOpen)
{
    struct alignas(DWORD) Template
    {
        DLGTEMPLATE dlg;
        WORD wMenu, wClass, wTitle;
    } tmpl {};
    tmpl.dlg.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    tmpl.dlg.cx = 120;
    tmpl.dlg.cy = 60;
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &tmpl.dlg, hOwner, &ModalProc,
        reinterpret_cast<LPARAM>(&fnWhileOpen));
}

// The nearest control above this one that is of the class.
CControlBase* AncestorOfClass(CControlBase& control, LPCTSTR lpszClass)
{
    for (CDuiObject* pObject = control.GetParent(); pObject && pObject->IsClass(L"control");
         pObject = static_cast<CControlBase*>(pObject)->GetParent()) {
        if (pObject->IsClass(lpszClass))
            return static_cast<CControlBase*>(pObject);
    }
    return nullptr;
}

// The controls under test, each alone in a panel of its own that the program may hide.
enum Target { kView, kActiveX, kModule, kRich, kPlain, kTargetCount };

const char* TargetName(int nTarget)
{
    static const char* const names[kTargetCount] = { "web view", "ActiveX control", "module view", "rich edit",
        "plain edit" };
    return names[nTarget];
}

class KeyboardPlacement : public ::testing::Test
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
        AxTestReset();
        // The panels lie on a tab control's page, in a splitter's one pane, which both cover
        // the dialog: the panels keep their places in it.
        const std::wstring strBody = std::wstring(L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\">"
            L"<tab name=\"page\" pos=\"0,0,-0,-0\"><layout name=\"split\" pos=\"0,0,-0,-0\" layout-type=\"vertical\">"
            L"<layout-div div-pos=\"100%\">"
            L"<div name=\"panel.view\" pos=\"10,10,200,110\">"
            L"<keyboardview name=\"view\" pos=\"0,0,-0,-0\"/></div>") +
            L"<div name=\"panel.ax\" pos=\"10,120,200,220\">" +
            ActiveXTestKit::TestElement(L"activex", L"ax", L"0,0,-0,-0", ActiveXTestKit::kWindowedClsid) + L"</div>" +
            L"<div name=\"panel.module\" pos=\"220,120,410,220\"><nativewnd name=\"module\" pos=\"0,0,-0,-0\"/></div>"
            L"<div name=\"panel.rich\" pos=\"220,10,410,40\"><richedit name=\"rich\" pos=\"0,0,-0,-0\" "
            L"image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/></div>"
            L"<div name=\"panel.plain\" pos=\"220,60,410,90\"><edit name=\"plain\" pos=\"0,0,-0,-0\"/></div>"
            L"<div name=\"panel.passback\" pos=\"10,230,200,280\"><nativewnd name=\"passback\" pos=\"0,0,-0,-0\"/></div>"
            L"</layout-div></layout></tab></tabctrl>";
        m_pDialog = RichEditTestKit::OpenDialog(strBody);
        ASSERT_NE(nullptr, m_pDialog);
        m_pView = dynamic_cast<CDuiWkeView*>(m_pDialog->GetControl(CString(L"view")));
        m_pAx = ActiveXTestKit::FindActiveX(m_pDialog, L"ax");
        m_pModule = dynamic_cast<CDuiNativeWnd*>(m_pDialog->GetControl(CString(L"module")));
        m_pRich = RichEditTestKit::FindField(m_pDialog, L"rich");
        m_pPlain = dynamic_cast<CDuiEdit*>(m_pDialog->GetControl(CString(L"plain")));
        m_pPassBack = dynamic_cast<CDuiNativeWnd*>(m_pDialog->GetControl(CString(L"passback")));
        ASSERT_TRUE(m_pView && m_pAx && m_pModule && m_pRich && m_pPlain && m_pPassBack);
        ASSERT_TRUE(AncestorOfClass(*m_pView, L"tabctrl") && AncestorOfClass(*m_pView, L"layout"));
        ASSERT_TRUE(PumpUntil([this] { return m_pView->GetViewWindow() && ActiveXTestKit::Stats().hWndControl; }, 10000))
            << "the web view and the ActiveX control made their windows";
        Subclass(m_pView->GetViewWindow(), m_records[kView]);
        m_records[kActiveX].bSwallowsFocus = true;
        Subclass(ActiveXTestKit::Stats().hWndControl, m_records[kActiveX]);
        ASSERT_TRUE(m_pModule->SetNativeHWnd(MakeModuleView(m_records[kModule])));
        m_passBack.bPassesFocusBack = true;
        ASSERT_TRUE(m_pPassBack->SetNativeHWnd(MakeModuleView(m_passBack)));
        m_pRich->RegisterHandler(&m_richClicks);
        m_pPlain->RegisterHandler(&m_plainClicks);
        RichEditTestKit::WaitPainted(m_pDialog);
    }

    void TearDown() override
    {
        if (m_pDialog)
            RichEditTestKit::DestroyDialog(m_pDialog);
        if (m_hOther)
            ::DestroyWindow(m_hOther);
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    HWND MakeModuleView(WindowRecord& record)
    {
        return ::CreateWindowExW(0, ModuleViewClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Dialog(), nullptr,
            ::GetModuleHandleW(nullptr), &record);
    }

    CControlBase* Control(int nTarget) const
    {
        const std::array<CControlBase*, kTargetCount> controls { m_pView, m_pAx, m_pModule, m_pRich, m_pPlain };
        return controls[nTarget];
    }

    CControlBase* PanelOf(int nTarget) const { return dynamic_cast<CControlBase*>(Control(nTarget)->GetParent()); }

    // Where the keyboard belongs while the control has the focus: the window it hosts, the
    // plain edit's own window, or the dialog, which hands characters to the rich edit.
    HWND KeyboardWindowOf(int nTarget) const
    {
        switch (nTarget) {
        case kView:
            return m_pView->GetViewWindow();
        case kActiveX:
            return ActiveXTestKit::Stats().hWndControl;
        case kModule:
            return m_pModule->GetNativeHWnd();
        case kPlain:
            return m_pPlain->GetEditWnd() ? m_pPlain->GetEditWnd()->GetSafeHwnd() : nullptr;
        default:
            return Dialog();
        }
    }

    // What each control received of the letters typed.
    std::array<std::wstring, kTargetCount> Received()
    {
        std::array<std::wstring, kTargetCount> received;
        for (int n = 0; n < kTargetCount; ++n)
            received[n] = m_records[n].strChars;
        received[kRich] = m_pRich->GetTitle().GetString();
        received[kPlain] = m_pPlain->GetEditText().GetString();
        return received;
    }

    // A click in the middle of the control; then the rule holds: the control has the
    // dialog's focus and the keyboard is in its window.
    void ClickInto(int nTarget)
    {
        SCOPED_TRACE(std::string("a click into the ") + TargetName(nTarget));
        DialogTestKit::ClickAt(Dialog(), Control(nTarget)->GetRect().CenterPoint());
        const bool bHeld = PumpUntil([&] {
            return m_pDialog->GetFocusControl() == Control(nTarget) && ::GetFocus() == KeyboardWindowOf(nTarget);
        }, 3000);
        EXPECT_TRUE(bHeld) << "the focus control is the one clicked (" << (m_pDialog->GetFocusControl() == Control(nTarget))
                           << ") and the keyboard is in its window (" << (::GetFocus() == KeyboardWindowOf(nTarget)) << ")";
    }

    // A letter typed on its key lands in the target alone (kTargetCount: in none of them).
    void TypeLands(wchar_t chLetter, int nExpected, const std::string& strWhen)
    {
        SCOPED_TRACE("'" + std::string(1, static_cast<char>(chLetter)) + "' typed " + strWhen);
        const std::array<std::wstring, kTargetCount> before = Received();
        TestInput::PressKey(static_cast<WORD>(::towupper(chLetter)));
        if (nExpected < kTargetCount)
            PumpUntil([&] { return Received()[nExpected] != before[nExpected]; }, 3000);
        PumpUntil([] { return ::GetQueueStatus(QS_INPUT) == 0; }, 2000);
        PumpQueued();
        const std::array<std::wstring, kTargetCount> after = Received();
        for (int n = 0; n < kTargetCount; ++n) {
            const std::wstring strExpected = before[n] + (n == nExpected ? std::wstring(1, chLetter) : std::wstring());
            EXPECT_TRUE(after[n] == strExpected) << "the " << TargetName(n)
                << (n == nExpected ? " did not get the letter" : " got a letter meant for another place");
        }
    }

public:
    // Another top-level window of the program is brought in front, then the dialog again;
    // fnMeanwhile runs while the other window is in front.
    void LeaveAndComeBack(const std::function<void()>& fnMeanwhile = std::function<void()>())
    {
        if (!m_hOther) {
            m_hOther = ::CreateWindowExW(0, L"STATIC", L"another window", WS_POPUP | WS_VISIBLE | WS_BORDER, 600, 100,
                120, 80, nullptr, nullptr, nullptr, nullptr);
        }
        ASSERT_NE(nullptr, m_hOther);
        ASSERT_TRUE(DialogTestKit::BringToFront(m_hOther));
        if (fnMeanwhile)
            fnMeanwhile();
        ASSERT_TRUE(DialogTestKit::BringToFront(Dialog()));
    }

    // A click on the control opens a modal dialog over this one, which runs fnWhileOpen and
    // closes; then the click is done.
    void ClickOpensModal(int nTarget, const std::function<void()>& fnWhileOpen)
    {
        bool bClosed = false;
        HWND hOwner = Dialog();
        ArmClick(nTarget, [hOwner, fnWhileOpen, &bClosed] {
            RunModal(hOwner, fnWhileOpen);
            bClosed = true;
        });
        DialogTestKit::ClickAt(Dialog(), Control(nTarget)->GetRect().CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return bClosed; }, 5000)) << "the click opened the modal dialog, and it closed";
    }

protected:
    // The next click on the control runs fnAction once it is done. A plain edit that has
    // opened its own window is clicked in that window.
    void ArmClick(int nTarget, std::function<void()> fnAction)
    {
        m_records[nTarget].fnOnClick = std::move(fnAction);
        CEdit* pEditWnd = nTarget == kPlain ? m_pPlain->GetEditWnd() : nullptr;
        if (pEditWnd && pEditWnd->GetSafeHwnd() && Subclassed().count(pEditWnd->GetSafeHwnd()) == 0)
            Subclass(pEditWnd->GetSafeHwnd(), m_records[kPlain]);
    }

    // Shown or enabled again, the control has the keyboard and takes what is typed; the
    // plain edit opens its window only when clicked.
    void ExpectKeyboardBack(int nTarget, wchar_t chLetter)
    {
        if (nTarget == kPlain)
            return;
        EXPECT_EQ(KeyboardWindowOf(nTarget), ::GetFocus()) << "back, it has the keyboard again";
        TypeLands(chLetter, nTarget, "when it can take it again");
    }

    CDlgBase* m_pDialog { nullptr };
    CDuiWkeView* m_pView { nullptr };
    CDuiActiveX* m_pAx { nullptr };
    CDuiNativeWnd* m_pModule { nullptr };
    CDuiRichEdit* m_pRich { nullptr };
    CDuiEdit* m_pPlain { nullptr };
    CDuiNativeWnd* m_pPassBack { nullptr };
    std::array<WindowRecord, kTargetCount> m_records;
    WindowRecord m_passBack;
    ClickHandler m_richClicks { m_records[kRich] };
    ClickHandler m_plainClicks { m_records[kPlain] };
    HWND m_hOther { nullptr };
};

} // namespace

// Every ordered pair: the first, the second, the first again, a letter after each click.
// A control whose window never reports its focus (the module view, the ActiveX control)
// must still become the focus control, and a windowless control clicked again after one of
// them must take the keyboard back.
TEST_F(KeyboardPlacement, EachClickTakesTheKeyboardWhateverWasClickedBefore)
{
    wchar_t chLetter = L'a';
    for (int nFirst = 0; nFirst < kTargetCount; ++nFirst) {
        for (int nSecond = 0; nSecond < kTargetCount; ++nSecond) {
            if (nFirst == nSecond)
                continue;
            SCOPED_TRACE(std::string(TargetName(nFirst)) + ", then " + TargetName(nSecond) + ", then the first again");
            for (int nTarget : { nFirst, nSecond, nFirst }) {
                ClickInto(nTarget);
                TypeLands(chLetter, nTarget, std::string("after a click into the ") + TargetName(nTarget));
                chLetter = chLetter == L'z' ? L'a' : static_cast<wchar_t>(chLetter + 1);
            }
        }
    }
}

// The program hides or disables the focused control, by every path it has: through the
// dialog, on the control itself, by its attributes, through its panel, splitter or tab control. The keyboard comes
// back to the dialog (no hidden or disabled window keeps it), and nothing typed reaches the
// control. Shown or enabled again the same way, the control has the keyboard again: Windows,
// which moves the keyboard off a window it hides, never gives it back.
TEST_F(KeyboardPlacement, AHiddenOrDisabledFocusControlGivesUpTheKeyboard)
{
    struct Change
    {
        const char* pszName;
        void (*pfnApply)(CDlgBase& dialog, CControlBase& control, CControlBase& panel, BOOL bOn);
    };
    const Change changes[] = {
        { "its panel hidden by the dialog", [](CDlgBase& dialog, CControlBase&, CControlBase& panel, BOOL bOn) {
             dialog.SetControlVisible(&panel, !bOn);
         } },
        { "disabled by the dialog", [](CDlgBase& dialog, CControlBase& control, CControlBase&, BOOL bOn) {
             dialog.SetControlDisable(&control, bOn);
         } },
        { "hidden itself", [](CDlgBase&, CControlBase& control, CControlBase&, BOOL bOn) {
             control.SetVisible(!bOn);
         } },
        { "disabled itself", [](CDlgBase&, CControlBase& control, CControlBase&, BOOL bOn) {
             control.SetDisable(bOn);
         } },
        { "hidden by its \"show\" attribute", [](CDlgBase&, CControlBase& control, CControlBase&, BOOL bOn) {
             control.SetAttribute(L"show", bOn ? L"0" : L"1", FALSE);
         } },
        { "disabled by its \"disable\" attribute", [](CDlgBase&, CControlBase& control, CControlBase&, BOOL bOn) {
             control.SetAttribute(L"disable", bOn ? L"1" : L"0", FALSE);
         } },
        { "its panel hidden", [](CDlgBase&, CControlBase&, CControlBase& panel, BOOL bOn) {
             panel.SetVisible(!bOn);
         } },
        { "its panel disabled", [](CDlgBase&, CControlBase&, CControlBase& panel, BOOL bOn) {
             panel.SetDisable(bOn);
         } },
        { "its splitter disabled", [](CDlgBase&, CControlBase& control, CControlBase&, BOOL bOn) {
             AncestorOfClass(control, L"layout")->SetDisable(bOn);
         } },
        { "its tab control disabled", [](CDlgBase&, CControlBase& control, CControlBase&, BOOL bOn) {
             AncestorOfClass(control, L"tabctrl")->SetDisable(bOn);
         } },
    };
    for (const Change& change : changes) {
        for (int nTarget = 0; nTarget < kTargetCount; ++nTarget) {
            SCOPED_TRACE(std::string("the ") + TargetName(nTarget) + " " + change.pszName);
            ClickInto(nTarget);
            ASSERT_NE(nullptr, PanelOf(nTarget));
            change.pfnApply(*m_pDialog, *Control(nTarget), *PanelOf(nTarget), TRUE);
            PumpQueued();
            EXPECT_EQ(Dialog(), ::GetFocus()) << "the keyboard is in the dialog";
            TypeLands(L'q', kTargetCount, "while it cannot take it");
            change.pfnApply(*m_pDialog, *Control(nTarget), *PanelOf(nTarget), FALSE);
            PumpQueued();
            ExpectKeyboardBack(nTarget, L'r');
        }
    }
}

// The control hides itself in its own click handler (a module's view that closes on a
// click, a field that gives way to another): when the click is done the keyboard is in
// the dialog, not in the hidden control; shown again, the control has it back.
TEST_F(KeyboardPlacement, AControlHiddenInItsOwnClickHandlerGivesUpTheKeyboard)
{
    for (int nTarget = 0; nTarget < kTargetCount; ++nTarget) {
        SCOPED_TRACE(std::string("the ") + TargetName(nTarget) + " hidden as it is clicked");
        ClickInto(nTarget == kRich ? kPlain : kRich);
        bool bClicked = false;
        CControlBase* pControl = Control(nTarget);
        ArmClick(nTarget, [pControl, &bClicked] {
            pControl->SetVisible(FALSE);
            bClicked = true;
        });
        DialogTestKit::ClickAt(Dialog(), pControl->GetRect().CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return bClicked; }, 3000)) << "the click reached the control";
        PumpQueued();
        EXPECT_EQ(Dialog(), ::GetFocus()) << "the keyboard is in the dialog";
        TypeLands(L'h', kTargetCount, "after the click hid it");
        pControl->SetVisible(TRUE);
        PumpQueued();
        ExpectKeyboardBack(nTarget, L'j');
    }
}

// A module destroys the window of its focused view: the keyboard is in the dialog; the
// module makes the view anew, and the keyboard is in the new window.
TEST_F(KeyboardPlacement, AFocusedWindowDestroyedAndMadeAnewHasTheKeyboardAgain)
{
    ClickInto(kModule);
    TypeLands(L'm', kModule, "into the module's view");
    ASSERT_TRUE(::DestroyWindow(m_pModule->GetNativeHWnd()));
    PumpQueued();
    EXPECT_EQ(Dialog(), ::GetFocus()) << "the keyboard is in the dialog";
    TypeLands(L'n', kTargetCount, "while the view has no window");
    ASSERT_TRUE(m_pModule->SetNativeHWnd(MakeModuleView(m_records[kModule])));
    PumpQueued();
    EXPECT_EQ(m_pModule, m_pDialog->GetFocusControl());
    EXPECT_EQ(m_pModule->GetNativeHWnd(), ::GetFocus()) << "the new window has the keyboard";
    TypeLands(L'o', kModule, "into the view made anew");
}

// The dialog is opened: before any click no control has the focus, and no child window
// (the web view, the ActiveX control's) has the keyboard.
TEST_F(KeyboardPlacement, ANewDialogLeavesTheKeyboardToTheRule)
{
    EXPECT_EQ(nullptr, m_pDialog->GetFocusControl());
    EXPECT_EQ(Dialog(), ::GetFocus()) << "the keyboard is in the dialog";
    TypeLands(L'i', kTargetCount, "before any click");
}

// The dialog left for another window and come back to: the keyboard is where it was.
TEST_F(KeyboardPlacement, BackFromAnotherWindowTheKeyboardIsInTheFocusControl)
{
    for (int nTarget = 0; nTarget < kTargetCount; ++nTarget) {
        ClickInto(nTarget);
        LeaveAndComeBack();
        EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == KeyboardWindowOf(nTarget); }, 3000))
            << "the " << TargetName(nTarget) << " has the keyboard again";
        TypeLands(L'w', nTarget, std::string("after coming back to the ") + TargetName(nTarget));
    }
}

// The focus control changes while the dialog is left, for another window or for a modal
// dialog opened by a click: back, the keyboard is in the new focus control, not in the
// window that had it when the dialog was left.
TEST_F(KeyboardPlacement, BackFromAnotherWindowTheKeyboardIsInTheControlGivenTheFocusMeanwhile)
{
    struct Way
    {
        const char* pszName;
        void (*pfnLeave)(KeyboardPlacement& test, int nFrom, std::function<void()> fnMeanwhile);
    };
    const Way ways[] = {
        { "another window brought in front", [](KeyboardPlacement& test, int, std::function<void()> fnMeanwhile) {
             test.LeaveAndComeBack(fnMeanwhile);
         } },
        { "a modal dialog opened by a click", [](KeyboardPlacement& test, int nFrom, std::function<void()> fnMeanwhile) {
             test.ClickOpensModal(nFrom, fnMeanwhile);
         } },
    };
    for (const Way& way : ways) {
        for (int nFrom = 0; nFrom < kTargetCount; ++nFrom) {
            // The plain edit, given the focus, takes the keyboard at once and would bring its
            // dialog back by itself.
            const int nTo = nFrom == kRich ? kView : kRich;
            SCOPED_TRACE(std::string(way.pszName) + ", from the " + TargetName(nFrom) + " to the " + TargetName(nTo));
            ClickInto(nFrom);
            way.pfnLeave(*this, nFrom, [this, nTo] { m_pDialog->SetFocusControl(Control(nTo)); });
            PumpQueued();
            EXPECT_TRUE(PumpUntil([&] {
                return m_pDialog->GetFocusControl() == Control(nTo) && ::GetFocus() == KeyboardWindowOf(nTo);
            }, 3000)) << "the control given the focus meanwhile has it, and the keyboard";
            TypeLands(L'k', nTo, "back in the dialog");
        }
    }
}

// A hosted window that hands the focus straight back to the dialog: the dialog does not give
// it to the window again and again, and the next click places the keyboard as ever.
TEST_F(KeyboardPlacement, AWindowThatPassesTheFocusBackCausesNoLoop)
{
    const struct
    {
        const char* pszHow;
        bool bClick;
    } ways[] = { { "given the focus by the program", false }, { "clicked", true } };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.pszHow);
        ClickInto(kRich);
        m_passBack.nFocusGained = 0;
        if (way.bClick)
            DialogTestKit::ClickAt(Dialog(), m_pPassBack->GetRect().CenterPoint());
        else
            m_pDialog->SetFocusControl(m_pPassBack);
        PumpQueued();
        // Its own click and the dialog's placing may each hand it the focus once or twice.
        EXPECT_LE(m_passBack.nFocusGained, 4) << "the window was handed the focus over and over";
        EXPECT_EQ(m_pPassBack, m_pDialog->GetFocusControl());
        EXPECT_EQ(Dialog(), ::GetFocus()) << "the keyboard stays with the dialog";
        ClickInto(kRich);
        TypeLands(L'p', kRich, "into the rich edit afterwards");
    }
}

// A window that no control hosts (a field's drop-down calendar, a module's own child) keeps
// the keyboard while the program changes other controls of the dialog, as a timer showing a
// label does: the letters typed still reach it.
TEST_F(KeyboardPlacement, AWindowNoControlHostsKeepsTheKeyboardAcrossAnUnrelatedChange)
{
    WindowRecord loose;
    const HWND hLoose = ::CreateWindowExW(0, ModuleViewClass(), L"", WS_CHILD | WS_VISIBLE, 220, 230, 190, 50,
        Dialog(), nullptr, ::GetModuleHandleW(nullptr), &loose);
    ASSERT_NE(nullptr, hLoose);
    ClickInto(kRich);
    DialogTestKit::ClickAt(Dialog(), CPoint(315, 255));
    ASSERT_TRUE(PumpUntil([hLoose] { return ::GetFocus() == hLoose; }, 3000)) << "the click gave the window the keyboard";
    CControlBase* pUnrelated = m_pDialog->GetControl(CString(L"panel.passback"));
    ASSERT_NE(nullptr, pUnrelated);
    for (BOOL bShow : { FALSE, TRUE }) {
        pUnrelated->SetVisible(bShow);
        PumpQueued();
        EXPECT_EQ(hLoose, ::GetFocus()) << "the window keeps the keyboard when another control is "
                                        << (bShow ? "shown" : "hidden");
    }
    TypeLands(L'g', kTargetCount, "into the window no control hosts");
    EXPECT_TRUE(loose.strChars == L"g") << "the window got what was typed";
    ::DestroyWindow(hLoose);
}

// In a popup, a view disabled by the program, itself or by its attribute, gives up the
// keyboard to the popup, as in a dialog: no disabled window is left with it, nor is it left
// nowhere.
TEST_F(KeyboardPlacement, AViewDisabledInAPopupGivesUpTheKeyboard)
{
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + L"keyboard_popup.xml",
        std::string("<popup width=\"200\" height=\"80\" autoclose=\"0\">"
                    "<nativewnd name=\"view\" pos=\"10,10,-10,-10\"/></popup>"));
    CDlgPopup* pPopup = new CDlgPopup;
    ASSERT_TRUE(pPopup->LoadXmlFile(CString(L"dlgtest_pkg\\keyboard_popup.xml")));
    m_pDialog->OpenDlgPopup(pPopup, CRect(0, 310, 200, 390), WM_APP + 7, TRUE);
    const HWND hPopup = pPopup->GetSafeHwnd();
    ASSERT_TRUE(hPopup && DialogTestKit::BringToFront(hPopup)) << "the popup is in front";
    CDuiNativeWnd* pView = dynamic_cast<CDuiNativeWnd*>(pPopup->GetControlByName(L"view"));
    ASSERT_NE(nullptr, pView);
    WindowRecord record;
    const HWND hView = ::CreateWindowExW(0, ModuleViewClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hPopup,
        nullptr, ::GetModuleHandleW(nullptr), &record);
    ASSERT_TRUE(pView->SetNativeHWnd(hView));
    PumpQueued();

    struct Change
    {
        const char* pszName;
        void (*pfnApply)(CControlBase& control, BOOL bOn);
    };
    const Change changes[] = {
        { "disabled itself", [](CControlBase& control, BOOL bOn) { control.SetDisable(bOn); } },
        { "disabled by its \"disable\" attribute", [](CControlBase& control, BOOL bOn) {
             control.SetAttribute(L"disable", bOn ? L"1" : L"0", FALSE);
         } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string("the view in the popup ") + change.pszName);
        ::SetFocus(hView);
        ASSERT_EQ(hView, ::GetFocus());
        change.pfnApply(*pView, TRUE);
        PumpQueued();
        EXPECT_EQ(hPopup, ::GetFocus()) << "the keyboard is in the popup";
        TestInput::PressKey(static_cast<WORD>('U'));
        PumpUntil([] { return ::GetQueueStatus(QS_INPUT) == 0; }, 2000);
        PumpQueued();
        EXPECT_TRUE(record.strChars.empty()) << "the disabled view got a letter";
        change.pfnApply(*pView, FALSE);
        PumpQueued();
    }
    m_pDialog->CloseDlgPopup();
    PumpUntil([hPopup] { return !::IsWindow(hPopup); }, 2000);
}
