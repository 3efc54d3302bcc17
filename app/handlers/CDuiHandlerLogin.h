#pragma once
#include "framework/runtime/CDuiHandler.h"

class CDlgBase;

// The login dialog "dlg_login": fills the remembered account and password, checks the
// input, signs in through the service, shows or hides the password, and on success keeps
// what the user asked to remember (the password protected for the Windows user) and ends
// the dialog with OK.
// The remembered-login file is "USER\SET\JXQLogin.ini" under the program folder.
class CDuiHandlerLogin : public CDuiHandler
{
public:
    // construction
    CDuiHandlerLogin() = default;
    ~CDuiHandlerLogin() override;

    // attributes
    BOOL IsPasswordHidden() const { return m_bPasswordHidden; }
    static CStringW GetLoginFilePath();

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerLogin"; }

private:
    void OnLoginButton();
    void OnLoginEnd();
    void SelectEditText(const CString& strControlName);
    void OnPasswordSwitch(WPARAM wParam, LPARAM lParam);
    void TogglePasswordVisible();
    void LoadLoginSettings();
    void SaveLoginSettings();
    BOOL IsChecked(LPCWSTR lpszName);
    CDlgBase* GetDialog() const;

    // state
    UINT m_nEndTimer { 0 };
    BOOL m_bPasswordHidden { TRUE };
    CStringW m_strAccount;
    CStringW m_strPassword;
};
