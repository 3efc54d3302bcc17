// The login dialog of the staged package as a user meets it: real clicks and real typing
// into its two fields, and what the screen then shows of the field the focus left.
#include "MessagePump.h"
#include "SkinTestKit.h"
#include "TestImages.h"
#include "TestInput.h"
#include "app/handlers/CDuiHandlerLogin.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "platform/CEdit.h"
#include <gtest/gtest.h>

using namespace SkinTestKit;

namespace {

// The skin's text colour (1F2933) and hint colour (9AA5B1) in the fields.
struct FieldPixels
{
    int nTextColumns { 0 };     // columns that hold text pixels: a caret holds one or two
    int nHint { 0 };            // pixels of the hint's colour (the text's soft edges too)
};

FieldPixels CountFieldPixels(const TestImages::ScreenGrab& grab, CRect rcText)
{
    FieldPixels count;
    for (int x = rcText.left; x < rcText.right; ++x) {
        bool bText = false;
        for (int y = rcText.top; y < rcText.bottom; ++y) {
            const COLORREF cr = grab.Pixel(x, y);
            const int r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
            // Darker than the hint can be: the hint on white is 9AA5B1 or lighter.
            bText = bText || (r < 0x80 && g < 0x88 && b < 0x90);
            count.nHint += (abs(r - 0x9A) < 14 && abs(g - 0xA5) < 14 && abs(b - 0xB1) < 14) ? 1 : 0;
        }
        count.nTextColumns += bText ? 1 : 0;
    }
    return count;
}

CString NativeText(CDuiEdit* pEdit)
{
    CString strText;
    if (pEdit->GetEditWnd())
        pEdit->GetEditWnd()->GetWindowText(strText);
    return strText;
}

// Neither the window nor a child window waits to be painted.
bool Painted(HWND hWnd)
{
    if (::GetUpdateRect(hWnd, nullptr, FALSE))
        return false;
    for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (::GetUpdateRect(hChild, nullptr, FALSE))
            return false;
    }
    return true;
}

bool NativeFocused(CDuiEdit* pEdit)
{
    return pEdit->GetEditWnd() && ::GetFocus() == pEdit->GetEditWnd()->GetSafeHwnd();
}

class LoginSkinTest : public SkinTest
{
protected:
    void SetUp() override { LoadPackage(L"Zelo.ui"); }

    // A real click into the field, then the text typed into its native edit.
    static void TypeInto(HWND hWnd, CDuiEdit* pEdit, const std::wstring& strText)
    {
        ClickInto(hWnd, pEdit);
        TestInput::TypeText(strText);
        ASSERT_TRUE(MessagePump::RunUntil([pEdit, strText] { return NativeText(pEdit) == strText.c_str(); }, 5000));
    }

    // The pointer comes over the field and the dialog paints what that changed (the field
    // it left drawn anew) before the click arrives, as with a user's hand on the mouse.
    static void ClickInto(HWND hWnd, CDuiEdit* pEdit)
    {
        CPoint pt = pEdit->GetTextRect().CenterPoint();
        ::ClientToScreen(hWnd, &pt);
        ::SetCursorPos(pt.x, pt.y);
        TestInput::Send({ TestInput::MouseAt(pt, 0) });
        ASSERT_TRUE(MessagePump::RunUntil([hWnd, pEdit] {
            return pEdit->GetFrameState() != 0 && Painted(hWnd);
        }, 5000)) << "the pointer over the field";
        TestInput::ClickAt(hWnd, pEdit->GetTextRect().CenterPoint());
        ASSERT_TRUE(MessagePump::RunUntil([pEdit] { return NativeFocused(pEdit); }, 5000)) << "the click opens it";
    }

    // Waits until the screen shows the field's text; its hint, lighter than any text,
    // leaves no text columns.
    static void ExpectTextInView(HWND hWnd, CDuiEdit* pEdit, const char* pszWhat)
    {
        TestImages::ScreenGrab grab;
        FieldPixels seen;
        const bool bShown = MessagePump::RunUntil([&] {
            if (!Painted(hWnd))
                return false;
            seen = grab.Take(hWnd) ? CountFieldPixels(grab, pEdit->GetTextRect()) : FieldPixels();
            return seen.nTextColumns > 20;
        }, 3000);
        EXPECT_TRUE(bShown) << pszWhat << ": text columns " << seen.nTextColumns << ", hint pixels " << seen.nHint;
    }
};

} // namespace

TEST_F(LoginSkinTest, TypedAccountAndPasswordStayInViewWhenTheFocusMoves)
{
    CDlgBase* pDialog = Build(L"dlg_login");
    ASSERT_NE(pDialog, nullptr);
    DuiSystem::RegisterDuiHandler(pDialog, new CDuiHandlerLogin, CString(), TRUE);
    const HWND hWnd = pDialog->GetSafeHwnd();
    auto* pAccount = dynamic_cast<CDuiEdit*>(pDialog->GetControl(CString(L"Login.ID.EdiUsername")));
    auto* pPassword = dynamic_cast<CDuiEdit*>(pDialog->GetControl(CString(L"Login.ID.EdiPwds")));
    ASSERT_TRUE(pAccount && pPassword);
    ::SetForegroundWindow(hWnd);
    ASSERT_TRUE(MessagePump::RunUntil([hWnd] { return ::GetForegroundWindow() == hWnd; }, 5000));

    TypeInto(hWnd, pAccount, L"A123456789");
    TypeInto(hWnd, pPassword, L"secret88");
    ExpectTextInView(hWnd, pAccount, "the account after the password took the focus");
    ScreenshotWindow(hWnd, L"login_typed_account.png");

    ClickInto(hWnd, pAccount);
    ExpectTextInView(hWnd, pPassword, "the password mask after the account took the focus back");
    ScreenshotWindow(hWnd, L"login_typed_password.png");
    EXPECT_EQ(pAccount->GetEditText(), CString(L"A123456789"));
    EXPECT_EQ(pPassword->GetEditText(), CString(L"secret88"));
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}
