// Rich edit fields under the display with real input: typing through the keyboard layout,
// the number pad and punctuation, characters of an input method, selection by mouse and
// keys, the clipboard, password and read-only fields, Return, scrolling by wheel and scroll
// bar, the side button's codes, a handler reading what was typed, and the road of characters
// through the dialog to its focus control.
#include "RichEditTestKit.h"
#include "DialogTestKit.h"
#include "TestInput.h"
#include "framework/objects/CControlBase.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/rich/CTxtWinHost.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <imm.h>
#include <utility>
#include <vector>

using namespace RichEditTestKit;
using DialogTestKit::PumpQueued;
using DialogTestKit::PumpUntil;

namespace {

// Two fields 10 px apart with the same font and frame image; Open finds them by the names first
// and second, and the probe at x 320 sits right of both, since they end at x 300.
const wchar_t kTwoFields[] =
    L"<richedit name=\"first\" pos=\"10,10,300,40\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/>"
    L"<richedit name=\"second\" pos=\"10,50,300,80\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/>";

// A control of the dialog that records the character messages it is offered and takes only
// WM_CHAR, leaving the input method's characters to the window.
class CharProbe : public CControlBase
{
public:
    // The probe uses the dialog's own window and id 900, so it gets no messages of its own and
    // sees only what the dialog routes to its focus control.
    CharProbe(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent, 900, CRect(320, 10, 400, 40)) {}
    // Returning TRUE only for WM_CHAR leaves WM_IME_CHAR unhandled, which the routing test relies
    // on to see the same character come back as WM_CHAR.
    BOOL OnControlChar(UINT uMsg, WPARAM wParam, LPARAM /*lParam*/, LRESULT& /*lResult*/) override
    {
        // Every offered message is recorded in order, whether it is taken or not; wParam is
        // narrowed to one UTF-16 unit.
        m_offered.push_back(std::make_pair(uMsg, static_cast<wchar_t>(wParam)));
        return uMsg == WM_CHAR;
    }
    // Pairs of message and character in arrival order; the routing test clears it between its
    // phases.
    std::vector<std::pair<UINT, wchar_t>> m_offered;
};

class RichEditInput : public ::testing::Test
{
protected:
    // The framework is started once for the suite, while each test opens and closes its own
    // dialog.
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    // Only a non-null dialog is destroyed, so a test that destroys its own dialog must reset
    // m_pDialog or open a new one, as the Return and small-button tests do.
    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    // The first field must exist and have its text host. The second is optional and is registered
    // only when found, so m_pSecond is checked only in tests whose markup names it.
    void Open(const std::wstring& strBody)
    {
        m_pDialog = OpenDialog(strBody);
        ASSERT_NE(m_pDialog, nullptr);
        m_pFirst = FindField(m_pDialog, L"first");
        ASSERT_NE(m_pFirst, nullptr);
        ASSERT_NE(m_pFirst->GetTextHost(), nullptr) << "the text services were made";
        // Both fields report to one recorder, so the tests pick notifications out by field name,
        // as PartCodes(L"first") does.
        m_pFirst->RegisterHandler(&m_recorder);
        m_pSecond = FindField(m_pDialog, L"second");
        if (m_pSecond)
            m_pSecond->RegisterHandler(&m_recorder);
    }

    // Clicks the field's text, then pumps until the dialog names that field its focus control,
    // failing once the limit of 2000 passes.
    void Focus(CDuiRichEdit* pField)
    {
        ClickText(m_pDialog, pField);
        ASSERT_TRUE(PumpUntil([this, pField] { return m_pDialog->GetFocusControl() == pField; }, 2000));
    }

    // Keys down and up one after another, each handled before the next.
    void Keys(std::initializer_list<WORD> keys)
    {
        for (WORD wKey : keys) {
            TestInput::PressKey(wKey);
            PumpQueued();
        }
    }

    // Keys held together, such as Shift with a letter; unlike Keys, no PumpQueued follows here.
    void Chord(std::initializer_list<WORD> keys)
    {
        DialogTestKit::PressKeys(keys);
    }

    // Posted messages and mouse input go to the dialog's window, never to a field, so every test
    // also passes through the dialog's routing.
    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    CDlgBase* m_pDialog { nullptr };
    CDuiRichEdit* m_pFirst { nullptr };
    CDuiRichEdit* m_pSecond { nullptr };
    NotifyRecorder m_recorder;
};

} // namespace

TEST_F(RichEditInput, TypedLettersAndDigitsArriveOnceEach)
{
    Open(kTwoFields);
    Focus(m_pFirst);
    Keys({ 'H', 'I', VK_SPACE, '4', '2' });
    // With Shift held, K types "K" and 1 types "!" on the keyboard layout these expectations
    // assume.
    Chord({ VK_SHIFT, 'K' });
    Chord({ VK_SHIFT, '1' });
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"hi 42K!"));
    EXPECT_EQ(m_pSecond->GetTitle(), CString()) << "only the focused field types";
}

TEST_F(RichEditInput, NumberPadAndPunctuationTypeTheirCharactersAndOtherKeysTypeNothing)
{
    Open(kTwoFields);
    Focus(m_pFirst);
    // The low bit of GetKeyState is the toggle state; Num Lock is pressed only when it is off, so
    // a run that starts with it on is left as it was.
    if (!(::GetKeyState(VK_NUMLOCK) & 1))
        Keys({ VK_NUMLOCK });
    ASSERT_TRUE(::GetKeyState(VK_NUMLOCK) & 1) << "Num Lock is on";
    Keys({ VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD0, VK_DECIMAL, VK_NUMPAD5, VK_ADD, VK_SUBTRACT, VK_MULTIPLY, VK_DIVIDE });
    // These punctuation keys type ",.-=;/[]'", and Shift with VK_OEM_1 adds ":".
    Keys({ VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_MINUS, VK_OEM_PLUS, VK_OEM_1, VK_OEM_2, VK_OEM_4, VK_OEM_6, VK_OEM_7 });
    Chord({ VK_SHIFT, VK_OEM_1 });
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"120.5+-*/,.-=;/[]':"));

    // Arrows, Home, F keys and Insert type nothing; the caret moves and typing goes on there.
    Keys({ VK_HOME, VK_RIGHT, VK_F2, VK_F5, VK_F12, VK_UP, VK_DOWN, VK_CAPITAL, VK_CAPITAL });
    // Home then Right put the caret after "1". Up and Down move nothing in this one-line text, and
    // Caps Lock is pressed twice so it ends as it began, which lets X arrive lower case at
    // position 1.
    Keys({ 'X' });
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"1x20.5+-*/,.-=;/[]':"));
}

TEST_F(RichEditInput, InputMethodCharactersArriveOnceEach)
{
    Open(kTwoFields);
    Focus(m_pFirst);
    // The "a" typed first shows that the characters that follow are inserted at the caret, after
    // it.
    Keys({ 'A' });
    // An input method hands its result over as WM_IME_CHAR, or as WM_CHAR; a packet key
    // carries a character the keyboard has no key for.
    ::PostMessageW(Dialog(), WM_IME_CHAR, L'\u53F0', 1);
    ::PostMessageW(Dialog(), WM_CHAR, L'\u7A4D', 1);
    // Pumping here lets both posted characters be handled before TypeText, which keeps the
    // expected order.
    PumpQueued();
    TestInput::TypeText(L"\u96FB 2330");
    PumpQueued();
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"a\u53F0\u7A4D\u96FB 2330"));
    EXPECT_EQ(m_pSecond->GetTitle(), CString());
}

TEST_F(RichEditInput, CharactersGoToTheFocusControlAloneAndWhatItLeavesToTheWindow)
{
    Open(kTwoFields);
    // The probe becomes a control of the dialog but is not focused until SetFocusControl below.
    auto* pProbe = new CharProbe(Dialog(), m_pDialog);
    m_pDialog->AddControl(pProbe);
    using Offered = std::vector<std::pair<UINT, wchar_t>>;
    // Each message goes to the dialog window with lParam 1, a repeat count of one, and is pumped
    // before the next, so the order of m_offered follows the order of the calls.
    auto post = [this](UINT uMsg, wchar_t ch) {
        ::PostMessageW(Dialog(), uMsg, ch, 1);
        PumpQueued();
    };

    Focus(m_pSecond);
    post(WM_IME_CHAR, L'\u53F0');
    post(WM_CHAR, L'x');
    EXPECT_EQ(m_pSecond->GetTitle(), CString(L"\u53F0x"));
    EXPECT_EQ(m_pFirst->GetTitle(), CString()) << "the field without the focus types nothing";
    // While a field has the focus, it takes both kinds of character and the probe is offered
    // neither.
    EXPECT_TRUE(pProbe->m_offered.empty()) << "characters reach the focus control only";

    // A focus control that leaves WM_IME_CHAR to the window gets the character once more as
    // WM_CHAR, from the window's default handling.
    m_pDialog->SetFocusControl(pProbe);
    post(WM_CHAR, L'y');
    post(WM_IME_CHAR, L'\u7A4D');
    // The third entry, the WM_CHAR made by default handling, can arrive after the two posted ones,
    // so the test waits for it; the result is ignored, and the check below reports any shortfall.
    PumpUntil([pProbe] { return pProbe->m_offered.size() >= 3; }, 2000);
    EXPECT_EQ(pProbe->m_offered, (Offered { { WM_CHAR, L'y' }, { WM_IME_CHAR, L'\u7A4D' }, { WM_CHAR, L'\u7A4D' } }));
    // The second field stays unchanged because SetFocusControl moved the focus off it.
    EXPECT_EQ(m_pSecond->GetTitle(), CString(L"\u53F0x"));

    // Without a focus control no control is offered a character.
    m_pDialog->SetFocusControl(nullptr);
    pProbe->m_offered.clear();
    post(WM_CHAR, L'z');
    post(WM_IME_CHAR, L'\u96FB');
    // With no focus control, neither character reaches the probe or either field.
    EXPECT_TRUE(pProbe->m_offered.empty());
    EXPECT_EQ(m_pFirst->GetTitle(), CString());
    EXPECT_EQ(m_pSecond->GetTitle(), CString(L"\u53F0x"));
}

TEST_F(RichEditInput, TheInputMethodsWindowOpensAtTheFocusedFieldsCaret)
{
    Open(kTwoFields);
    Focus(m_pSecond);
    Keys({ 'A', 'B' });
    HIMC hImc = ::ImmGetContext(Dialog());
    // The context is released at 194; until then the same handle is read and written.
    ASSERT_NE(hImc, nullptr) << "the dialog window has an input context";
    COMPOSITIONFORM form {};
    // The composition point starts at the origin, so a match with the caret afterwards shows that
    // WM_IME_STARTCOMPOSITION moved it.
    form.dwStyle = CFS_POINT;
    ::ImmSetCompositionWindow(hImc, &form);

    ::SendMessageW(Dialog(), WM_IME_STARTCOMPOSITION, 0, 0);
    form = COMPOSITIONFORM {};
    ASSERT_TRUE(::ImmGetCompositionWindow(hImc, &form));
    ::ImmReleaseContext(Dialog(), hImc);
    POINT ptCaret {};
    ASSERT_TRUE(::GetCaretPos(&ptCaret));
    EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
    // These checks assume that the composition point, the caret and GetRect all use the dialog's
    // client coordinates.
    EXPECT_EQ(form.ptCurrentPos.x, ptCaret.x);
    EXPECT_EQ(form.ptCurrentPos.y, ptCaret.y);
    CRect rcField = m_pSecond->GetRect();
    EXPECT_TRUE(rcField.PtInRect(form.ptCurrentPos)) << "at the caret in the field with the focus";
}

TEST_F(RichEditInput, MouseAndKeysSelectAndTheClipboardCopiesCutsAndPastes)
{
    Open(kTwoFields);
    // Eight characters: three escaped ones, a space and four letters, so selecting everything ends
    // at cpMax 8.
    m_pFirst->SetTitle(L"\u53F0\u7A4D\u96FB TSMC");
    Focus(m_pFirst);

    // A drag from the start to the end of the text selects it all.
    const CRect rcText = m_pFirst->GetTextRect();
    // The drag runs along the vertical middle of the text rectangle, from 1 px inside its left
    // edge to 2 px inside its right edge.
    const int nY = rcText.top + rcText.Height() / 2;
    ClickText(m_pDialog, m_pFirst, 1);
    DialogTestKit::Drag(Dialog(), CPoint(rcText.left + 1, nY), CPoint(rcText.right - 2, nY));
    CHARRANGE range = Selection(m_pFirst);
    EXPECT_EQ(range.cpMin, 0);
    EXPECT_EQ(range.cpMax, 8) << "the drag selected to the end";

    // Shift+Left keeps three characters out of the selection; Ctrl+C copies the rest.
    Keys({ VK_END });
    // End then Shift+Home selects from the other side, and gives the same 0 to 8.
    Chord({ VK_SHIFT, VK_HOME });
    range = Selection(m_pFirst);
    EXPECT_EQ(range.cpMin, 0);
    EXPECT_EQ(range.cpMax, 8);
    Keys({ VK_END });
    // Starting from the end, four Shift+Left moves the selection to 4 through 8, the four letters
    // after the space.
    for (int i = 0; i < 4; ++i)
        Chord({ VK_SHIFT, VK_LEFT });
    range = Selection(m_pFirst);
    EXPECT_EQ(range.cpMin, 4);
    EXPECT_EQ(range.cpMax, 8);
    Chord({ VK_CONTROL, 'C' });
    EXPECT_EQ(ClipboardText(), L"TSMC");
    // The text is unchanged, so Ctrl+C worked as a shortcut and typed nothing.
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"\u53F0\u7A4D\u96FB TSMC")) << "Ctrl+C types no c";

    // Ctrl+A and Ctrl+X take everything out; Ctrl+V puts it into the other field.
    Chord({ VK_CONTROL, 'A' });
    Chord({ VK_CONTROL, 'X' });
    EXPECT_EQ(m_pFirst->GetTitle(), CString());
    EXPECT_EQ(ClipboardText(), L"\u53F0\u7A4D\u96FB TSMC");
    Focus(m_pSecond);
    Chord({ VK_CONTROL, 'V' });
    // Pasting twice shows that pasting leaves the clipboard as it was and that each paste is
    // inserted at the caret.
    Chord({ VK_CONTROL, 'V' });
    EXPECT_EQ(m_pSecond->GetTitle(), CString(L"\u53F0\u7A4D\u96FB TSMC\u53F0\u7A4D\u96FB TSMC"));
}

TEST_F(RichEditInput, APasswordFieldShowsMasksAndKeepsItsTextOffTheClipboard)
{
    // Each field spans 190 by 30 px, which bounds the pixel box compared by sameRows.
    Open(L"<richedit name=\"first\" pos=\"10,10,200,40\" password=\"1\" image=\"skin:IDB_FIELD\"/>"
         L"<richedit name=\"second\" pos=\"10,50,200,80\" password=\"1\" image=\"skin:IDB_FIELD\"/>"
         L"<richedit name=\"plain1\" pos=\"10,90,200,120\" image=\"skin:IDB_FIELD\"/>"
         L"<richedit name=\"plain2\" pos=\"10,130,200,160\" image=\"skin:IDB_FIELD\"/>");
    Focus(m_pFirst);
    Keys({ 'I', 'I', 'I' });
    // The password field holds its real text; only its drawing is masked.
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"iii")) << "the field keeps the typed text";
    m_pSecond->SetTitle(L"WWW");
    FindField(m_pDialog, L"plain1")->SetTitle(L"iii");
    FindField(m_pDialog, L"plain2")->SetTitle(L"WWW");
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    Chord({ VK_CONTROL, 'A' });
    Chord({ VK_CONTROL, 'C' });
    EXPECT_EQ(ClipboardText(), L"") << "a password is never copied";

    // No field is focused when the picture is taken.
    m_pDialog->SetFocusControl(nullptr);
    WaitPainted(m_pDialog);
    // Two password fields of three characters look alike whatever the characters; two
    // plain fields do not.
    auto pPicture = DialogTestKit::PaintDialog(m_pDialog, RGB(0, 0, 0));
    // Compares x 4 to 185 and y 4 to 25 inside fields whose left edge is at 10. For example, "iii"
    // and "WWW" differ in width, so the plain fields differ, while three masks look the same
    // whatever they hide.
    auto sameRows = [&](int nTopA, int nTopB) {
        for (int y = 4; y < 26; ++y) {
            for (int x = 4; x < 186; ++x) {
                if (pPicture->Pixel(10 + x, nTopA + y) != pPicture->Pixel(10 + x, nTopB + y))
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(sameRows(10, 50)) << "password fields show masks";
    EXPECT_FALSE(sameRows(90, 130)) << "plain fields show their text";
}

TEST_F(RichEditInput, AReadOnlyFieldRefusesEditsButSelectsAndCopies)
{
    Open(L"<richedit name=\"first\" pos=\"10,10,300,40\" readonly=\"1\" title=\"2330 \u53F0\u7A4D\u96FB\"/>");
    Focus(m_pFirst);
    // Typing, Backspace, Delete, Return, paste and cut would each change the text, and none may.
    Keys({ 'A', VK_BACK, VK_DELETE, VK_RETURN });
    Chord({ VK_CONTROL, 'V' });
    Chord({ VK_CONTROL, 'X' });
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"2330 \u53F0\u7A4D\u96FB"));
    Chord({ VK_CONTROL, 'A' });
    Chord({ VK_CONTROL, 'C' });
    EXPECT_EQ(ClipboardText(), L"2330 \u53F0\u7A4D\u96FB");
    // The read-only state stops only the user; SetTitle still replaces the text.
    m_pFirst->SetTitle(L"\u9D3B\u6D77");
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"\u9D3B\u6D77")) << "code still sets the text";
}

TEST_F(RichEditInput, ReturnBreaksLinesOnlyWhereTheFieldWantsIt)
{
    struct Case
    {
        const wchar_t* pszAttributes;
        bool bCtrl;
        const wchar_t* pszExpected;
    };
    // A multiline field breaks on both Return and Ctrl+Return. wantreturn="0" stops only plain
    // Return, wantctrlreturn="0" stops only Ctrl+Return, and a field with no attributes never
    // breaks.
    const Case cases[] = {
        { L"multiline=\"1\"", false, L"a\rb" },
        { L"multiline=\"1\"", true, L"a\rb" },
        { L"multiline=\"1\" wantreturn=\"0\"", false, L"ab" },
        { L"multiline=\"1\" wantctrlreturn=\"0\"", true, L"ab" },
        { L"multiline=\"1\" wantctrlreturn=\"0\"", false, L"a\rb" },
        { L"", false, L"ab" },
    };
    for (const Case& c : cases) {
        // The attributes are narrowed unit by unit to char, which keeps the trace readable only
        // while they are ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.pszAttributes, c.pszAttributes + wcslen(c.pszAttributes))
                                        << (c.bCtrl ? " Ctrl+Return" : " Return"));
        // Each case opens a fresh dialog, 110 px tall so that a second line fits.
        Open(std::wstring(L"<richedit name=\"first\" pos=\"10,10,300,120\" ") + c.pszAttributes + L"/>");
        Focus(m_pFirst);
        Keys({ 'A' });
        if (c.bCtrl)
            Chord({ VK_CONTROL, VK_RETURN });
        else
            Keys({ VK_RETURN });
        Keys({ 'B' });
        CString strText = m_pFirst->GetTitle();
        // A break read back as "\r\n" is folded to "\r", so either form matches the expectation.
        strText.Replace(L"\r\n", L"\r");
        EXPECT_EQ(std::wstring(strText.GetString()), std::wstring(c.pszExpected));
        EXPECT_TRUE(::IsWindow(Dialog())) << "Return never ends the dialog";
        // The dialog is destroyed and reset to null in each pass, so the next Open starts clean
        // and TearDown does not destroy it twice.
        DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
    }
}

TEST_F(RichEditInput, ALongTextScrollsByWheelAndScrollBar)
{
    Open(L"<richedit name=\"first\" pos=\"10,10,300,130\" multiline=\"1\" vscrollbar=\"1\" autovscroll=\"1\""
         L" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/>");
    CString strLong;
    // Sixty lines, each ended by "\r", so a first visible line above 50 means the end is in view.
    for (int i = 1; i <= 60; ++i)
        strLong.AppendFormat(L"%d \u53F0\u7A4D\u96FB line\r", i);
    m_pFirst->SetTitle(strLong);
    WaitPainted(m_pDialog);
    auto firstLine = [this] {
        LRESULT lLine = 0;
        // Asks the text services directly; the line number comes back through lLine, and the
        // call's own result is ignored.
        m_pFirst->OnTxMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &lLine);
        return static_cast<int>(lLine);
    };
    ClickText(m_pDialog, m_pFirst, 4, 4);
    Chord({ VK_CONTROL, VK_HOME });
    ASSERT_EQ(firstLine(), 0);

    const CRect rcBar = m_pFirst->GetVScrollBar().GetRect();
    ASSERT_FALSE(rcBar.IsRectEmpty()) << "the field draws its scroll bar";
    EXPECT_LE(rcBar.right, m_pFirst->GetRect().right);
    EXPECT_LE(m_pFirst->GetTextRect().right, rcBar.left) << "the text keeps clear of the bar";

    DialogTestKit::MoveTo(Dialog(), m_pFirst->GetTextRect().CenterPoint());
    // The pointer is over the text so the wheel reaches this field; minus two notches scrolls
    // down.
    DialogTestKit::Wheel(-WHEEL_DELTA * 2);
    ASSERT_TRUE(PumpUntil([&] { return firstLine() > 0; }, 2000)) << "the wheel scrolls down";
    const int nAfterWheel = firstLine();
    DialogTestKit::Wheel(WHEEL_DELTA);
    ASSERT_TRUE(PumpUntil([&] { return firstLine() < nAfterWheel; }, 2000)) << "and back up";

    // The thumb dragged to the bottom shows the last lines; a press above it pages up.
    WaitPainted(m_pDialog);
    const CRect rcThumb = m_pFirst->GetVScrollBar().GetThumbRect();
    ASSERT_FALSE(rcThumb.IsRectEmpty());
    // The drag ends 40 px below the bar, past its end, which is expected to scroll to the last
    // lines.
    DialogTestKit::Drag(Dialog(), rcThumb.CenterPoint(), CPoint(rcThumb.CenterPoint().x, rcBar.bottom + 40));
    EXPECT_GT(firstLine(), 50) << "the thumb at the bottom shows the end";
    const int nAtEnd = firstLine();
    WaitPainted(m_pDialog);
    // With the thumb at the bottom, a press 2 px below the top of the bar lands on the track above
    // the thumb.
    DialogTestKit::ClickAt(Dialog(), CPoint(rcBar.CenterPoint().x, rcBar.top + 2));
    EXPECT_LT(firstLine(), nAtEnd) << "a press on the track pages up";
}

TEST_F(RichEditInput, TheSmallButtonAndTheTextReportTheirCodesAndAHandlerReadsTheTypedText)
{
    Open(L"<richedit name=\"first\" pos=\"10,10,300,40\" small-image=\"" + PackageFile(L"side64.png")
         + L"\" image=\"skin:IDB_FIELD\"/>");
    ASSERT_TRUE(m_pFirst->IsSmallImageButton());
    Focus(m_pFirst);
    Keys({ 'K', 'S', '2' });
    // Notifications from typing are dropped so only the click's remain; m_pReadField names the
    // field whose text m_strRead is compared with.
    m_recorder.m_notifications.clear();
    m_recorder.m_pReadField = m_pFirst;

    DialogTestKit::ClickAt(Dialog(), m_pFirst->GetSmallImageRect().CenterPoint());
    using Codes = std::vector<std::pair<WPARAM, LPARAM>>;
    // One click on the small button gives two notifications with wParam 1 and lParam 1 then 2; a
    // click on the text at 396 gives the same pair with wParam 2.
    EXPECT_EQ(m_recorder.PartCodes(L"first"), (Codes { { 1, 1 }, { 1, 2 } }));
    EXPECT_EQ(m_recorder.m_strRead, CString(L"ks2")) << "the handler reads the text as typed";

    EXPECT_TRUE(m_pFirst->HasFocusFlag()) << "the small button latches";
    // Image state 2 marks the latched button and is expected to change once another press lets it
    // go.
    EXPECT_EQ(m_pFirst->GetImageState(), 2);

    m_recorder.m_notifications.clear();
    ClickText(m_pDialog, m_pFirst);
    EXPECT_EQ(m_recorder.PartCodes(L"first"), (Codes { { 2, 1 }, { 2, 2 } }));
    EXPECT_FALSE(m_pFirst->HasFocusFlag()) << "a press elsewhere lets the latched button go";
    EXPECT_NE(m_pFirst->GetImageState(), 2) << "and it does not come back latched at the release";

    // A small image of square frames is a picture: a click on it reports nothing.
    DestroyDialog(m_pDialog);
    Open(L"<richedit name=\"first\" pos=\"10,10,300,40\" small-image=\"" + PackageFile(L"side32.png") + L"\"/>");
    m_recorder.m_notifications.clear();
    DialogTestKit::ClickAt(Dialog(), m_pFirst->GetSmallImageRect().CenterPoint());
    // The same click that reported two codes above must report none for this image.
    EXPECT_TRUE(m_recorder.PartCodes(L"first").empty());
}
