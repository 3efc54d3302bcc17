// The login dialog against the stand-in service: sign-in, the service's refusal, empty
// fields, the remembered login across runs, forgetting it, and the password switch.
#include "StartupTestKit.h"
#include "ServiceTestSupport.h"
#include "app/handlers/CDuiHandlerLogin.h"
#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CEdit.h"
#include "service/CRememberedLogin.h"
#include "service/CTextCodec.h"
#include "service/CredentialCipher.h"
#include "service/QRN.h"
#include "service/QRNInfo.h"
#include <gtest/gtest.h>

using namespace StartupTestKit;

namespace {

CDlgBase* LoginDialog()
{
    return DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_login");
}

CControlBase* Control(const wchar_t* pszName)
{
    CDlgBase* pDialog = LoginDialog();
    return pDialog ? pDialog->GetControl(pszName) : nullptr;
}

// Null when the control is absent or is not a CDuiEdit.
CDuiEdit* Edit(const wchar_t* pszName)
{
    return dynamic_cast<CDuiEdit*>(Control(pszName));
}

bool Checked(const wchar_t* pszName)
{
    // A missing control, or one that is not a CDuiCheckButton, reads as unchecked.
    auto* pCheck = dynamic_cast<CDuiCheckButton*>(Control(pszName));
    return pCheck && pCheck->GetCheck();
}

void Click(const wchar_t* pszName)
{
    ClickControl(LoginDialog(), Control(pszName));
}

bool EditFocused(const wchar_t* pszName)
{
    CDuiEdit* pEdit = Edit(pszName);
    // False while the edit has no native edit window or focus is elsewhere. Fill waits on this
    // before typing, because typed keys go to the focused window.
    return pEdit && pEdit->GetEditWnd() && ::GetFocus() == pEdit->GetEditWnd()->GetSafeHwnd();
}

CStringW Remembered(const wchar_t* pszKey)
{
    // Reads one [LOGIN] key of USER\SET\JXQLogin.ini under the program folder into a
    // 2048-character buffer. An absent key gives "<missing>", while a key with an empty value
    // gives "".
    wchar_t szValue[2048] = {};
    ::GetPrivateProfileStringW(L"LOGIN", pszKey, L"<missing>", szValue, 2048,
        (ProgramFolder() + L"USER\\SET\\JXQLogin.ini").c_str());
    return szValue;
}

class LoginDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pSystem = StartFramework(); }
    void TearDown() override
    {
        StopFramework();
        ResetServiceState();
    }
    // Same order as the license test: a fresh folder for the tag, cleared service state, then the
    // info call that sign-in needs.
    void Connect(const std::string& strTag)
    {
        ResetProgramFolder(strTag);
        ResetServiceState();
        CStringW strCode;
        ASSERT_TRUE(QRNGetInfo(strCode));
    }
    // Types the text into the edit after clicking it, replacing what it held.
    static void Fill(Script& script, const wchar_t* pszEdit, const std::wstring& strText)
    {
        // Two steps: click the edit once the dialog is up, then type only when its native edit
        // holds focus. pszEdit is captured as a pointer and is expected to point to a string
        // literal.
        script.Then("click " + CTextCodec::ToUtf8(pszEdit), [] { return LoginDialog() != nullptr; },
                  [pszEdit] { Click(pszEdit); })
            .Then("type into " + CTextCodec::ToUtf8(pszEdit), [pszEdit] { return EditFocused(pszEdit); },
                [strText] {
                    // End followed by 24 backspaces removes at most 24 characters before the
                    // caret, then the new text is typed.
                    PressKey(VK_END);
                    for (int i = 0; i < 24; ++i)
                        PressKey(VK_BACK);
                    TypeText(strText);
                });
    }
    static int Run(Script& script)
    {
        // Started before the modal run, so the steps fire while RunDialog waits; the dialog's
        // result is returned.
        script.Start();
        return RunDialog(L"dlg_login", new CDuiHandlerLogin);
    }
    static void Leave(Script& script)
    {
        // Close asks for confirmation, and OK on that box makes the run end with 7.
        script.Then("close", [] { return LoginDialog() != nullptr; }, [] { Click(L"Login.btn.close"); })
            .AnswerBox(L"確認是否要離開程式", L"button.ok");
    }
    DuiSystem* m_pSystem { nullptr };
};

} // namespace

TEST_F(LoginDialogTest, RememberedLoginComesBackAndUncheckingForgetsIt)
{
    Connect(StandIn::UniqueTag("login-remember"));
    Script first;
    Fill(first, L"Login.ID.EdiUsername", L"demo");
    Fill(first, L"Login.ID.EdiPwds", L"demo1234");
    // The condition is always true, so this step follows the typing at once; the second box is
    // clicked only after the first reads as checked.
    first.Then("check both", [] { return true; }, [] { Click(L"Login.chkRemAcc"); })
        .Then("check the second", [] { return Checked(L"Login.chkRemAcc"); }, [] { Click(L"Login.chkRemPwds"); })
        .Then("sign in", [settled = PictureSettled(&LoginDialog)]() mutable { return Checked(L"Login.chkRemPwds") && settled(); }, [] {
            SaveScreenshot(LoginDialog(), L"startup_login");
            Click(L"Login.btn.Login");
        });
    EXPECT_EQ(1, Run(first));
    EXPECT_EQ("", first.Failure());
    // A successful sign-in leaves the account in the global service info.
    EXPECT_STREQ(L"demo", QRN::g_qrnInfo.account.GetString());
    const CStringW strStoredAccount = Remembered(L"LOGIN_ID");
    // The stored account must differ from the plain text and must decrypt back to it with
    // DecryptStringW.
    EXPECT_STRNE(L"demo", strStoredAccount.GetString()) << "the account was stored in clear";
    EXPECT_STREQ(L"demo", DecryptStringW(strStoredAccount).GetString());
    const CStringW strStoredPassword = Remembered(L"LOGIN_ID_PWD");
    CStringW strPassword;
    // The password is held in another form than the account: it must open with
    // CRememberedLogin::UnprotectPassword.
    EXPECT_TRUE(CRememberedLogin::UnprotectPassword(strStoredPassword, strPassword))
        << "the password is not protected for the user: " << CTextCodec::ToUtf8(strStoredPassword);
    EXPECT_STREQ(L"demo1234", strPassword.GetString());
    // The file must be written under the program folder, not relative to the current directory.
    wchar_t szCurrent[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szCurrent);
    EXPECT_FALSE(FileExists(CStringW(szCurrent) + L"\\USER\\SET\\JXQLogin.ini")) << "written in the current folder";

    // The next start shows both and both boxes checked; unchecking them forgets both.
    Script second;
    bool bFilled = false;
    second.Then("the remembered login is shown", [] { return Edit(L"Login.ID.EdiPwds") != nullptr; }, [&] {
              // Recorded inside the action and checked after the run, since the run must first end
              // before EXPECTs about it can be judged.
              bFilled = Edit(L"Login.ID.EdiUsername")->GetTitle() == L"demo" && Edit(L"Login.ID.EdiPwds")->GetTitle() == L"demo1234"
                  && Checked(L"Login.chkRemAcc") && Checked(L"Login.chkRemPwds");
              Click(L"Login.chkRemAcc");
          })
        .Then("uncheck the second", [] { return !Checked(L"Login.chkRemAcc"); }, [] { Click(L"Login.chkRemPwds"); })
        .Then("sign in", [] { return !Checked(L"Login.chkRemPwds"); }, [] { Click(L"Login.btn.Login"); });
    EXPECT_EQ(1, Run(second));
    EXPECT_EQ("", second.Failure());
    EXPECT_TRUE(bFilled) << "the remembered account and password did not come back";
    // "<missing>" rather than "" shows that unchecking deleted the keys instead of blanking them.
    EXPECT_STREQ(L"<missing>", Remembered(L"LOGIN_ID").GetString()) << "unchecked, yet the account stays remembered";
    EXPECT_STREQ(L"<missing>", Remembered(L"LOGIN_ID_PWD").GetString());

    Script third;
    bool bEmpty = false;
    // A third start: the forgotten login must leave the user name empty and the account box
    // unchecked, and then the dialog is left with 7.
    third.Then("nothing is filled", [] { return Edit(L"Login.ID.EdiPwds") != nullptr; }, [&] {
        bEmpty = Edit(L"Login.ID.EdiUsername")->GetTitle().IsEmpty() && !Checked(L"Login.chkRemAcc");
    });
    Leave(third);
    EXPECT_EQ(7, Run(third));
    EXPECT_TRUE(bEmpty);
}

TEST_F(LoginDialogTest, RefusedAndEmptyInputKeepTheDialogOpenWithTheirMessages)
{
    Connect(StandIn::UniqueTag("login-refused"));
    Script script;
    script.Then("sign in with nothing", [] { return LoginDialog() != nullptr; }, [] { Click(L"Login.btn.Login"); })
        .AnswerBox(L"帳號不能為空", L"button.ok");
    Fill(script, L"Login.ID.EdiUsername", L"demo");
    script.Then("sign in without a password", [] { return true; }, [] { Click(L"Login.btn.Login"); })
        .AnswerBox(L"密碼不能為空", L"button.ok");
    Fill(script, L"Login.ID.EdiPwds", L"wrong-password");
    script.Then("sign in with a wrong password", [] { return true; }, [] { Click(L"Login.btn.Login"); })
        .AnswerBox(L"帳號或密碼錯誤", L"button.ok");
    Leave(script);
    EXPECT_EQ(7, Run(script));
    EXPECT_EQ("", script.Failure());
    // Four boxes: the three refusals, then the exit confirmation added by Leave.
    ASSERT_EQ(4u, script.Boxes().size());
    EXPECT_STREQ(L"帳號不能為空", script.Boxes()[0].GetString());
    EXPECT_STREQ(L"密碼不能為空", script.Boxes()[1].GetString());
    EXPECT_GE(script.Boxes()[2].Find(L"錯誤代碼為：40001"), 0) << CTextCodec::ToUtf8(script.Boxes()[2]);
    // A refused sign-in stores no account.
    EXPECT_STREQ(L"<missing>", Remembered(L"LOGIN_ID").GetString());
}

TEST_F(LoginDialogTest, SwitchAndHeldSideButtonShowThePassword)
{
    Connect(StandIn::UniqueTag("login-show"));
    struct Seen
    {
        BOOL bPassword;
        CString strSwitch;
    };
    std::vector<Seen> seen;
    // A snapshot of whether the edit masks its text, together with the switch's title, taken
    // before each action and once at the end.
    auto record = [&seen] {
        seen.push_back(Seen { Edit(L"Login.ID.EdiPwds")->IsPassword(),
            dynamic_cast<CControlBaseFont*>(Control(L"Login.btn.PwdsSeeSwitch"))->GetTitle() });
    };
    Script script;
    Fill(script, L"Login.ID.EdiPwds", L"secret");
    // The condition is always true, so the first snapshot shows the state right after typing.
    script.Then("switch", [] { return true; }, [&] { record(); Click(L"Login.btn.PwdsSeeSwitch"); })
        .Then("switch back", [] { return !Edit(L"Login.ID.EdiPwds")->IsPassword(); }, [&] {
            record();
            Click(L"Login.btn.PwdsSeeSwitch");
        })
        .Then("hold the side button", [] { return Edit(L"Login.ID.EdiPwds")->IsPassword(); }, [&] {
            record();
            // Presses and holds at the centre of the edit's small image; the next step waits for
            // the text to show, and then the press is released with false.
            PressAt(LoginDialog(), Edit(L"Login.ID.EdiPwds")->GetSmallImageRect().CenterPoint(), true);
        })
        .Then("release it", [] { return !Edit(L"Login.ID.EdiPwds")->IsPassword(); }, [&] {
            record();
            PressAt(LoginDialog(), Edit(L"Login.ID.EdiPwds")->GetSmallImageRect().CenterPoint(), false);
        })
        .Then("hidden again", [] { return Edit(L"Login.ID.EdiPwds")->IsPassword(); }, [&] { record(); });
    Leave(script);
    EXPECT_EQ(7, Run(script));
    EXPECT_EQ("", script.Failure());
    // Five snapshots alternate: masked with "顯示密碼", shown with "隱藏密碼". Holding the side button
    // shows the text just as the switch does.
    const std::vector<Seen> expected = {
        { TRUE, L"顯示密碼" }, { FALSE, L"隱藏密碼" }, { TRUE, L"顯示密碼" }, { FALSE, L"隱藏密碼" }, { TRUE, L"顯示密碼" },
    };
    ASSERT_EQ(expected.size(), seen.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].bPassword, seen[i].bPassword) << "step " << i;
        EXPECT_STREQ(expected[i].strSwitch.GetString(), seen[i].strSwitch.GetString()) << "step " << i;
    }
}

TEST_F(LoginDialogTest, RememberedPasswordOfAnEarlierBuildShowsOnceProtectedAndAnUnreadableOneNever)
{
    Connect(StandIn::UniqueTag("login-stored"));
    const std::wstring strFile = ProgramFolder() + L"USER\\SET\\JXQLogin.ini";
    ::CreateDirectoryW((ProgramFolder() + L"USER").c_str(), nullptr);
    ::CreateDirectoryW((ProgramFolder() + L"USER\\SET").c_str(), nullptr);
    const struct
    {
        const char* pszName;
        CStringW strStored;
        const wchar_t* pszShown;
    } cases[] = {
        // An earlier build's cipher form: shown, and the file holds the protected form after.
        { "earlier build", EncryptStringW(L"demo1234"), L"demo1234" },
        // Another user's or a damaged value: never shown, and gone from the file.
        { "unreadable", L"dpapi:AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA", L"" },
    };
    // Each case rewrites both keys before its run, so the previous case's rewrite or deletion does
    // not carry over; the account is always written with EncryptStringW.
    for (const auto& c : cases) {
        ::WritePrivateProfileStringW(L"LOGIN", L"LOGIN_ID", EncryptStringW(L"demo"), strFile.c_str());
        ::WritePrivateProfileStringW(L"LOGIN", L"LOGIN_ID_PWD", c.strStored, strFile.c_str());
        CString strAccount, strPassword;
        // Starts true, so the unreadable case, which expects false, fails if the reading step
        // never runs.
        bool bPasswordChecked = true;
        Script script;
        script.Then("the remembered login is read", [] { return Edit(L"Login.ID.EdiPwds") != nullptr; }, [&] {
            strAccount = Edit(L"Login.ID.EdiUsername")->GetTitle();
            strPassword = Edit(L"Login.ID.EdiPwds")->GetTitle();
            bPasswordChecked = Checked(L"Login.chkRemPwds");
        });
        Leave(script);
        EXPECT_EQ(7, Run(script)) << c.pszName;
        EXPECT_EQ("", script.Failure()) << c.pszName;
        EXPECT_STREQ(L"demo", strAccount.GetString()) << c.pszName;
        EXPECT_STREQ(c.pszShown, strPassword.GetString()) << c.pszName;
        // A non-empty expected password means the remember-password box must be checked; L"" gives
        // false.
        EXPECT_EQ(*c.pszShown != 0, bPasswordChecked) << c.pszName;
        const CStringW strAfter = Remembered(L"LOGIN_ID_PWD");
        // A shown password must now open with UnprotectPassword, which means the file was
        // rewritten; an unreadable one must be deleted, not left in place.
        if (*c.pszShown) {
            CStringW strOpened;
            EXPECT_TRUE(CRememberedLogin::UnprotectPassword(strAfter, strOpened)) << c.pszName << ": " << CTextCodec::ToUtf8(strAfter);
            EXPECT_STREQ(c.pszShown, strOpened.GetString()) << c.pszName;
        } else {
            EXPECT_STREQ(L"<missing>", strAfter.GetString()) << c.pszName << ": the unreadable value stays in the file";
        }
    }
}
