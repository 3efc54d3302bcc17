#include "modules/trade/CTradeModule.h"
#include "modules/common/CModuleView.h"
#include "service/QRN.h"

CTradeModule& CTradeModule::Instance()
{
    static CTradeModule s_module;
    return s_module;
}

// A copy of the account: the block stays the program's.
int CTradeModule::SetQRNInfo(const QRN::_QRN& qrn)
{
    m_strUid = qrn.uid;
    return 1;
}

void CTradeModule::SetDuiSystem(DuiSystem* pDuiSystem, UINT nDialogTemplateId)
{
    m_pDuiSystem = pDuiSystem;
    m_nDialogTemplateId = nDialogTemplateId;
}

void CTradeModule::SetDlgWnd(CWnd* pMainWnd)
{
    m_hWndMain = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
}

void CTradeModule::Finish(CWnd*)
{
    m_hWndMain = nullptr;
}

// The control that takes the view destroys it; the module keeps nothing of it.
CWnd* CTradeModule::GetView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam)
{
    return CModuleView::CreateView(pParent, pszType, pszParam);
}
