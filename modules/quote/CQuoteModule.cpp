#include "modules/quote/CQuoteModule.h"
#include "modules/quote/CCustomViewStore.h"
#include "modules/quote/CDuiHandlerLoadCustomView.h"
#include "modules/quote/CDuiHandlerSaveCustomView.h"
#include "modules/quote/CDuiHandlerSplitTab.h"
#include "modules/quote/CLayoutStore.h"
#include "modules/quote/CSplitPanes.h"
#include "modules/common/CModuleView.h"
#include "modules/common/StockProfile.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/windows/CDlgBase.h"
#include "service/QRN.h"
#include "service/CheckConnect.h"
#include <algorithm>

namespace {

// A few well-known listings, enough for the trade module and the views to look up.
const StockProfile kStockProfiles[] = {
    { L"2330", L"台積電", L"TSE" },
    { L"2317", L"鴻海", L"TSE" },
    { L"2454", L"聯發科", L"TSE" },
    { L"0050", L"元大台灣50", L"TSE" },
    { L"6488", L"環球晶", L"OTC" },
    { L"5483", L"中美晶", L"OTC" },
    { L"", L"", L"" },
};

HWND RootOf(HWND hWnd)
{
    return hWnd ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
}

} // namespace

// construction

CQuoteModule::~CQuoteModule()
{
    m_report.Stop();
}

CQuoteModule& CQuoteModule::Instance()
{
    static CQuoteModule s_module;
    return s_module;
}

// what the program lends: copies only, the block and the probe results stay the program's

int CQuoteModule::SetQRNInfo(const QRN::_QRN& qrn, const checkconnect::_checkConnect& probe)
{
    m_strUid = qrn.uid;
    m_bQuoteServerOk = probe.quoteOk != 0;
    m_strQuoteServer = probe.quoteText;
    return 1;
}

void CQuoteModule::SetDuiSystem(DuiSystem* pDuiSystem, UINT nDialogTemplateId)
{
    m_pDuiSystem = pDuiSystem;
    m_nDialogTemplateId = nDialogTemplateId;
}

// the main window

void CQuoteModule::Init(CWnd* pMainWnd)
{
    m_hWndMain = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    if (m_hWndMain)
        m_report.Start(m_hWndMain, ReportLines(), kReportIntervalMs);
}

// A rebuilt main window keeps the module's state; the start-up report is not repeated.
void CQuoteModule::SetAppMainWnd(CWnd* pMainWnd)
{
    m_hWndMain = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
}

void CQuoteModule::Finish(CWnd*)
{
    m_report.Stop();
    m_hWndMain = nullptr;
}

std::vector<CStringW> CQuoteModule::ReportLines() const
{
    std::vector<CStringW> lines;
    lines.push_back(L"讀取系統設定");
    lines.push_back(L"載入商品資料");
    lines.push_back((m_bQuoteServerOk ? CStringW(L"連線報價主機") : CStringW(L"報價主機未回應")) + m_strQuoteServer);
    lines.push_back(L"載入版面設定");
    return lines;
}

// views and windows

CWnd* CQuoteModule::GetView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam)
{
    CModuleView* pView = CModuleView::CreateView(pParent, pszType, pszParam);
    if (!pView)
        return nullptr;
    m_views.erase(std::remove_if(m_views.begin(), m_views.end(), [](HWND h) { return !::IsWindow(h); }),
        m_views.end());
    m_views.push_back(pView->GetSafeHwnd());
    return pView;
}

// Windows outside the main one that hold at least one live view of this module.
int CQuoteModule::CountOutsideWindows()
{
    m_views.erase(std::remove_if(m_views.begin(), m_views.end(), [](HWND h) { return !::IsWindow(h); }),
        m_views.end());
    const HWND hMainRoot = RootOf(m_hWndMain);
    std::vector<HWND> roots;
    for (HWND hView : m_views) {
        const HWND hRoot = RootOf(hView);
        if (hRoot && hRoot != hMainRoot && std::find(roots.begin(), roots.end(), hRoot) == roots.end())
            roots.push_back(hRoot);
    }
    return static_cast<int>(roots.size());
}

bool CQuoteModule::IsMaxGroupNumber(int nKind)
{
    if (nKind != kOutsideWindowGroup)
        return false;
    return CountOutsideWindows() >= kMaxOutsideWindows;
}

// layouts

// The other arrangements' contents stay as they were saved; a file that is refused is
// started afresh.
bool CQuoteModule::SaveLayoutSetting(CDuiPanel* pPanel)
{
    if (!pPanel)
        return false;
    const CLayoutStore store(DuiSystem::GetExePath());
    CLayoutStore::Layout layout;
    if (!store.Load(m_strUid, layout))
        layout = CLayoutStore::Layout();
    layout.strPanel = pPanel->GetName();
    layout.strSplitXml = pPanel->GetXmlFile();
    if (!layout.strSplitXml.IsEmpty())
        layout.arrangements[std::wstring(layout.strSplitXml.GetString())] = CSplitPanes::SaveText(pPanel);
    return store.Save(m_strUid, layout);
}

// The panel has just been split into an arrangement; its panes get back what they held
// when that arrangement was last saved.
bool CQuoteModule::LoadLayoutSetting(CDuiPanel* pPanel)
{
    if (!pPanel)
        return false;
    CLayoutStore::Layout layout;
    if (!CLayoutStore(DuiSystem::GetExePath()).Load(m_strUid, layout))
        return false;
    const auto it = layout.arrangements.find(std::wstring(pPanel->GetXmlFile().GetString()));
    if (it != layout.arrangements.end())
        CSplitPanes::LoadText(pPanel, it->second);
    return true;
}

// custom views

CDuiPanel* CQuoteModule::GetMainLayout()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    if (!pSystem || !m_hWndMain)
        return nullptr;
    for (int i = 0; CDlgBase* pDialog = pSystem->GetDuiDialog(i); ++i) {
        if (pDialog->GetSafeHwnd() != m_hWndMain)
            continue;
        CControlBase* pLayout = pDialog->GetControl(CString(L"layout_full"));
        return (pLayout && pLayout->IsClass(L"div")) ? static_cast<CDuiPanel*>(pLayout) : nullptr;
    }
    return nullptr;
}

bool CQuoteModule::SaveCustomView(int nSlot)
{
    CDuiPanel* pPanel = GetMainLayout();
    if (!pPanel)
        return false;
    CCustomViewStore::View view;
    view.strSplitXml = pPanel->GetXmlFile();
    view.strPanes = CSplitPanes::SaveText(pPanel);
    return CCustomViewStore(DuiSystem::GetExePath()).Save(m_strUid, nSlot, view);
}

// A view from disk names its arrangement; only an arrangement of the skin's own templates
// is loaded.
bool CQuoteModule::ReadCustomView(int nSlot, CCustomViewStore::View& view)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    return pSystem && CCustomViewStore(DuiSystem::GetExePath()).Load(m_strUid, nSlot, view)
        && !pSystem->GetXmlFile(view.strSplitXml).IsEmpty();
}

bool CQuoteModule::HasCustomView(int nSlot)
{
    CCustomViewStore::View view;
    return ReadCustomView(nSlot, view);
}

bool CQuoteModule::LoadCustomView(int nSlot)
{
    CCustomViewStore::View view;
    CDuiPanel* pPanel = GetMainLayout();
    if (!pPanel || !ReadCustomView(nSlot, view))
        return false;
    // What the arrangement shown now holds is kept, as when the split toolbar switches.
    SaveLayoutSetting(pPanel);
    if (!pPanel->SplitToTabs(view.strSplitXml, CString()))
        return false;
    CSplitPanes::LoadText(pPanel, view.strPanes);
    return true;
}

// panel handlers

CDuiHandler* CQuoteModule::GetPanelHandler(CControlBase* /*pPanel*/, const wchar_t* pszName)
{
    const CString strName(pszName ? pszName : L"");
    if (strName == L"DuiHandlerSplitTab")
        return new CDuiHandlerSplitTab;
    if (strName == L"DuiHandlerSaveCustomView")
        return new CDuiHandlerSaveCustomView;
    if (strName == L"DuiHandlerLoadCustomView")
        return new CDuiHandlerLoadCustomView;
    return nullptr;
}

// the rest of the program's questions

// The periodic work is the program's; the module only notes the tick. This runs on the
// multimedia-timer thread, so it touches nothing but the log, which any thread may write.
void CQuoteModule::OnTimer(UINT nTimerId)
{
    if (m_pDuiSystem)
        m_pDuiSystem->LogEvent(LOG_LEVEL_DEBUG, L"ZeloQuote::OnTimer:%u", nTimerId);
}

// Market types in the service's form: two digits of the product class ("01" listed,
// "02" over the counter, "03" futures, "04" options) and two of its kind ("00" plain,
// "0F" an ETF). The stand-in knows its own profile table and the index products by name.
CStringW CQuoteModule::GetStockMarketType(const CStringW& strCode)
{
    if (strCode.IsEmpty())
        return CStringW();
    static const wchar_t* const kOptions[] = { L"TXO", L"TEO", L"TFO" };
    for (const wchar_t* pszPrefix : kOptions) {
        if (strCode.Find(pszPrefix) == 0)
            return L"0400";
    }
    static const wchar_t* const kFutures[] = { L"MTX", L"TX", L"TE", L"TF", L"XI" };
    for (const wchar_t* pszPrefix : kFutures) {
        if (strCode.Find(pszPrefix) == 0)
            return L"0300";
    }
    if (strCode[0] < L'0' || strCode[0] > L'9')
        return CStringW();
    bool bOverTheCounter = false;
    for (const StockProfile* pProfile = kStockProfiles; *pProfile->pszCode; ++pProfile) {
        if (strCode == pProfile->pszCode)
            bOverTheCounter = wcscmp(pProfile->pszMarket, L"OTC") == 0;
    }
    const bool bFund = strCode.Find(L"00") == 0;
    return CStringW(bOverTheCounter ? L"02" : L"01") + (bFund ? L"0F" : L"00");
}

const StockProfile* CQuoteModule::GetAllStockProfile()
{
    return kStockProfiles;
}
