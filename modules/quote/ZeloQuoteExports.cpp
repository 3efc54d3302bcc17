// The quote module's entry points. ZeloQuote.def exports each under the decorated name the
// program looks up; each definition is checked against the pointer type the program calls
// it through, so a signature that drifts fails to build instead of failing at run time.
#include "modules/ModuleInterface.h"
#include "modules/quote/CQuoteModule.h"
#include "modules/common/StockProfile.h"
#include <type_traits>

#define ZELO_CHECK_EXPORT(name, type) \
    static_assert(std::is_same<decltype(&name), type>::value, #name " differs from " #type)

extern "C" {

int ZeloDlg_SetQRNInfo(QRN::_QRN& qrn, checkconnect::_checkConnect& probe)
{
    return CQuoteModule::Instance().SetQRNInfo(qrn, probe);
}

void ZeloDlg_SetDuiSystem(DuiSystem* pDuiSystem, unsigned int nDialogTemplateId)
{
    CQuoteModule::Instance().SetDuiSystem(pDuiSystem, nDialogTemplateId);
}

void ZeloDlg_Init(CWnd* pMainWnd)
{
    CQuoteModule::Instance().Init(pMainWnd);
}

void ZeloDlg_Finish(CWnd* pMainWnd)
{
    CQuoteModule::Instance().Finish(pMainWnd);
}

CWnd* ZeloDlg_GetView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam)
{
    return CQuoteModule::Instance().GetView(pParent, pszType, pszParam);
}

CDuiHandler* ZeloDlg_GetPanelHandler(CControlBase* pPanel, const wchar_t* pszName)
{
    return CQuoteModule::Instance().GetPanelHandler(pPanel, pszName);
}

// No message is the module's own yet: every one goes on to the program.
int ZeloDlg_DefWindowProc(unsigned int, WPARAM, LPARAM)
{
    return 0;
}

void ZeloDlg_OnTimer(unsigned int nTimerId)
{
    CQuoteModule::Instance().OnTimer(nTimerId);
}

void ZeloDlg_SetDlgBuilder(IDuiDialogBuilder* pBuilder)
{
    CQuoteModule::Instance().SetDlgBuilder(pBuilder);
}

bool ZeloDlg_IsMaxGroupNumber(int nKind)
{
    return CQuoteModule::Instance().IsMaxGroupNumber(nKind);
}

bool ZeloDlg_SaveLayoutSetting(CDuiPanel* pPanel)
{
    return CQuoteModule::Instance().SaveLayoutSetting(pPanel);
}

bool ZeloDlg_LoadLayoutSetting(CDuiPanel* pPanel)
{
    return CQuoteModule::Instance().LoadLayoutSetting(pPanel);
}

// The fuzzy stock search list is not part of the stand-in.
void ZeloDlg_ControlFUZZYVIew(CDuiEdit*, LPARAM, int)
{
}

void* ZeloDlg_GetAllStockProfile()
{
    return const_cast<StockProfile*>(CQuoteModule::GetAllStockProfile());
}

CStringW ZeloDlg_GetStockMarketType(CStringW strCode)
{
    return CQuoteModule::GetStockMarketType(strCode);
}

// The module opens no dialog of its own on a window message yet.
int ZeloDlg_CreateDialog(unsigned int, WPARAM, LPARAM)
{
    return 0;
}

void ZeloDlg_SetSystemInfo(zelosystem::_systemInfo info)
{
    CQuoteModule::Instance().SetSystemInfo(info);
}

void ZeloDlg_SetAppMainWnd(CWnd* pMainWnd)
{
    CQuoteModule::Instance().SetAppMainWnd(pMainWnd);
}

} // extern "C"

ZELO_CHECK_EXPORT(ZeloDlg_SetQRNInfo, ZeloDlg::SetQRNInfo);
ZELO_CHECK_EXPORT(ZeloDlg_SetDuiSystem, ZeloDlg::SetDuiSystem);
ZELO_CHECK_EXPORT(ZeloDlg_Init, ZeloDlg::Init);
ZELO_CHECK_EXPORT(ZeloDlg_Finish, ZeloDlg::Finish);
ZELO_CHECK_EXPORT(ZeloDlg_GetView, ZeloDlg::GetView);
ZELO_CHECK_EXPORT(ZeloDlg_GetPanelHandler, ZeloDlg::GetPanelHandler);
ZELO_CHECK_EXPORT(ZeloDlg_DefWindowProc, ZeloDlg::DefWindowProc);
ZELO_CHECK_EXPORT(ZeloDlg_OnTimer, ZeloDlg::OnTimer);
ZELO_CHECK_EXPORT(ZeloDlg_SetDlgBuilder, ZeloDlg::SetDlgBuilder);
ZELO_CHECK_EXPORT(ZeloDlg_IsMaxGroupNumber, ZeloDlg::IsMaxGroupNumber);
ZELO_CHECK_EXPORT(ZeloDlg_SaveLayoutSetting, ZeloDlg::SaveLayoutSetting);
ZELO_CHECK_EXPORT(ZeloDlg_LoadLayoutSetting, ZeloDlg::LoadLayoutSetting);
ZELO_CHECK_EXPORT(ZeloDlg_ControlFUZZYVIew, ZeloDlg::ControlFUZZYVIew);
ZELO_CHECK_EXPORT(ZeloDlg_GetAllStockProfile, ZeloDlg::GetAllStockProfile);
ZELO_CHECK_EXPORT(ZeloDlg_GetStockMarketType, ZeloDlg::GetStockMarketType);
ZELO_CHECK_EXPORT(ZeloDlg_CreateDialog, ZeloDlg::CreateDialog);
ZELO_CHECK_EXPORT(ZeloDlg_SetSystemInfo, ZeloDlg::SetSystemInfo);
ZELO_CHECK_EXPORT(ZeloDlg_SetAppMainWnd, ZeloDlg::SetAppMainWnd);
