#pragma once
// The quote module's state: what the program lends it (the framework, the dialog
// builder, copies of the service block's account and the probe's quote result, the
// product versions), the main window it reports to, and the windows it gives out.
#include "modules/ModuleInterface.h"
#include "modules/quote/CCustomViewStore.h"
#include "modules/quote/CProgressReport.h"
#include "platform/CStringT.h"
#include <vector>

struct StockProfile;
class CDuiPanel;

class CQuoteModule
{
public:
    // Outside windows the module serves at once; the program asks before opening one more.
    static const int kMaxOutsideWindows = 8;
    // The group kind the program asks IsMaxGroupNumber about: windows outside the main one.
    static const int kOutsideWindowGroup = 2;
    // A line every 400 ms: long enough to read on the billboard, short enough not to wait.
    static const UINT kReportIntervalMs = 400;

    // construction
    CQuoteModule() = default;
    ~CQuoteModule();
    CQuoteModule(const CQuoteModule&) = delete;
    CQuoteModule& operator=(const CQuoteModule&) = delete;
    static CQuoteModule& Instance();

    // what the program lends
    int SetQRNInfo(const QRN::_QRN& qrn, const checkconnect::_checkConnect& probe);
    void SetDuiSystem(DuiSystem* pDuiSystem, UINT nDialogTemplateId);
    void SetDlgBuilder(IDuiDialogBuilder* pBuilder) { m_pDialogBuilder = pBuilder; }
    void SetSystemInfo(const zelosystem::_systemInfo& info) { m_systemInfo = info; }

    // the main window
    void Init(CWnd* pMainWnd);
    void SetAppMainWnd(CWnd* pMainWnd);
    void Finish(CWnd* pMainWnd);

    // views and windows
    CWnd* GetView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam);
    bool IsMaxGroupNumber(int nKind);
    int CountOutsideWindows();

    // layouts: the arrangement a panel shows and, per arrangement, what its panes hold
    bool SaveLayoutSetting(CDuiPanel* pPanel);
    bool LoadLayoutSetting(CDuiPanel* pPanel);

    // custom views of the main window's full layout, slots 1-5
    bool SaveCustomView(int nSlot);
    bool LoadCustomView(int nSlot);
    bool HasCustomView(int nSlot);
    // The main window's "layout_full" panel; null while there is none.
    CDuiPanel* GetMainLayout();

    // The handlers the module makes for the program's panels and dialogs; null for a name
    // that is not the module's.
    CDuiHandler* GetPanelHandler(CControlBase* pPanel, const wchar_t* pszName);

    // the rest of the program's questions
    void OnTimer(UINT nTimerId);
    static CStringW GetStockMarketType(const CStringW& strCode);
    static const StockProfile* GetAllStockProfile();

    // attributes
    DuiSystem* GetDuiSystem() const { return m_pDuiSystem; }
    UINT GetDialogTemplateId() const { return m_nDialogTemplateId; }
    IDuiDialogBuilder* GetDlgBuilder() const { return m_pDialogBuilder; }
    const CStringW& GetUid() const { return m_strUid; }
    const zelosystem::_systemInfo& GetSystemInfo() const { return m_systemInfo; }
    HWND GetMainWnd() const { return m_hWndMain; }
    const CProgressReport& GetReport() const { return m_report; }

private:
    std::vector<CStringW> ReportLines() const;
    bool ReadCustomView(int nSlot, CCustomViewStore::View& view);

    // state
    DuiSystem* m_pDuiSystem { nullptr };
    UINT m_nDialogTemplateId { 0 };
    IDuiDialogBuilder* m_pDialogBuilder { nullptr };
    CStringW m_strUid;
    bool m_bQuoteServerOk { false };
    CStringW m_strQuoteServer;
    zelosystem::_systemInfo m_systemInfo;
    HWND m_hWndMain { nullptr };
    CProgressReport m_report;
    std::vector<HWND> m_views;   // windows given out; the control that took each destroys it
};
