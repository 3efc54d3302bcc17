#include "app/CZeloMainDlg.h"
#include "app/CZeloModuleHost.h"
#include "app/res/resource.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CWinApp.h"

namespace {

// Module values the modules exchange through the main window, whatever they answer.
const UINT kMsgModuleValueA = 0x489;
const UINT kMsgModuleValueB = 0x4E0;
// The update progress lines and their end, for the handlers (the billboard).
const UINT kMsgAddPatchNode = 0x4A3;
const UINT kMsgEndPatchNode = 0x4AA;

} // namespace

BEGIN_MESSAGE_MAP(CZeloMainDlg, CZeloDlg)
    ON_MESSAGE(DuiKit::kMsgTrayIcon, OnTrayNotify)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CZeloMainDlg::CZeloMainDlg() : CZeloDlg(IDD_KESTRAVA_DIALOG, nullptr)
{
}

CZeloMainDlg::~CZeloMainDlg()
{
    if (m_nExitCode != ExitProgram)
        return;
    CZeloModuleHost* pModules = Modules();
    if (!pModules)
        return;
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pModules->Quote().Finish)
        pModules->Quote().Finish(pMainWnd);
    if (pModules->IsTradeLoaded() && pModules->Trade().Finish)
        pModules->Trade().Finish(pMainWnd);
}

BOOL CZeloMainDlg::CreateMainWindow()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    SetXmlFile(pSystem->GetXmlFile(m_strTemplate));
    pSystem->AddDuiDialog(this);
    // TODO: the main handler is created and registered here once it exists.
    pSystem->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    return Create(IDD_KESTRAVA_DIALOG, nullptr);
}

BOOL CZeloMainDlg::OnInitDialog()
{
    if (CZeloModuleHost* pModules = Modules()) {
        CWnd* pMainWnd = AfxGetMainWnd();
        if (m_bRebuilt) {
            if (pModules->Quote().SetAppMainWnd)
                pModules->Quote().SetAppMainWnd(pMainWnd);
        } else if (pModules->Quote().Init) {
            pModules->Quote().Init(pMainWnd);
        }
        if (pModules->IsTradeLoaded() && pModules->Trade().SetDlgWnd)
            pModules->Trade().SetDlgWnd(pMainWnd);
    }
    return CZeloDlg::OnInitDialog();
}

LRESULT CZeloMainDlg::DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CZeloModuleHost* pModules = Modules();
    const unsigned int uWParam = static_cast<unsigned int>(wParam);
    const long nLParam = static_cast<long>(lParam);
    switch (nMessage) {
    case kMsgModuleValueA:
    case kMsgModuleValueB:
        if (pModules && pModules->Quote().DefWindowProc)
            pModules->Quote().DefWindowProc(nMessage, uWParam, nLParam);
        if (pModules && pModules->IsTradeLoaded() && pModules->Trade().DefWindowProc)
            pModules->Trade().DefWindowProc(nMessage, uWParam, nLParam);
        return 1;
    case kMsgAddPatchNode:
        // The module hands the text over with the message; the handlers only read it, so
        // it is freed here, once, whether or not any handler wanted it.
        DuiSystem::Instance()->CallDuiHandler(0, L"AddPatchNode", 0, wParam, lParam);
        delete reinterpret_cast<CStringW*>(wParam);
        return 1;
    case kMsgEndPatchNode:
        DuiSystem::Instance()->CallDuiHandler(0, L"EndPatchNode", 0, wParam, lParam);
        return 1;
    default:
        break;
    }
    // A module that serves the message answers for it.
    if (pModules && pModules->Quote().DefWindowProc) {
        if (const int nAnswer = pModules->Quote().DefWindowProc(nMessage, uWParam, nLParam))
            return nAnswer;
    }
    if (pModules && pModules->IsTradeLoaded() && pModules->Trade().DefWindowProc) {
        if (const int nAnswer = pModules->Trade().DefWindowProc(nMessage, uWParam, nLParam))
            return nAnswer;
    }
    return CZeloDlg::DefWindowProc(nMessage, wParam, lParam);
}

// TODO: the rest of the main window's work follows.
bool CZeloMainDlg::IsOrderBarRequested()
{
    return false;
}

void CZeloMainDlg::SetOrderBarRequested(bool)
{
}

void CZeloMainDlg::OpenOrderBar(BOOL, ZeloOrderRecord*)
{
}

void CZeloMainDlg::ShowQuotesDetail(const CString&, const CString&)
{
}

CString CZeloMainDlg::GetProductClass(const CString&)
{
    return CString();
}

void CZeloMainDlg::StepPrice(const CString&, CControlBase*, bool)
{
}

LRESULT CZeloMainDlg::OnTrayNotify(WPARAM, LPARAM)
{
    return 0;
}
