/*
 * Handler of the quote-detail dialog. It keeps the stock id and the window rectangle set before
 * the dialog's controls exist. OnInit then moves the dialog and writes the id into
 * "view_adstkref_stkID". ShowStockID does nothing while the dialog or that control is missing, so
 * OnInit shows the id again.
 */
#include "app/handlers/CDialogPrice.h"
#include "app/handlers/HandlerMessageLog.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"

// construction

CDialogPrice::CDialogPrice(CDlgBase* pDlg) : m_pDlg(pDlg)
{
}

// operations

void CDialogPrice::SetStockID(const CStringW& strStockID)
{
    m_strStockID = strStockID;
    SetName(strStockID);
    ShowStockID();
}

// overridables

void CDialogPrice::OnInit()
{
    CDlgBase* pDialog = GetDialog();
    if (pDialog && !m_rcWindow.IsRectEmpty())
        pDialog->MoveWindow(m_rcWindow.left, m_rcWindow.top, m_rcWindow.Width(), m_rcWindow.Height(), TRUE);
    // The main window gives the id before the modal run builds the controls; it shows now.
    if (!m_strStockID.IsEmpty())
        ShowStockID();
}

LONG CDialogPrice::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LogHandlerMessage(L"CDialogPrice", uID, strName, uMsg, wParam, lParam);
    return 0;
}

// helpers

void CDialogPrice::ShowStockID()
{
    CDlgBase* pDialog = GetDialog();
    if (auto* pStock = pDialog ? dynamic_cast<CControlBaseFont*>(pDialog->GetControl(L"view_adstkref_stkID")) : nullptr)
        pStock->SetControlTitle(m_strStockID);
}

CDlgBase* CDialogPrice::GetDialog() const
{
    // The dialog given at construction comes first; otherwise the object the handler is bound to,
    // when it is a CDlgBase.
    return m_pDlg ? m_pDlg : dynamic_cast<CDlgBase*>(m_pDuiObject);
}
