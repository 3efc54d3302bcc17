#include "framework/windows/CDlgLifetime.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CProgramEnd.h"

// operations: endings

void CDlgLifetime::PostEnd(WPARAM nCode)
{
    if (m_dialog.GetSafeHwnd())
        m_dialog.PostMessage(DuiKit::kMsgEndDialog, nCode, 0);
}

// A handler that refuses OK keeps its dialog just as it was: open, registered and with its
// timers running.
void CDlgLifetime::OnEndDialog(int nCode)
{
    if (m_bDeleteWhenIdle)
        return;
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    CDuiHandler* pHandler = m_dialog.GetDuiHandler();
    if (nCode == IDOK && pHandler && !pHandler->CanEndDialog())
        return;
    if (!*alive)
        return;
    m_dialog.KillAllTimers();
    if (nCode == IDOK)
        m_dialog.OnOK();
    else if (nCode == IDCANCEL)
        m_dialog.OnCancel();
    else
        m_dialog.EndDialog(nCode);
    // The main dialog's end for good also ends every box and question still open above it.
    if (*alive)
        CProgramEnd::OnDialogEnded(m_dialog);
    // Callers further up the stack may still hold the dialog: it goes when its outermost
    // message returns, and until then it stays registered.
    if (*alive && m_bAutoDelete)
        m_bDeleteWhenIdle = TRUE;
}

void CDlgLifetime::OnCloseButton(CControlBase& button, UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (button.GetAction() == L"hide-window") {
        m_dialog.ShowWindow(SW_HIDE);
    } else if (button.GetAction() == L"close-check-window") {
        const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
        if (CDuiHandler* pHandler = m_dialog.GetDuiHandler())
            pHandler->OnCloseCheckWindow();
        if (*alive)
            ShowCloseCheckWindow(uMsg);
    } else if (uMsg == DuiKit::kNotifyClick) {
        PostEnd(DuiKit::kEndCancel);
    }
}

void CDlgLifetime::OnCloseWindow()
{
    if (CControlBase* pClose = m_dialog.GetBaseControl(CString(L"button.close"))) {
        if (pClose->GetAction() == L"hide-window")
            m_dialog.ShowWindow(SW_HIDE);
        else
            PostEnd(DuiKit::kEndCancel);
        return;
    }
    if (CControlBase* pQuotesClose = m_dialog.GetBaseControl(CString(L"compositequotes.close")))
        pQuotesClose->SendMessage(DuiKit::kNotifyClick, 0, 0);
}

void CDlgLifetime::ShowCloseCheckWindow(UINT uMsg)
{
    if (uMsg != DuiKit::kNotifyClick)
        return;
    // The question runs its own modal loop, in which anything may happen to this dialog.
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    const int nAnswer = DuiSystem::ShowDuiDialog(L"dlg_CloseWindow", nullptr, CString(), TRUE);
    if (*alive && nAnswer == static_cast<int>(DuiKit::kEndOK))
        PostEnd(DuiKit::kEndNo);
}

// operations: the dialog's messages

void CDlgLifetime::LeaveMessage()
{
    if (--m_nMessageDepth != 0 || !m_bDeleteWhenIdle)
        return;
    // Deleting destroys the window, whose last messages come through here again.
    m_bDeleteWhenIdle = FALSE;
    // After the framework's release no registry lists the dialog: it goes by itself.
    if (DuiSystem* pSystem = DuiSystem::Instance())
        pSystem->RemoveDuiDialog(&m_dialog);
    else
        delete &m_dialog;
}
