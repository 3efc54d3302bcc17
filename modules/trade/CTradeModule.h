#pragma once
// The trade module's state: what the program lends it (the framework, the dialog builder,
// the account of the service block), the main window, and the quote module's stock
// profile table that the program passes on.
#include "modules/ModuleInterface.h"
#include "platform/CStringT.h"

class CTradeModule
{
public:
    // construction
    CTradeModule() = default;
    CTradeModule(const CTradeModule&) = delete;
    CTradeModule& operator=(const CTradeModule&) = delete;
    static CTradeModule& Instance();

    // what the program lends
    int SetQRNInfo(const QRN::_QRN& qrn);
    void SetDuiSystem(DuiSystem* pDuiSystem, UINT nDialogTemplateId);
    void SetDlgBuilder(IDuiDialogBuilder* pBuilder) { m_pDialogBuilder = pBuilder; }
    // The table stays the quote module's; only the pointer is kept.
    void SetAllStockProfile(void* pProfiles) { m_pStockProfiles = pProfiles; }

    // the main window
    void SetDlgWnd(CWnd* pMainWnd);
    void Finish(CWnd* pMainWnd);

    // views
    CWnd* GetView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam);

    // attributes
    DuiSystem* GetDuiSystem() const { return m_pDuiSystem; }
    UINT GetDialogTemplateId() const { return m_nDialogTemplateId; }
    IDuiDialogBuilder* GetDlgBuilder() const { return m_pDialogBuilder; }
    const CStringW& GetUid() const { return m_strUid; }
    HWND GetMainWnd() const { return m_hWndMain; }
    void* GetStockProfiles() const { return m_pStockProfiles; }

private:
    // state
    DuiSystem* m_pDuiSystem { nullptr };
    UINT m_nDialogTemplateId { 0 };
    IDuiDialogBuilder* m_pDialogBuilder { nullptr };
    CStringW m_strUid;
    HWND m_hWndMain { nullptr };
    void* m_pStockProfiles { nullptr };
};
