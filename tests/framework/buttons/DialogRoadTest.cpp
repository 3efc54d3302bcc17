/*
 * Runs a login form inside a real CDlgBase window. DuiSystem builds the dialog from inline XML,
 * and a LoginHandler registered on it logs each notification, by control name, into globals. The
 * test sends mouse and character messages straight to the dialog window and to the native edit
 * windows, and Pump drains the thread's queue after each step so that posted work runs before the
 * checks. Finally it reads the control states and the handler's log, including the text the
 * handler copied from both edits when the login button reported code 2.
 */
#include "ButtonsTestPackage.h"
#include "framework/windows/CDlgBase.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/controls/CDuiRadioButton.h"
#include "platform/CDialogTemplate.h"
#include "platform/CEdit.h"

namespace {

// Positions give x,y with separate width and height, which fixes the click points. For example,
// the login button spans 20..120 by 170..204, so (60,185) falls on it.
const wchar_t kLoginXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"420\" height=\"260\" crbk=\"F0F0F0\" wnd-drag=\"0\">"
    L" <body>"
    L"  <edit name=\"Login.ID.EdiUsername\" pos=\"20,20\" width=\"200\" height=\"30\""
    L"        image=\"btntest_pkg\\edit4.png\" tip=\"\x5e33\x865f\"/>"
    L"  <edit name=\"Login.ID.EdiPwds\" pos=\"20,60\" width=\"200\" height=\"30\" password=\"1\""
    L"        image=\"btntest_pkg\\edit4.png\"/>"
    L"  <chkbtn name=\"Login.chkRemAcc\" pos=\"20,100\" width=\"150\" height=\"20\""
    L"          image=\"btntest_pkg\\box6.png\" title=\"\x8a18\x4f4f\x5e33\x865f\"/>"
    L"  <radiobtn name=\"mode.quote\" pos=\"20,130\" width=\"100\" height=\"20\" group=\"mode\" check=\"true\""
    L"            image=\"btntest_pkg\\radio6.png\" title=\"\x884c\x60c5\"/>"
    L"  <radiobtn name=\"mode.trade\" pos=\"130,130\" width=\"100\" height=\"20\" group=\"mode\""
    L"            image=\"btntest_pkg\\radio6.png\" title=\"\x4ea4\x6613\"/>"
    L"  <imgbtn name=\"Login.btn.Login\" pos=\"20,170\" width=\"100\" height=\"34\""
    L"          image=\"btntest_pkg\\btn4.png\" title=\"\x767b\x5165\"/>"
    L" </body>"
    L"</dlg>";

struct Seen
{
    CString strName;
    UINT uMsg;
};

// Globals, because the handler is made with new and handed to DuiSystem, and the test reads its
// results without keeping a pointer to it.
std::vector<Seen> g_seen;
CString g_strAccount;
CString g_strPassword;

// The login dialog's handler: on the login button's click it reads both fields.
class LoginHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/) override
    {
        if (uMsg == 21)
            return 0;   // layout
        g_seen.push_back(Seen { strName, uMsg });
        if (strName == L"Login.btn.Login" && uMsg == 2) {
            // The casts rely on both names being edit elements in kLoginXml.
            g_strAccount = static_cast<CDuiEdit*>(GetControl(L"Login.ID.EdiUsername"))->GetEditText();
            g_strPassword = static_cast<CDuiEdit*>(GetControl(L"Login.ID.EdiPwds"))->GetEditText();
        }
        return 0;
    }
};

void Pump()
{
    MSG msg;
    // PM_REMOVE takes every waiting message for this thread until none is left, without blocking.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The window's own mouse messages, as the system sends them for a click at the point.
void MoveTo(HWND hWnd, CPoint pt)
{
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
}

void Click(HWND hWnd, CPoint pt)
{
    // The move comes first so that the control under the point is hot before the press, as with a
    // real mouse.
    MoveTo(hWnd, pt);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
}

bool SawClick(LPCTSTR lpszName, UINT uMsg)
{
    for (const Seen& seen : g_seen) {
        if (seen.strName == lpszName && seen.uMsg == uMsg)
            return true;
    }
    return false;
}

} // namespace

typedef ButtonsTest DialogRoad;

// The whole road in a real dialog: window messages reach the controls through the dialog's
// routing, the controls' notifications reach the dialog's handler, and the handler reads
// what was typed.
TEST_F(DialogRoad, LoginDialogTakesClicksAndTypedTextUpToItsHandler)
{
    g_seen.clear();
    // An empty template is registered under 102, the same number passed to CreateDuiDialog just
    // below.
    CDialogTemplate::Register(102, CDialogTemplate());
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kLoginXml, nullptr, L"login", FALSE, 102, TRUE);
    ASSERT_NE(pDialog, nullptr);
    DuiSystem::RegisterDuiHandler(pDialog, new LoginHandler, CString(), FALSE);
    HWND hWnd = pDialog->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hWnd));
    Pump();

    auto* pAccount = static_cast<CDuiEdit*>(pDialog->GetControl(CString(L"Login.ID.EdiUsername")));
    auto* pPassword = static_cast<CDuiEdit*>(pDialog->GetControl(CString(L"Login.ID.EdiPwds")));
    auto* pRemember = static_cast<CDuiCheckButton*>(pDialog->GetControl(CString(L"Login.chkRemAcc")));
    auto* pQuote = static_cast<CDuiRadioButton*>(pDialog->GetControl(CString(L"mode.quote")));
    auto* pTrade = static_cast<CDuiRadioButton*>(pDialog->GetControl(CString(L"mode.trade")));
    auto* pLogin = static_cast<CDuiButton*>(pDialog->GetControl(CString(L"Login.btn.Login")));
    ASSERT_TRUE(pAccount && pPassword && pRemember && pQuote && pTrade && pLogin);

    // Hover.
    MoveTo(hWnd, CPoint(60, 185));
    // 1 while over the login button. (400,240) is outside every control, so the state goes back to
    // 0.
    EXPECT_EQ(pLogin->GetButtonState(), 1);
    MoveTo(hWnd, CPoint(400, 240));
    EXPECT_EQ(pLogin->GetButtonState(), 0);

    // Typing into both fields.
    Click(hWnd, CPoint(100, 35));
    ASSERT_NE(pAccount->GetEditWnd(), nullptr) << "a click opens the native edit";
    const HWND hAccount = pAccount->GetEditWnd()->GetSafeHwnd();
    for (wchar_t ch : std::wstring(L"\x738b\x5c0f\x660e"))      // 王小明
        ::SendMessageW(hAccount, WM_CHAR, ch, 1);
    ::SendMessageW(hAccount, WM_IME_CHAR, 0x8001, 1);           // 耀
    // Clicking the password field at (100,75) moves the focus away, which hides the account's
    // native edit.
    Click(hWnd, CPoint(100, 75));
    EXPECT_FALSE(::IsWindowVisible(hAccount)) << "the account field lost the focus";
    ASSERT_NE(pPassword->GetEditWnd(), nullptr);
    for (wchar_t ch : std::wstring(L"pw1234"))
        ::SendMessageW(pPassword->GetEditWnd()->GetSafeHwnd(), WM_CHAR, ch, 1);

    // Check box, radio group, then the login button.
    Click(hWnd, CPoint(30, 110));
    EXPECT_TRUE(pRemember->GetCheck());
    Click(hWnd, CPoint(140, 140));
    EXPECT_TRUE(pTrade->GetCheck());
    EXPECT_FALSE(pQuote->GetCheck()) << "the group stays exclusive";
    Click(hWnd, CPoint(60, 185));

    EXPECT_TRUE(SawClick(L"Login.chkRemAcc", 2));
    EXPECT_TRUE(SawClick(L"mode.trade", 2));
    EXPECT_TRUE(SawClick(L"Login.ID.EdiUsername", 6));
    EXPECT_TRUE(SawClick(L"Login.btn.Login", 1));
    // ASSERT, because the two text checks below only mean something if the handler ran on code 2
    // from the login button.
    ASSERT_TRUE(SawClick(L"Login.btn.Login", 2));
    // The three WM_CHAR characters followed by the WM_IME_CHAR one, in the order they were sent.
    EXPECT_EQ(g_strAccount, CString(L"\x738b\x5c0f\x660e\x8001"));
    EXPECT_EQ(g_strPassword, CString(L"pw1234"));
}
