/*
 * Runs the login dialog. OnInit applies the hidden-password look, then fills the account and
 * password fields from the remembered-login file and checks their remember boxes. A login click
 * validates both fields and signs in through QRNGeneralLogin. On success it arms an end timer,
 * which OnTimer kills at its first tick. That tick clears what the remember boxes do not ask to
 * keep, publishes the account to the shared service info, saves the file and posts the dialog's
 * end with OK. m_bPasswordHidden is the single state behind the switch button, the edit's side
 * button and TogglePasswordVisible.
 */
#include "app/handlers/CDuiHandlerLogin.h"
#include "app/handlers/HandlerMessageLog.h"
#include "app/handlers/StartupExitConfirm.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CEdit.h"
#include "service/ClientGlobals.h"
#include "service/CRememberedLogin.h"
#include "service/QRN.h"
#include "service/QRNLogin.h"

namespace {

const wchar_t kEndTimerName[] = L"CDuiHandlerLogin.End";
const wchar_t kBoxCaption[] = L"訊息通知";

CStringW ModuleFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD nLength = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // When the path filled the whole buffer it may be cut short, so its length is taken as zero
    // and the folder comes back empty.
    CStringW strPath(szPath, nLength < MAX_PATH ? static_cast<int>(nLength) : 0);
    const int nSlash = strPath.ReverseFind(L'\\');
    // Example: C:\App\run.exe gives C:\App, and a path without any backslash gives an empty
    // string.
    return nSlash >= 0 ? strPath.Left(nSlash) : CStringW();
}

} // namespace

// construction

CDuiHandlerLogin::~CDuiHandlerLogin()
{
    if (m_nEndTimer)
        DuiSystem::Instance()->KillMainTimer(m_nEndTimer);
}

// attributes

CStringW CDuiHandlerLogin::GetLoginFilePath()
{
    // The program folder, never the current folder: a start from a shortcut or another
    // folder must find what the last run remembered.
    const CStringW strFolder = g_strProgramFolder.IsEmpty() ? ModuleFolder() : g_strProgramFolder;
    return strFolder + L"\\USER\\SET\\JXQLogin.ini";
}

// overridables

void CDuiHandlerLogin::OnInit()
{
    // Runs before the fields are filled, so the edit is already masked when a remembered password
    // is put into it.
    TogglePasswordVisible();
    LoadLoginSettings();
    if (!m_strAccount.IsEmpty()) {
        if (auto* pEdit = dynamic_cast<CControlBaseFont*>(GetControl(L"Login.ID.EdiUsername")))
            pEdit->SetControlTitle(m_strAccount);
        if (auto* pCheck = dynamic_cast<CDuiCheckButton*>(GetControl(L"Login.chkRemAcc")))
            pCheck->SetCheck(TRUE);
    }
    if (!m_strPassword.IsEmpty()) {
        if (auto* pEdit = dynamic_cast<CControlBaseFont*>(GetControl(L"Login.ID.EdiPwds")))
            pEdit->SetControlTitle(m_strPassword);
        if (auto* pCheck = dynamic_cast<CDuiCheckButton*>(GetControl(L"Login.chkRemPwds")))
            pCheck->SetCheck(TRUE);
    }
}

LONG CDuiHandlerLogin::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LogHandlerMessage(L"CDuiHandlerLogin", uID, strName, uMsg, wParam, lParam);
    if (strName == L"Login.btn.close" && uMsg == DuiKit::kNotifyClick) {
        ShowExitConfirm(m_pDuiObject);
        return 1;
    }
    if (strName == L"Login.btn.Login" && uMsg == DuiKit::kNotifyClick) {
        OnLoginButton();
        return 1;
    }
    if (strName == L"Login.btn.PwdsSeeSwitch" && uMsg == DuiKit::kNotifyClick) {
        // A click carries no side-button values: the switch turns the password over.
        m_bPasswordHidden = !m_bPasswordHidden;
        TogglePasswordVisible();
        return 1;
    }
    if (strName == L"Login.ID.EdiPwds" && (uMsg == DuiKit::kNotifyPart || uMsg == DuiKit::kNotifyEditMouse)) {
        OnPasswordSwitch(wParam, lParam);
        return 1;
    }
    if ((strName == L"Login.ID.EdiPwds" || strName == L"Login.ID.EdiUsername") && uMsg == DuiKit::kNotifyFocus) {
        // The edit reports losing the focus too; only gaining it selects the text.
        if (wParam)
            SelectEditText(strName);
        return 1;
    }
    return 0;
}

void CDuiHandlerLogin::OnTimer(UINT uTimerID, CString strTimerName)
{
    // Any other main timer, or a tick that arrives after the end timer was killed, is ignored.
    if (m_nEndTimer == 0 || uTimerID != m_nEndTimer || strTimerName != kEndTimerName)
        return;
    // The dialog ends with the message posted below; one tick does the end once.
    DuiSystem::Instance()->KillMainTimer(m_nEndTimer);
    m_nEndTimer = 0;
    OnLoginEnd();
}

// the steps

void CDuiHandlerLogin::OnLoginButton()
{
    // Signed in already: the dialog ends at the next tick.
    if (m_nEndTimer)
        return;
    if (auto* pEdit = dynamic_cast<CDuiEdit*>(GetControl(L"Login.ID.EdiUsername"))) {
        if (pEdit->GetEditText().IsEmpty()) {
            CDlgBase::DuiMessageBox(GetDialog(), L"帳號不能為空", kBoxCaption, 0);
            return;
        }
        m_strAccount = pEdit->GetTitle();
    }
    if (auto* pEdit = dynamic_cast<CDuiEdit*>(GetControl(L"Login.ID.EdiPwds"))) {
        const CString strPassword = pEdit->GetEditText();
        if (strPassword.IsEmpty()) {
            CDlgBase::DuiMessageBox(GetDialog(), L"密碼不能為空", kBoxCaption, 0);
            return;
        }
        m_strPassword = strPassword;
    }
    CStringW strError;
    // On failure the dialog stays open for another try, and the box shows strError as
    // QRNGeneralLogin left it.
    if (!QRNGeneralLogin(m_strAccount, m_strPassword, strError)) {
        CDlgBase::DuiMessageBox(GetDialog(), strError, kBoxCaption, MB_ICONHAND);
        return;
    }
    // The dialog does not end here but at the timer's tick. Meanwhile the non-zero m_nEndTimer
    // makes further login clicks return early.
    m_nEndTimer = DuiSystem::Instance()->SetMainTimer(500, kEndTimerName, 1);
}

void CDuiHandlerLogin::OnLoginEnd()
{
    // Turning off remember-account clears both values, so a password is never kept without its
    // account. When the account is kept, remember-password alone decides the password.
    if (!IsChecked(L"Login.chkRemAcc")) {
        m_strAccount.Empty();
        m_strPassword.Empty();
    }
    if (!IsChecked(L"Login.chkRemPwds"))
        m_strPassword.Empty();
    {
        QRN::CInfoLock lock;
        // The shared account is the remembered one: with remember-account off it becomes empty.
        QRN::g_qrnInfo.account = m_strAccount;
    }
    SaveLoginSettings();
    CDlgBase* pDialog = GetDialog();
    if (pDialog && ::IsWindow(pDialog->GetSafeHwnd()))
        pDialog->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
}

void CDuiHandlerLogin::SelectEditText(const CString& strControlName)
{
    auto* pEdit = dynamic_cast<CDuiEdit*>(GetControl(strControlName));
    if (!pEdit)
        return;
    // Without a native edit window, the control is made visible first and the window is fetched
    // again afterwards.
    if (!pEdit->GetEditWnd())
        pEdit->SetControlWndVisible(TRUE);
    if (CEdit* pWnd = pEdit->GetEditWnd()) {
        // The range 0 to -1 selects all of the text, and EM_SCROLLCARET brings the caret into
        // view.
        pWnd->SendMessage(EM_SETSEL, 0, -1);
        pWnd->SendMessage(EM_SCROLLCARET, 0, 0);
    }
}

void CDuiHandlerLogin::OnPasswordSwitch(WPARAM wParam, LPARAM lParam)
{
    // The side button shows the password while it is held and hides it on release.
    if (lParam == 2)
        m_bPasswordHidden = TRUE;
    else if (lParam == 1 && wParam == 1)
        m_bPasswordHidden = FALSE;
    // Any other wParam and lParam pair leaves the state as it was but still reapplies the look.
    TogglePasswordVisible();
}

void CDuiHandlerLogin::TogglePasswordVisible()
{
    if (auto* pEdit = dynamic_cast<CDuiEdit*>(GetControl(L"Login.ID.EdiPwds"))) {
        pEdit->SetAttribute(L"password", m_bPasswordHidden ? L"1" : L"0", TRUE);
        if (CEdit* pWnd = pEdit->GetEditWnd()) {
            // The side image shows the action on offer: the show-password image while the password
            // is hidden, the hide-password image while it is shown.
            pEdit->SetAttribute(L"small-image",
                m_bPasswordHidden ? L"skin:IDB_LOGIN_SHOW_PWD" : L"skin:IDB_LOGIN_HIDE_PWD", TRUE);
            // The attribute alone does not change a native window that already exists, so its
            // password character is set too; 0 shows the text plainly.
            pWnd->SendMessage(EM_SETPASSWORDCHAR, m_bPasswordHidden ? L'*' : 0, 0);
            ::InvalidateRect(pWnd->GetSafeHwnd(), nullptr, TRUE);
        }
        pEdit->UpdateControl(TRUE);
    }
    if (auto* pSwitch = dynamic_cast<CControlBaseFont*>(GetControl(L"Login.btn.PwdsSeeSwitch"))) {
        pSwitch->SetControlTitle(m_bPasswordHidden ? L"顯示密碼" : L"隱藏密碼");
        if (CControlBase* pRect = GetControl(L"Login.rect.PwdsSee")) {
            pRect->SetAttribute(L"color", m_bPasswordHidden ? L"0C8BCF" : L"A3AEB2", TRUE);
            pRect->UpdateControl(TRUE);
        }
    }
}

void CDuiHandlerLogin::LoadLoginSettings()
{
    const CRememberedLogin remembered(GetLoginFilePath());
    m_strAccount = remembered.ReadAccount();
    m_strPassword = remembered.ReadPassword();
}

void CDuiHandlerLogin::SaveLoginSettings()
{
    const CStringW strFile = GetLoginFilePath();
    // CreateDirectoryW makes one level only, so USER is made before USER\SET. The call fails for
    // an existing folder, and its result is not checked.
    const CStringW strFolder = strFile.Left(strFile.ReverseFind(L'\\'));
    ::CreateDirectoryW(strFolder.Left(strFolder.ReverseFind(L'\\')), nullptr);
    ::CreateDirectoryW(strFolder, nullptr);
    const CRememberedLogin remembered(strFile);
    remembered.WriteAccount(m_strAccount);
    remembered.WritePassword(m_strPassword);
}

// helpers

BOOL CDuiHandlerLogin::IsChecked(LPCWSTR lpszName)
{
    auto* pCheck = dynamic_cast<CDuiCheckButton*>(GetControl(lpszName));
    // A missing control counts as unchecked.
    return pCheck && pCheck->GetCheck();
}

CDlgBase* CDuiHandlerLogin::GetDialog() const
{
    // Null when m_pDuiObject is not a CDlgBase.
    return dynamic_cast<CDlgBase*>(m_pDuiObject);
}
