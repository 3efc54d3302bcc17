/*
 * Tests the windowless edit control. The edit shows a native Windows edit while it has the focus
 * and hides or destroys it when the focus leaves, it is moved or it is disabled. The tests also
 * cover how typed, pasted and IME input is filtered and capped, the password style and log, the
 * native font, Enter handling, the side image button and its notifications, and how the tip is
 * drawn. The helpers drive the native window with WM_CHAR, WM_IME_CHAR and WM_PASTE, read its text
 * back and count coloured pixels on screen. EditOnParent puts the edit on a recording TestParent
 * so each notification can be checked. Native() is null until Open() has given the edit the focus,
 * so tests open before they type.
 */
#include "ButtonsTestPackage.h"
#include "MessagePump.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "TestInput.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "platform/CEdit.h"
#include "platform/CW2A.h"
#include <tuple>
#include <vector>

namespace {

// The edit's rectangle in host coordinates, 200 by 30. Tests derive points from it: y 25 is its
// middle row, and kEditRect.right - 3 = 207 is just inside its right edge.
const CRect kEditRect(10, 10, 210, 40);
// Lies well beyond kEditRect, which ends at (210, 40), so a move or release here is outside both
// the text area and the side button.
const CPoint kOutside(600, 400);

// Drains the thread's queue so that messages posted while the sends were handled are processed
// before the test checks state. It returns as soon as the queue is empty and never waits for more.
void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Each character is sent synchronously as its own WM_CHAR with a repeat count of 1, so the edit's
// filters judge the characters one at a time, as they would judge typed keys.
void TypeChars(HWND hWnd, const wchar_t* pszText)
{
    for (const wchar_t* p = pszText; *p; ++p)
        ::SendMessageW(hWnd, WM_CHAR, *p, 1);
    PumpMessages();
}

// Takes the same path as TypeChars but through WM_IME_CHAR, the message that carries IME results,
// so filters on that message are tested separately.
void ImeChars(HWND hWnd, const wchar_t* pszText)
{
    for (const wchar_t* p = pszText; *p; ++p)
        ::SendMessageW(hWnd, WM_IME_CHAR, *p, 1);
    PumpMessages();
}

// Puts the text on the clipboard as CF_UNICODETEXT and returns false if the clipboard cannot be
// opened or the data is not accepted.
bool SetClipboardText(HWND hOwner, const wchar_t* pszText)
{
    if (!::OpenClipboard(hOwner))
        return false;
    ::EmptyClipboard();
    // Counts the terminating null as well: "AB" needs (2 + 1) * 2 = 6 bytes.
    const size_t nBytes = (wcslen(pszText) + 1) * sizeof(wchar_t);
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
    bool bSet = false;
    if (hData) {
        memcpy(::GlobalLock(hData), pszText, nBytes);
        ::GlobalUnlock(hData);
        // The clipboard takes ownership of hData only when SetClipboardData succeeds, so the
        // memory is freed here only on failure.
        bSet = ::SetClipboardData(CF_UNICODETEXT, hData) != nullptr;
        if (!bSet)
            ::GlobalFree(hData);
    }
    ::CloseClipboard();
    return bSet;
}

// Reads at most 255 characters into a zeroed buffer, which is enough for the short strings these
// tests type. A window without text gives an empty string.
CString WindowText(HWND hWnd)
{
    wchar_t szText[256] = {};
    ::GetWindowTextW(hWnd, szText, 256);
    return szText;
}

// An edit over the host window, on a recording parent that hands notifications back.
struct EditOnParent
{
    // Declared before edit because members are built in declaration order and edit takes the
    // parent's address.
    TestParent parent;
    CDuiEdit edit { TestHostWindow(), &parent };

    // Attributes are applied in list order before SetRect, so the layout already sees them
    // (small-image, for instance, narrows the text area). Route hands events to the edit, and
    // Clear drops whatever setup recorded so tests see only their own notifications.
    explicit EditOnParent(std::initializer_list<std::pair<LPCTSTR, LPCTSTR>> attributes = {})
    {
        for (const auto& attribute : attributes)
            edit.SetAttribute(attribute.first, attribute.second, TRUE);
        edit.SetRect(kEditRect);
        parent.Route(&edit);
        parent.Clear();
    }

    // Null while no native edit exists: before the first focus, after a move or disable has
    // destroyed it, and for an edit that refuses to open one.
    HWND Native() const { return edit.GetEditWnd() ? edit.GetEditWnd()->GetSafeHwnd() : nullptr; }

    // Focus on, the native edit is there.
    HWND Open()
    {
        // Returns null when the edit does not open a native window, as the read-only test expects.
        edit.OnFocus(TRUE);
        return Native();
    }
};

// A dialog of two edits on white: "first" types blue and hints in red, "second" is where
// the focus goes next. The first edit's password flag comes from the case.
CString TwoEditsXml(bool bPassword)
{
    // The password flag is written as 1 or 0 through %d. The blue text colour and red tip colour
    // are the ones CountTextPixels tells apart.
    CString strXml;
    strXml.Format(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                  L"<dlg width=\"360\" height=\"160\" crbk=\"FFFFFF\" wnd-drag=\"0\"><body>"
                  L"<edit name=\"first\" pos=\"20,20,340,64\" fontwidth=\"22\" crtext=\"0000FF\" crtip=\"FF0000\""
                  L" tip=\"\x2588\x2588\x2588\x2588\" password=\"%d\"/>"
                  L"<edit name=\"second\" pos=\"20,90,340,134\" fontwidth=\"22\"/>"
                  L"</body></dlg>",
        bPassword ? 1 : 0);
    return strXml;
}

// The pixels of an edit's text area that read as its text (blue) and as its hint (red).
struct TextPixels
{
    int nText { 0 };
    int nHint { 0 };
};

// Scans rcText row by row. A pixel counts as text when blue exceeds both red and green by more
// than 80, and as hint when red does. For example, (0, 0, 255) is text, (255, 0, 0) is hint, and
// white or a grey edge such as (128, 128, 140) is neither.
TextPixels CountTextPixels(const TestImages::ScreenGrab& grab, CRect rcText)
{
    TextPixels count;
    for (int y = rcText.top; y < rcText.bottom; ++y) {
        for (int x = rcText.left; x < rcText.right; ++x) {
            const COLORREF cr = grab.Pixel(x, y);
            const int r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
            count.nText += (b > r + 80 && b > g + 80) ? 1 : 0;
            count.nHint += (r > b + 80 && r > g + 80) ? 1 : 0;
        }
    }
    return count;
}

// The pointer moves to the client point of the window, as a user's mouse moves.
void PointAt(HWND hWnd, CPoint ptClient)
{
    ::ClientToScreen(hWnd, &ptClient);
    ::SetCursorPos(ptClient.x, ptClient.y);
    TestInput::Send({ TestInput::MouseAt(ptClient, 0) });
}

// Nothing of the window waits to be painted.
bool Painted(HWND hWnd)
{
    // GetUpdateRect returns nonzero while any part of the window awaits WM_PAINT, so true means no
    // paint is pending.
    return !::GetUpdateRect(hWnd, nullptr, FALSE);
}

// True only when a native edit exists and holds the keyboard focus. The && keeps GetSafeHwnd from
// being called through a null pointer.
bool NativeFocused(CDuiEdit* pEdit)
{
    return pEdit->GetEditWnd() && ::GetFocus() == pEdit->GetEditWnd()->GetSafeHwnd();
}

} // namespace

// Runs the edit tests under the name Edit on the ButtonsTest fixture.
typedef ButtonsTest Edit;

// The user's own road: a real click into the edit, real typing, a real click into the
// next edit. What the screen then shows of the first edit is its text (or its mask), in
// the text colour, and none of its hint.
TEST_F(Edit, TypedTextStaysInViewAfterTheFocusMovesOn)
{
    const struct {
        const char* pszWhat;
        bool bPassword;
        const wchar_t* pszTyped;
    } cases[] = {
        { "plain", false, L"WMW8" },
        { "password", true, L"s3cr3t" },
    };
    // Registered once, before the loop, under id 102, the template id each CreateDuiDialog call
    // below passes.
    CDialogTemplate::Register(102, CDialogTemplate());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A new dialog is built for each case and removed at the end of the iteration, so the
        // cases do not share edit state.
        CDlgBase* pDialog = DuiSystem::CreateDuiDialog(TwoEditsXml(c.bPassword), nullptr, CString(), FALSE, 102, TRUE);
        ASSERT_NE(pDialog, nullptr);
        const HWND hWnd = pDialog->GetSafeHwnd();
        auto* pFirst = static_cast<CDuiEdit*>(pDialog->GetControl(CString(L"first")));
        auto* pSecond = static_cast<CDuiEdit*>(pDialog->GetControl(CString(L"second")));
        ASSERT_TRUE(pFirst && pSecond);
        ::SetForegroundWindow(hWnd);
        // Real input goes to the foreground window, so the test waits up to 5 s until the dialog
        // is in front.
        ASSERT_TRUE(MessagePump::RunUntil([hWnd] { return ::GetForegroundWindow() == hWnd; }, 5000));

        TestInput::ClickAt(hWnd, pFirst->GetRect().CenterPoint());
        ASSERT_TRUE(MessagePump::RunUntil([pFirst] { return NativeFocused(pFirst); }, 5000)) << "the click opens it";
        TestInput::TypeText(c.pszTyped);
        const HWND hNative = pFirst->GetEditWnd()->GetSafeHwnd();
        // Typed input reaches the native edit through the input queue, so the test waits until its
        // text matches instead of reading it at once.
        ASSERT_TRUE(MessagePump::RunUntil([hNative, &c] { return WindowText(hNative) == c.pszTyped; }, 5000));
        // The pointer comes over the second edit first, and the dialog shows the first one
        // left behind before the click arrives.
        PointAt(hWnd, pSecond->GetRect().CenterPoint());
        // Waits until the first edit's frame state is back at 0 and nothing awaits painting, so
        // the click below lands on a dialog that has already redrawn the first edit.
        ASSERT_TRUE(MessagePump::RunUntil([hWnd, pFirst] { return pFirst->GetFrameState() == 0 && Painted(hWnd); }, 5000));
        TestInput::ClickAt(hWnd, pSecond->GetRect().CenterPoint());
        ASSERT_TRUE(MessagePump::RunUntil([pSecond] { return NativeFocused(pSecond); }, 5000));
        EXPECT_FALSE(::IsWindowVisible(hNative)) << "the first edit is windowless again";

        // The screen shows the painting once the window has painted.
        TestImages::ScreenGrab grab;
        TextPixels seen;
        // Grabs the screen again until the dialog has painted and the first edit's text area shows
        // more than 20 text pixels and no hint pixel, for up to 3 s. seen keeps the last count for
        // the failure message.
        const bool bShown = MessagePump::RunUntil([&] {
            if (!Painted(hWnd))
                return false;
            // A failed grab counts as zero pixels, so the loop retries.
            seen = grab.Take(hWnd) ? CountTextPixels(grab, pFirst->GetTextRect()) : TextPixels();
            return seen.nText > 20 && seen.nHint == 0;
        }, 3000);
        EXPECT_TRUE(bShown) << "text pixels " << seen.nText << ", hint pixels " << seen.nHint;
        // Once the focus has left, the title holds what was typed, in both the plain and the
        // password case.
        EXPECT_EQ(pFirst->GetTitle(), CString(c.pszTyped));
        DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    }
}

TEST_F(Edit, TypedTraditionalChineseReachesTheHandler)
{
    // The handler reads the edit when the login button reports code 2. The image-button tests show
    // that code 2 is the click, sent on a release inside after code 1 on the press.
    EditOnParent fixture({ { L"name", L"Login.ID.EdiUsername" } });
    CDuiButton login(TestHostWindow(), &fixture.parent);
    login.SetName(L"Login.btn.Login");
    login.SetRect(CRect(10, 50, 90, 80));
    fixture.parent.Route(&login);
    TestHandler handler;
    fixture.parent.RegisterHandler(&handler);
    CString strRead;
    handler.m_fnOnEvent = [&](UINT, const CString& strName, UINT uMsg) {
        if (strName == L"Login.btn.Login" && uMsg == 2)
            strRead = fixture.edit.GetEditText();
    };

    HWND hNative = fixture.Open();
    ASSERT_NE(hNative, nullptr) << "focus opens the native edit";
    // The native edit must be visible unless the host window itself is hidden.
    EXPECT_TRUE(::IsWindowVisible(hNative) || !::IsWindowVisible(TestHostWindow()));
    TypeChars(hNative, L"\x81fa\x5317\x5e02");          // 台北市
    ImeChars(hNative, L"\x8b49\x5238");                  // 證券
    // While the edit has the focus, GetEditText reads the native window, so text from both WM_CHAR
    // and WM_IME_CHAR shows up here.
    EXPECT_EQ(fixture.edit.GetEditText(), CString(L"\x81fa\x5317\x5e02\x8b49\x5238"))
        << "read while typing: the native text";

    fixture.edit.OnFocus(FALSE);
    EXPECT_FALSE(::IsWindowVisible(hNative)) << "losing the focus hides the native edit";
    // (20, 60) lies inside the login rectangle (10, 50, 90, 80), so press and release make a click
    // and the handler runs.
    login.OnLButtonDown(0, CPoint(20, 60));
    login.OnLButtonUp(0, CPoint(20, 60));
    EXPECT_EQ(strRead, CString(L"\x81fa\x5317\x5e02\x8b49\x5238"));
    EXPECT_EQ(fixture.edit.GetTitle(), strRead) << "the title keeps the typed text";
}

TEST_F(Edit, NumberFiltersRefuseLettersTypedAndPasted)
{
    // Each case types, pastes and sends IME characters in turn. uint: "12a-3." keeps 123,
    // "4b5\r\n" keeps 45 and the IME input keeps 6, giving 123456. float: "1.2.3x" keeps 1.23,
    // since a second dot and letters are refused, then "x.5" keeps 5 and ".7" keeps 7, giving
    // 1.2357. number: 98 + 76 + 5 gives 98765.
    const struct {
        LPCTSTR lpszAttribute;
        LPCTSTR lpszValue;
        const wchar_t* pszTyped;
        const wchar_t* pszPasted;
        const wchar_t* pszIme;
        LPCTSTR lpszExpected;
    } cases[] = {
        { L"editauction", L"uint", L"12a-3.", L"4b5\r\n", L"\x53f0" L"6", L"123456" },
        { L"editauction", L"float", L"1.2.3x", L"x.5", L".7", L"1.2357" },
        { L"number", L"1", L"9q8", L"7z.6", L"\x53f0" L"5", L"98765" },
    };
    for (const auto& c : cases) {
        // Labels each case as attribute=value, for example editauction=uint.
        SCOPED_TRACE(::testing::Message() << CW2A(c.lpszAttribute) << "=" << CW2A(c.lpszValue));
        EditOnParent fixture({ { c.lpszAttribute, c.lpszValue } });
        HWND hNative = fixture.Open();
        ASSERT_NE(hNative, nullptr);
        TypeChars(hNative, c.pszTyped);
        ASSERT_TRUE(SetClipboardText(TestHostWindow(), c.pszPasted));
        ::SendMessageW(hNative, WM_PASTE, 0, 0);
        ImeChars(hNative, c.pszIme);
        // The native window and the control's own reading must agree on the filtered text.
        EXPECT_EQ(WindowText(hNative), CString(c.lpszExpected));
        EXPECT_EQ(fixture.edit.GetEditText(), CString(c.lpszExpected));
    }
}

TEST_F(Edit, PlainEditTakesPastedTextAsItIs)
{
    EditOnParent fixture;
    HWND hNative = fixture.Open();
    ASSERT_NE(hNative, nullptr);
    // A mix of letters, a non-ASCII character, digits and a dot. With no filter attribute, all of
    // it arrives unchanged.
    ASSERT_TRUE(SetClipboardText(TestHostWindow(), L"AB\x4e2d" L"1.5"));
    ::SendMessageW(hNative, WM_PASTE, 0, 0);
    EXPECT_EQ(fixture.edit.GetEditText(), CString(L"AB\x4e2d" L"1.5"));
}

TEST_F(Edit, MaxCharLimitsWhatCanBeTypedAndPasted)
{
    // maxchar counts characters: three are typed, then of the three pasted only the first fits,
    // which leaves four.
    EditOnParent fixture({ { L"maxchar", L"4" } });
    HWND hNative = fixture.Open();
    ASSERT_NE(hNative, nullptr);
    TypeChars(hNative, L"\x4e00\x4e8c\x4e09");
    ASSERT_TRUE(SetClipboardText(TestHostWindow(), L"\x56db\x4e94\x516d"));
    ::SendMessageW(hNative, WM_PASTE, 0, 0);
    EXPECT_EQ(fixture.edit.GetEditText(), CString(L"\x4e00\x4e8c\x4e09\x56db"));
}

TEST_F(Edit, PasswordFieldIsARealPasswordFieldAndIsNotLogged)
{
    EditOnParent fixture({ { L"password", L"true" } });
    HWND hNative = fixture.Open();
    ASSERT_NE(hNative, nullptr);
    // The native window itself carries the system's ES_PASSWORD style and masks with '*'.
    EXPECT_TRUE(::GetWindowLongW(hNative, GWL_STYLE) & ES_PASSWORD) << "the system's password style";
    EXPECT_EQ(::SendMessageW(hNative, EM_GETPASSWORDCHAR, 0, 0), L'*');
    TypeChars(hNative, L"s3cr3tPw");
    fixture.edit.OnFocus(FALSE);
    EXPECT_EQ(fixture.edit.GetEditText(), CString(L"s3cr3tPw"));
    // The system is released before the log is read, and m_pSystem is cleared so that the fixture
    // no longer points at the released system.
    DuiSystem::Release();
    m_pSystem = nullptr;
    // The typed password must not appear anywhere in the log file.
    EXPECT_EQ(TestFiles::ReadFile(m_strFolder + L"btn.log").find("s3cr3tPw"), std::string::npos);
}

TEST_F(Edit, NativeFontCarriesTraditionalChinese)
{
    EditOnParent fixture({ { L"fontwidth", L"14" } });
    ASSERT_NE(fixture.Open(), nullptr);
    LOGFONTW font {};
    ASSERT_NE(::GetObjectW(fixture.edit.GetEditFont(), sizeof(font), &font), 0);
    EXPECT_EQ(font.lfCharSet, CHINESEBIG5_CHARSET);
    // 14 * 18 / 12 = 21 in integer arithmetic, minus 2 gives a height of 19.
    EXPECT_EQ(font.lfHeight, 14 * 18 / 12 - 2) << "sizes above 12 are two pixels less";
    // The native edit must use the very font handle the control made, not a copy.
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(fixture.Native(), WM_GETFONT, 0, 0)),
        fixture.edit.GetEditFont());
}

TEST_F(Edit, EnterIsConsumedOnlyWhenTheEditWantsReturn)
{
    EditOnParent wants;
    wants.Open();
    // By default Enter is taken by the edit while Tab is not. With wantreturn set to false, Enter
    // is not taken either.
    EXPECT_TRUE(wants.edit.OnKeyDown(VK_RETURN, 1, 0));
    EXPECT_FALSE(wants.edit.OnKeyDown(VK_TAB, 1, 0));
    EditOnParent leaves({ { L"wantreturn", L"false" } });
    leaves.Open();
    EXPECT_FALSE(leaves.edit.OnKeyDown(VK_RETURN, 1, 0)) << "left to the dialog";
}

TEST_F(Edit, MovingTheEditDestroysTheNativeEditAndKeepsTheText)
{
    EditOnParent fixture;
    HWND hNative = fixture.Open();
    ASSERT_NE(hNative, nullptr);
    TypeChars(hNative, L"\x570b\x6cf0");
    // A new rectangle destroys the native window and moves its text into the title.
    fixture.edit.SetRect(CRect(20, 20, 220, 50));
    EXPECT_FALSE(::IsWindow(hNative));
    EXPECT_EQ(fixture.edit.GetEditWnd(), nullptr);
    EXPECT_EQ(fixture.edit.GetTitle(), CString(L"\x570b\x6cf0"));
    HWND hAgain = fixture.Open();
    ASSERT_NE(hAgain, nullptr);
    // Reopening fills the new native window from the title.
    EXPECT_EQ(WindowText(hAgain), CString(L"\x570b\x6cf0")) << "the next showing starts from the title";
}

TEST_F(Edit, ReadOnlyOrDisabledEditNeverOpensTheNativeEdit)
{
    // (50, 25) is inside kEditRect, yet neither the focus nor a click opens a native edit on a
    // read-only edit.
    EditOnParent readOnly({ { L"readonly", L"1" }, { L"title", L"x" } });
    EXPECT_EQ(readOnly.Open(), nullptr);
    readOnly.edit.OnLButtonDown(0, CPoint(50, 25));
    EXPECT_EQ(readOnly.Native(), nullptr);

    EditOnParent disabled;
    ASSERT_NE(disabled.Open(), nullptr);
    TypeChars(disabled.Native(), L"42");
    // Disabling destroys the native window, keeps the typed text and sets both side and frame
    // state to 3. A later ShowEditWnd still opens nothing.
    disabled.edit.SetDisable(TRUE);
    EXPECT_EQ(disabled.Native(), nullptr) << "disabling destroys the native edit";
    EXPECT_EQ(disabled.edit.GetTitle(), CString(L"42"));
    EXPECT_EQ(disabled.edit.GetSideState(), 3);
    EXPECT_EQ(disabled.edit.GetFrameState(), 3);
    disabled.edit.ShowEditWnd();
    EXPECT_EQ(disabled.Native(), nullptr);
}

TEST_F(Edit, WithoutSmallImageEveryClickLandsInTheTextArea)
{
    EditOnParent fixture;
    // With no small image the side rectangle is empty, so even (207, 25) at the right edge counts
    // as a text-area click.
    EXPECT_TRUE(fixture.edit.GetSmallImageRect().IsRectEmpty());
    const CPoint ptRightEdge(kEditRect.right - 3, 25);
    fixture.edit.OnLButtonDown(0, ptRightEdge);
    fixture.edit.OnLButtonUp(0, ptRightEdge);
    // Code 6 is sent twice with wParam 2, the text area: lParam 1 on the press and 2 on the
    // release. The side-button tests use wParam 1 instead.
    ASSERT_EQ(fixture.parent.m_messages.size(), 2u);
    EXPECT_EQ(fixture.parent.m_messages[0].uMsg, 6u);
    EXPECT_EQ(fixture.parent.m_messages[0].wParam, 2u);
    EXPECT_EQ(fixture.parent.m_messages[0].lParam, 1);
    EXPECT_EQ(fixture.parent.m_messages[1].wParam, 2u);
    EXPECT_EQ(fixture.parent.m_messages[1].lParam, 2);
    EXPECT_NE(fixture.Native(), nullptr) << "a click in the text area opens the native edit";
}

TEST_F(Edit, SideButtonOfFourFramesTogglesAndReports)
{
    EditOnParent fixture({ { L"small-image", L"btntest_pkg\\side4.png" } });
    ASSERT_TRUE(fixture.edit.IsSmallImageStrip());
    const CRect rcSmall = fixture.edit.GetSmallImageRect();
    // The side image is 16 by 16, ends 2 pixels inside the right edge and is centred on row 25: x
    // 192 to 208, y 17 to 33. The text area then ends at 210 - 16 - 3 = 191.
    EXPECT_EQ(rcSmall, CRect(kEditRect.right - 18, 17, kEditRect.right - 2, 33));
    EXPECT_EQ(fixture.edit.GetTextRect().right, kEditRect.right - 16 - 3);

    // Hovering the side button sets side state 1. A press sets 2 and toggles it active, and the
    // press and release report code 6 with wParam 1.
    fixture.edit.OnMouseMove(0, rcSmall.CenterPoint());
    EXPECT_EQ(fixture.edit.GetSideState(), 1);
    fixture.edit.OnLButtonDown(0, rcSmall.CenterPoint());
    EXPECT_TRUE(fixture.edit.IsActive());
    EXPECT_EQ(fixture.edit.GetSideState(), 2);
    fixture.edit.OnLButtonUp(0, rcSmall.CenterPoint());
    ASSERT_EQ(fixture.parent.m_messages.size(), 2u);
    EXPECT_EQ(fixture.parent.m_messages[0].wParam, 1u);
    EXPECT_EQ(fixture.parent.m_messages[0].lParam, 1);
    EXPECT_EQ(fixture.parent.m_messages[1].wParam, 1u);
    EXPECT_EQ(fixture.parent.m_messages[1].lParam, 2);

    // A second press turns it inactive again.
    fixture.edit.OnLButtonDown(0, rcSmall.CenterPoint());
    EXPECT_FALSE(fixture.edit.IsActive()) << "a second click toggles back";
    fixture.edit.OnLButtonUp(0, rcSmall.CenterPoint());
    fixture.parent.Clear();
    // Moving into the text area reports code 27 and returns the side state to 0.
    fixture.edit.OnMouseMove(0, CPoint(50, 25));
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 27 })) << "leaving the side button reports 27";
    EXPECT_EQ(fixture.edit.GetSideState(), 0);
}

TEST_F(Edit, ALatchedSideButtonKeepsItsLookUntilAPressElsewhereLetsItGo)
{
    EditOnParent fixture({ { L"small-image", L"btntest_pkg\\side4.png" } });
    const CPoint ptButton = fixture.edit.GetSmallImageRect().CenterPoint();
    const CPoint ptText(50, 25);
    enum Action { kMove, kDown, kUp };
    // One user action and what must follow it: the side and frame states, and the exact
    // notifications as (code, wParam, lParam) in order.
    struct Step
    {
        const char* pszWhat;
        Action action;
        CPoint point;
        int nSide;
        int nFrame;
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> codes;
    };
    // The steps run in order on one edit. The release leaves side state 2 and sets frame state 1,
    // and moves and releases outside keep that look. Only a press in the text, reported with
    // wParam 2, lets go: side state becomes 1 on the press and 0 on the release.
    const Step steps[] = {
        { "press on the button latches it", kDown, ptButton, 2, 0, { { 6, 1, 1 } } },
        { "release on it", kUp, ptButton, 2, 1, { { 6, 1, 2 } } },
        { "move over the text", kMove, ptText, 2, 1, {} },
        { "move out of the field", kMove, kOutside, 2, 1, { { 27, 1, 2 } } },
        { "release outside", kUp, kOutside, 2, 1, {} },
        { "press in the text lets go", kDown, ptText, 1, 1, { { 6, 2, 1 } } },
        { "release in the text", kUp, ptText, 0, 1, { { 6, 2, 2 } } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        // Cleared before each step so that only that step's notifications are compared.
        fixture.parent.Clear();
        if (step.action == kMove)
            fixture.edit.OnMouseMove(0, step.point);
        else if (step.action == kDown)
            fixture.edit.OnLButtonDown(0, step.point);
        else
            fixture.edit.OnLButtonUp(0, step.point);
        EXPECT_EQ(fixture.edit.GetSideState(), step.nSide);
        EXPECT_EQ(fixture.edit.GetFrameState(), step.nFrame);
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> codes;
        for (const TestParent::Message& message : fixture.parent.m_messages)
            codes.emplace_back(message.uMsg, message.wParam, message.lParam);
        EXPECT_EQ(codes, step.codes);
    }
}

TEST_F(Edit, SideButtonOfSquareFramesTracksHoverButTakesNoClicks)
{
    EditOnParent fixture({ { L"small-image", L"btntest_pkg\\side_sq.png" } });
    // A square image is not a strip. It hit-tests and takes the hover look, but a press gives no
    // code 6 and no toggle, while leaving still reports 27.
    EXPECT_FALSE(fixture.edit.IsSmallImageStrip());
    const CRect rcSmall = fixture.edit.GetSmallImageRect();
    EXPECT_EQ(rcSmall.Width(), 16);
    EXPECT_TRUE(fixture.edit.HitTestSmallImage(rcSmall.CenterPoint()));
    fixture.edit.OnMouseMove(0, rcSmall.CenterPoint());
    EXPECT_EQ(fixture.edit.GetSideState(), 1);
    fixture.edit.OnLButtonDown(0, rcSmall.CenterPoint());
    fixture.edit.OnLButtonUp(0, rcSmall.CenterPoint());
    EXPECT_FALSE(fixture.edit.IsActive());
    EXPECT_TRUE(fixture.parent.m_messages.empty()) << "no notification 6 from an inert side button";
    fixture.edit.OnMouseMove(0, kOutside);
    EXPECT_EQ(fixture.parent.Codes(), (std::vector<UINT> { 27 }));
}

TEST_F(Edit, EmptyEditShowsItsTipInThePlaceholderColour)
{
    // A red tip with font width 20 is drawn into a 230 by 60 memory target. More than 20 exact red
    // pixels inside kEditRect show that the tip was drawn.
    EditOnParent fixture({ { L"tip", L"\x2588\x2588\x2588" }, { L"crtip", L"255,0,0" }, { L"fontwidth", L"20" } });
    MemoryTarget target(230, 60);
    fixture.edit.Draw(target.DC(), CRect(0, 0, 230, 60));
    int nTipPixels = 0;
    for (int x = kEditRect.left; x < kEditRect.right; ++x) {
        for (int y = kEditRect.top; y < kEditRect.bottom; ++y)
            nTipPixels += (target.Pixel(x, y) == RGB(255, 0, 0)) ? 1 : 0;
    }
    EXPECT_GT(nTipPixels, 20);

    fixture.edit.SetTitle(L"x");
    // The target is refilled before the second draw so that no red pixel left from the tip can be
    // read at (22, 25).
    target.Fill(FrameColors::kBackground);
    fixture.edit.Draw(target.DC(), CRect(0, 0, 230, 60));
    EXPECT_NE(target.Pixel(kEditRect.left + 12, 25), RGB(255, 0, 0)) << "with a text, no tip";
}
