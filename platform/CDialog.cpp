#include "platform/CDialog.h"
#include "platform/AfxWindowMap.h"
#include "platform/CDialogTemplate.h"
#include "platform/CWinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace
{
// The dialog manager's own procedure: everything is handled through the object's map,
// which sits in front of it, so it leaves every message to the default dialog handling.
INT_PTR CALLBACK DialogManagerProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

struct DialogArgs
{
    LPCDLGTEMPLATE lpTemplate;
    HWND hWndOwner;
};

HWND CreateDialogFromArgs(void* pContext)
{
    const auto* pArgs = static_cast<DialogArgs*>(pContext);
    return ::CreateDialogIndirectParamW(AfxGetInstanceHandle(), pArgs->lpTemplate, pArgs->hWndOwner,
                                        &DialogManagerProc, 0);
}
} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    return CreateIndirect(CDialogTemplate::Find(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

void CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_lpDialogTemplate = lpDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpDialogTemplate, HWND hWndOwner)
{
    if (!lpDialogTemplate || m_hWnd)
        return FALSE;
    m_nModalResult = -1;
    DialogArgs args { lpDialogTemplate, hWndOwner };
    return CreateHooked(0, &CreateDialogFromArgs, &args) != nullptr;
}

HWND CDialog::ModalOwner() const
{
    HWND hOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!hOwner)
    {
        CWnd* pMainWnd = AfxGetMainWnd();
        if (pMainWnd && pMainWnd != this && ::IsWindow(pMainWnd->GetSafeHwnd()))
            hOwner = pMainWnd->GetSafeHwnd();
    }
    // A dialog is owned by a top-level window, never by a child; the desktop is no
    // owner (it must never be disabled).
    if (hOwner)
        hOwner = ::GetAncestor(hOwner, GA_ROOT);
    return hOwner == ::GetDesktopWindow() ? nullptr : hOwner;
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate ? m_lpDialogTemplate : CDialogTemplate::Find(m_nIDTemplate);
    if (!lpTemplate || m_hWnd)
        return -1;
    HWND hOwner = ModalOwner();
    m_bInDoModal = true;
    m_bEndedBeforeLoop = false;
    if (!CreateFromTemplate(lpTemplate, hOwner))
    {
        m_bInDoModal = false;
        return -1;
    }
    HWND hWnd = m_hWnd;
    const bool bDisabledOwner = hOwner && ::IsWindowEnabled(hOwner);
    if (bDisabledOwner)
        ::EnableWindow(hOwner, FALSE);

    bool bObjectGone = false;
    const int nResult = m_bEndedBeforeLoop ? m_nModalResult : RunModalLoopCore(MLF_SHOWONIDLE, &bObjectGone);

    // The owner comes back before the dialog hides, so activation returns to it rather
    // than to another program.
    if (bDisabledOwner && ::IsWindow(hOwner))
        ::EnableWindow(hOwner, TRUE);
    if (::IsWindow(hWnd))
    {
        if (hOwner && ::GetActiveWindow() == hWnd)
            ::SetActiveWindow(hOwner);
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (bObjectGone)
        return nResult;
    m_bInDoModal = false;
    // A dialog that deletes itself in PostNcDestroy is gone after this; only the result
    // is used afterwards.
    if (::IsWindow(hWnd) && AfxWindowMap::Lookup(hWnd) == this)
        DestroyWindow();
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bInDoModal && !ContinueModal())
        m_bEndedBeforeLoop = true;
    EndModalLoop(nResult);
    if (!m_bInDoModal && m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keys for the dialog or its controls get the dialog manager's keyboard handling:
    // Tab moves the focus, Enter gives IDOK, Esc gives IDCANCEL.
    if (!pMsg || !m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}
