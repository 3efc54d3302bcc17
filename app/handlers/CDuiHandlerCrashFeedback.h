#pragma once
// The crash feedback dialog "win_crash_feedback": an apology with the time of the crash, the
// user's description with its counter, and "send", which posts the description with the
// user's name, phone and e-mail and the dump's MD5 to the feedback server's "/feedback".
#include "framework/runtime/CDuiHandler.h"

class CDuiEdit;
class CControlBase;

class CDuiHandlerCrashFeedback : public CDuiHandler
{
public:
    // construction. The first text is not used; tail is the crash's "/exception" form, which
    // ends the feedback form.
    CDuiHandlerCrashFeedback(CDuiObject* pDialog, UINT nUnused, CString strFirst, CString strMd5, CString strTail);
    ~CDuiHandlerCrashFeedback() override = default;

    // Runs the dialog modally on the current DuiSystem and removes dialog and handler after;
    // the crash-report run's way to show it (PFN_SHOW_CRASH_FEEDBACK).
    static void ShowFeedbackDialog(const CStringW& productCode, const CStringW& md5, const CStringW& tail);

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerCrashFeedback"; }

private:
    void UpdateCounter();
    void Send();
    void ShowSendError();
    void EndDialog(WPARAM nResult);
    CString EditText(CDuiEdit* pEdit) const;

    // state
    CString m_strFirst;
    CString m_strMd5;
    CString m_strTail;
    CControlBase* m_pSend { nullptr };
    CControlBase* m_pCancel { nullptr };
    CDuiEdit* m_pFeedback { nullptr };
    CControlBase* m_pWordCount { nullptr };
    CDuiEdit* m_pName { nullptr };
    CDuiEdit* m_pPhone { nullptr };
    CDuiEdit* m_pMail { nullptr };
};
