// The trade module's entry points. Harbex.def exports each under the decorated name the
// program looks up; each definition is checked against the pointer type the program calls
// it through.
#include "modules/ModuleInterface.h"
#include "modules/trade/CTradeModule.h"
#include <type_traits>

#define ZELO_CHECK_EXPORT(name, type) \
    static_assert(std::is_same<decltype(&name), type>::value, #name " differs from " #type)

extern "C" {

int Harbex_SetQRNInfo(QRN::_QRN& qrn)
{
    return CTradeModule::Instance().SetQRNInfo(qrn);
}

void Harbex_SetDuiSystem(DuiSystem* pDuiSystem, unsigned int nDialogTemplateId)
{
    CTradeModule::Instance().SetDuiSystem(pDuiSystem, nDialogTemplateId);
}

// The program hands the main window over through SetDlgWnd; nothing to start here.
void Harbex_Init(CWnd*)
{
}

void Harbex_SetDlgWnd(CWnd* pMainWnd)
{
    CTradeModule::Instance().SetDlgWnd(pMainWnd);
}

void Harbex_Finish(CWnd* pMainWnd)
{
    CTradeModule::Instance().Finish(pMainWnd);
}

void Harbex_SetDlgBuilder(IDuiDialogBuilder* pBuilder)
{
    CTradeModule::Instance().SetDlgBuilder(pBuilder);
}

CWnd* Harbex_GetView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam)
{
    return CTradeModule::Instance().GetView(pParent, pszType, pszParam);
}

// The module builds no panel handler of its own yet.
CDuiHandler* Harbex_GetPanelHandler(CControlBase*, const wchar_t*)
{
    return nullptr;
}

// No message is the module's own yet: every one goes on to the program.
int Harbex_DefWindowProc(unsigned int, WPARAM, LPARAM)
{
    return 0;
}

void Harbex_SetAllStockProfile(void* pProfiles)
{
    CTradeModule::Instance().SetAllStockProfile(pProfiles);
}

// No certificate is kept, so none has expired.
int Harbex_GetCAExpired()
{
    return 0;
}

// The program never calls these two; the stand-in keeps no secret, so the text passes
// through unchanged.
CStringW Harbex_GetDecrypt(const wchar_t* pszText)
{
    return CStringW(pszText ? pszText : L"");
}

CStringW Harbex_GetEncrypt(const wchar_t* pszText)
{
    return CStringW(pszText ? pszText : L"");
}

} // extern "C"

ZELO_CHECK_EXPORT(Harbex_SetQRNInfo, Harbex::SetQRNInfo);
ZELO_CHECK_EXPORT(Harbex_SetDuiSystem, Harbex::SetDuiSystem);
ZELO_CHECK_EXPORT(Harbex_Init, Harbex::Init);
ZELO_CHECK_EXPORT(Harbex_SetDlgWnd, Harbex::SetDlgWnd);
ZELO_CHECK_EXPORT(Harbex_Finish, Harbex::Finish);
ZELO_CHECK_EXPORT(Harbex_SetDlgBuilder, Harbex::SetDlgBuilder);
ZELO_CHECK_EXPORT(Harbex_GetView, Harbex::GetView);
ZELO_CHECK_EXPORT(Harbex_GetPanelHandler, Harbex::GetPanelHandler);
ZELO_CHECK_EXPORT(Harbex_DefWindowProc, Harbex::DefWindowProc);
ZELO_CHECK_EXPORT(Harbex_SetAllStockProfile, Harbex::SetAllStockProfile);
ZELO_CHECK_EXPORT(Harbex_GetCAExpired, Harbex::GetCAExpired);
ZELO_CHECK_EXPORT(Harbex_GetDecrypt, Harbex::GetDecrypt);
ZELO_CHECK_EXPORT(Harbex_GetEncrypt, Harbex::GetEncrypt);
