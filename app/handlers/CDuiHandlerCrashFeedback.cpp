/*
 * Handler of the crash feedback dialog. ShowFeedbackDialog creates the dialog, binds a new handler
 * to it, runs it modally and removes it afterwards. OnInit keeps the controls, taking edits only
 * when they report class "edit", and fills the apology and crash-time texts. OnDuiMessage sends
 * button presses on send and cancel to Send and EndDialog, and key releases in the description to
 * UpdateCounter. Send posts the form only when the description is not empty. When the post fails,
 * the dialog stays open with an error text, so the user can send again.
 */
#include "app/handlers/CDuiHandlerCrashFeedback.h"
#include "app/handlers/HandlerMessageLog.h"

#include <cstdio>

#include "framework/DuiDefines.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "service/FeedbackClient.h"

namespace {

const wchar_t kApology[] =
    L"親愛的用戶您好，Kestrava執行時發生錯誤，對此造成您的不便深感抱歉\n"
    L"。我們已經產生此問題的錯誤報告，希望您傳送錯誤回報，協助我們解決\n"
    L"此問題並改善。";
const wchar_t kSendFailed[] = L"錯誤回報傳送失敗，請確認網路連線後再按一次「傳送回報」。";

// Casting only after the class check means a control of another kind under that name gives null,
// which EditText and the later uses skip.
CDuiEdit* AsEdit(CControlBase* pControl)
{
    return pControl && pControl->IsClass(L"edit") ? static_cast<CDuiEdit*>(pControl) : nullptr;
}

// Controls that are not "controlfont" keep their title.
void SetControlTitle(CControlBase* pControl, const CString& strTitle)
{
    if (pControl && pControl->IsClass(L"controlfont"))
        static_cast<CControlBaseFont*>(pControl)->SetTitle(strTitle);
}

} // namespace

CDuiHandlerCrashFeedback::CDuiHandlerCrashFeedback(CDuiObject* pDialog, UINT /*nUnused*/, CString strFirst,
                                                   CString strMd5, CString strTail)
    : m_strFirst(strFirst), m_strMd5(strMd5), m_strTail(strTail)
{
    // EndDialog reads m_pDuiObject to find the dialog it ends.
    m_pDuiObject = pDialog;
}

void CDuiHandlerCrashFeedback::ShowFeedbackDialog(const CStringW& productCode, const CStringW& md5,
                                                  const CStringW& tail)
{
    // Without a DuiSystem instance no dialog is shown.
    if (DuiSystem::Instance() == nullptr)
        return;
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(L"win_crash_feedback", nullptr, CString(), TRUE, 0, TRUE);
    if (pDialog == nullptr)
        return;
    auto* pHandler = new CDuiHandlerCrashFeedback(pDialog, 0, productCode, md5, tail);
    // Initialised by the dialog once its controls exist.
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    // DoModal blocks until the dialog ends; only then is it removed.
    pDialog->DoModal();
    // The handler goes with its dialog.
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}

void CDuiHandlerCrashFeedback::OnInit()
{
    m_pSend = GetControl(L"crash.feedback.button.send");
    m_pCancel = GetControl(L"crash.feedback.button.cancel");
    m_pFeedback = AsEdit(GetControl(L"crash.feedback.edit.feedback"));
    m_pWordCount = GetControl(L"crash.feedback.edit.wordcount");
    m_pName = AsEdit(GetControl(L"crash.feedback.edit.name"));
    m_pPhone = AsEdit(GetControl(L"crash.feedback.edit.phone"));
    m_pMail = AsEdit(GetControl(L"crash.feedback.edit.mail"));

    // The time the dialog opens is shown as the time of the crash.
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    CString strTime;
    strTime.Format(L"%04d/%02d/%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                   now.wSecond);
    SetControlTitle(GetControl(L"crash.feedback.edit.tex1"), kApology);
    SetControlTitle(GetControl(L"crash.feedback.edit.tex2"), L"問題發生時間：" + strTime + L"\n問題發生描述：");
    if (m_pFeedback)
        m_pFeedback->SetAttribute(L"tabstop", L"0", FALSE);
}

LONG CDuiHandlerCrashFeedback::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    LogHandlerMessage(L"CDuiHandlerCrashFeedback", uID, strName, uMsg, wParam, lParam);
    // Only button-down notifications act; other notifications from these buttons fall through and
    // return 0.
    if (strName == L"crash.feedback.button.send" && uMsg == DuiKit::kNotifyDown)
    {
        Send();
        return 1;
    }
    if (strName == L"crash.feedback.button.cancel" && uMsg == DuiKit::kNotifyDown)
    {
        EndDialog(DuiKit::kEndCancel);
        return 1;
    }
    if (strName == L"crash.feedback.edit.feedback" && uMsg == DuiKit::kNotifyKeyUp)
    {
        UpdateCounter();
        return 1;
    }
    return 0;
}

CString CDuiHandlerCrashFeedback::EditText(CDuiEdit* pEdit) const
{
    return pEdit ? pEdit->GetEditText() : CString();
}

void CDuiHandlerCrashFeedback::UpdateCounter()
{
    CString strCount;
    // The count is the length of the current text: 12 characters show as "(12/300)".
    strCount.Format(L"(%d/300)", EditText(m_pFeedback).GetLength());
    SetControlTitle(m_pWordCount, strCount);
}

void CDuiHandlerCrashFeedback::Send()
{
    // An empty description ends the dialog with OK without posting anything.
    const CString strFeedback = EditText(m_pFeedback);
    if (!strFeedback.IsEmpty())
    {
        // The form holds the user's name, phone and e-mail: it is neither printed nor logged.
        std::printf("post feedback: MD5=%ls\n", m_strMd5.GetString());
        // On failure the handler returns before EndDialog, so the dialog stays up with the error
        // shown.
        if (!PostFeedbackForm(m_strMd5, strFeedback, EditText(m_pName), EditText(m_pPhone), EditText(m_pMail),
                              m_strTail))
        {
            ShowSendError();
            return;
        }
    }
    EndDialog(DuiKit::kEndOK);
}

void CDuiHandlerCrashFeedback::ShowSendError()
{
    // A dialog without the error control only logs the failure.
    CControlBase* pError = GetControl(L"crash.feedback.text.error");
    if (pError == nullptr)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiHandlerCrashFeedback: the feedback was not sent");
        return;
    }
    SetControlTitle(pError, kSendFailed);
    pError->SetControlVisible(TRUE);
}

void CDuiHandlerCrashFeedback::EndDialog(WPARAM nResult)
{
    // The dialog is found only when the bound object reports class "dlg"; posting lets it end
    // after the current message returns.
    CDlgBase* pDialog =
        m_pDuiObject && m_pDuiObject->IsClass(L"dlg") ? static_cast<CDlgBase*>(m_pDuiObject) : nullptr;
    if (pDialog && pDialog->GetSafeHwnd())
        pDialog->PostMessage(DuiKit::kMsgEndDialog, nResult, 0);
}
