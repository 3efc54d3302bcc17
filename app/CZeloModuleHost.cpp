/*
 * Loads the quote and trade modules from the files named in load values and resolves each module's
 * exports into its entry table. A load first resets the table, then LoadModule loads the file,
 * fills the table through the matching resolver and registers the module with the message ledger.
 * On failure the library is freed, the table is emptied and a message box reports the file and the
 * error code. Unloading withdraws each module from the ledger before freeing it. The Offer and
 * Pass methods hand window messages to the modules' entry points in a fixed order.
 */
#include "app/CZeloModuleHost.h"
#include "app/CMessageLedger.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CWinApp.h"
#include "service/CrashHandler.h"

namespace {

// Stores the export's address when the module has it; a missing one stops the chain.
template <typename T>
bool Resolve(HMODULE hModule, const char* pszName, T& pfn)
{
    // GetProcAddress gives null for an export the module lacks; pfn is then left as it was.
    FARPROC proc = ::GetProcAddress(hModule, pszName);
    if (!proc)
        return false;
    pfn = reinterpret_cast<T>(proc);
    return true;
}

BOOL ResolveQuote(HMODULE h, void* pEntries)
{
    auto& q = *static_cast<CZeloModuleHost::QuoteEntries*>(pEntries);
    // The && chain stops at the first missing export, so the entries before it keep their
    // addresses; LoadModule clears the whole table on failure. pEntries must point at a
    // QuoteEntries.
    return Resolve(h, "?ZeloDlg_SetQRNInfo@@YAHAAU_QRN@QRN@@AAU_checkConnect@checkconnect@@@Z", q.SetQRNInfo)
        && Resolve(h, "?ZeloDlg_SetDuiSystem@@YAXPAVDuiSystem@@I@Z", q.SetDuiSystem)
        && Resolve(h, "?ZeloDlg_Init@@YAXPAVCWnd@@@Z", q.Init)
        && Resolve(h, "?ZeloDlg_Finish@@YAXPAVCWnd@@@Z", q.Finish)
        && Resolve(h, "?ZeloDlg_GetView@@YAPAVCWnd@@PAV1@PB_W1@Z", q.GetView)
        && Resolve(h, "?ZeloDlg_GetPanelHandler@@YAPAVCDuiHandler@@PAVCControlBase@@PB_W@Z", q.GetPanelHandler)
        && Resolve(h, "?ZeloDlg_DefWindowProc@@YAHIIJ@Z", q.DefWindowProc)
        && Resolve(h, "?ZeloDlg_OnTimer@@YAXI@Z", q.OnTimer)
        && Resolve(h, "?ZeloDlg_SetDlgBuilder@@YAXPAVIDuiDialogBuilder@@@Z", q.SetDlgBuilder)
        && Resolve(h, "?ZeloDlg_IsMaxGroupNumber@@YA_NH@Z", q.IsMaxGroupNumber)
        && Resolve(h, "?ZeloDlg_SaveLayoutSetting@@YA_NPAVCDuiPanel@@@Z", q.SaveLayoutSetting)
        && Resolve(h, "?ZeloDlg_LoadLayoutSetting@@YA_NPAVCDuiPanel@@@Z", q.LoadLayoutSetting)
        && Resolve(h, "?ZeloDlg_ControlFUZZYVIew@@YAXPAVCDuiEdit@@HH@Z", q.ControlFUZZYVIew)
        && Resolve(h, "?ZeloDlg_GetAllStockProfile@@YAPAXXZ", q.GetAllStockProfile)
        && Resolve(h,
               "?ZeloDlg_GetStockMarketType@@YA?AV?$CStringT@_WV?$StrTraitMFC_DLL@_WV?$ChTraitsCRT@_W@ATL@@@@@ATL@@V12@@Z",
               q.GetStockMarketType)
        && Resolve(h, "?ZeloDlg_CreateDialog@@YAHIIJ@Z", q.CreateDialog)
        && Resolve(h, "?ZeloDlg_SetSystemInfo@@YAXU_systemInfo@zelosystem@@@Z", q.SetSystemInfo)
        && Resolve(h, "?ZeloDlg_SetAppMainWnd@@YAXPAVCWnd@@@Z", q.SetAppMainWnd);
}

BOOL ResolveTrade(HMODULE h, void* pEntries)
{
    auto& t = *static_cast<CZeloModuleHost::TradeEntries*>(pEntries);
    return Resolve(h, "?Harbex_SetQRNInfo@@YAHAAU_QRN@QRN@@@Z", t.SetQRNInfo)
        && Resolve(h, "?Harbex_SetDuiSystem@@YAXPAVDuiSystem@@I@Z", t.SetDuiSystem)
        && Resolve(h, "?Harbex_Init@@YAXPAVCWnd@@@Z", t.Init)
        && Resolve(h, "?Harbex_SetDlgWnd@@YAXPAVCWnd@@@Z", t.SetDlgWnd)
        && Resolve(h, "?Harbex_Finish@@YAXPAVCWnd@@@Z", t.Finish)
        && Resolve(h, "?Harbex_SetDlgBuilder@@YAXPAVIDuiDialogBuilder@@@Z", t.SetDlgBuilder)
        && Resolve(h, "?Harbex_GetView@@YAPAVCWnd@@PAV1@PB_W1@Z", t.GetView)
        && Resolve(h, "?Harbex_GetPanelHandler@@YAPAVCDuiHandler@@PAVCControlBase@@PB_W@Z", t.GetPanelHandler)
        && Resolve(h, "?Harbex_DefWindowProc@@YAHIIJ@Z", t.DefWindowProc)
        && Resolve(h, "?Harbex_SetAllStockProfile@@YAXPAX@Z", t.SetAllStockProfile)
        && Resolve(h, "?Harbex_GetCAExpired@@YAHXZ", t.GetCAExpired)
        && Resolve(h,
               "?Harbex_GetDecrypt@@YA?AV?$CStringT@_WV?$StrTraitMFC_DLL@_WV?$ChTraitsCRT@_W@ATL@@@@@ATL@@PB_W@Z",
               t.GetDecrypt)
        && Resolve(h,
               "?Harbex_GetEncrypt@@YA?AV?$CStringT@_WV?$StrTraitMFC_DLL@_WV?$ChTraitsCRT@_W@ATL@@@@@ATL@@PB_W@Z",
               t.GetEncrypt);
}

} // namespace

CZeloModuleHost::~CZeloModuleHost()
{
    UnloadModules();
}

void CZeloModuleHost::OnLoadValue(const CString& strName, const CString& strFile)
{
    // Names must match exactly, and any other name is ignored; the ntdll value goes to a global,
    // not to this host.
    if (strName == L"zeloquote")
        m_strQuoteFile = strFile;
    else if (strName == L"harbex")
        m_strTradeFile = strFile;
    else if (strName == L"ntdll")
        g_strNtdllModule = strFile;
}

BOOL CZeloModuleHost::LoadQuoteModule()
{
    m_quote = QuoteEntries();
    return LoadModule(m_strQuoteFile, m_hQuote, ResolveQuote, &m_quote);
}

BOOL CZeloModuleHost::LoadTradeModule()
{
    m_trade = TradeEntries();
    return LoadModule(m_strTradeFile, m_hTrade, ResolveTrade, &m_trade);
}

BOOL CZeloModuleHost::LoadModule(const CString& strFile, HMODULE& hModule, BOOL (*pfnResolve)(HMODULE, void*),
    void* pEntries)
{
    // When this handle is already set, the file is not loaded again and the call reports success.
    if (hModule)
        return TRUE;
    HMODULE hLoaded = ::LoadLibraryW(strFile);
    if (!hLoaded) {
        ShowLoadError(L"ERROR: unable to load %s (%d)", strFile, ::GetLastError());
        return FALSE;
    }
    if (!pfnResolve(hLoaded, pEntries)) {
        // The error code is read before FreeLibrary, which may overwrite the thread's last error.
        const DWORD dwError = ::GetLastError();
        ::FreeLibrary(hLoaded);
        // The table to clear is chosen by address: anything other than m_quote is taken to be the
        // trade table.
        if (pEntries == &m_quote)
            m_quote = QuoteEntries();
        else
            m_trade = TradeEntries();
        ShowLoadError(L"ERROR: unable to find %s function (%d)", strFile, dwError);
        return FALSE;
    }
    // The module hands texts and records to the main window by pointer: its posts and sends
    // are recorded, so that the window can tell them from the same numbers posted by others.
    if (!CMessageLedger::InterposeOn(hLoaded))
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloModuleHost: the messages of %s cannot be recorded; the main window "
            L"will not take its texts and records", strFile.GetString());
    // The handle is stored only after every export resolved, so a failed load leaves it null and a
    // later call tries again; a ledger failure is only logged and the load still succeeds.
    hModule = hLoaded;
    return TRUE;
}

void CZeloModuleHost::ShowLoadError(LPCTSTR lpszFormat, const CString& strFile, DWORD dwError)
{
    CString strMessage;
    // The format takes the file, then the code as an int: file q.dll with error 126 gives "ERROR:
    // unable to load q.dll (126)".
    strMessage.Format(lpszFormat, strFile.GetString(), static_cast<int>(dwError));
    // A message box function set on this host takes precedence; without one, AfxMessageBox shows
    // the text.
    PFN_MESSAGEBOX pfnMessageBox = m_pfnMessageBox ? m_pfnMessageBox : AfxMessageBox;
    pfnMessageBox(strMessage, MB_OK, 0);
}

void CZeloModuleHost::UnloadModules()
{
    if (m_hQuote) {
        // The module is taken out of the ledger while its code is still loaded, and its table is
        // cleared after the free.
        CMessageLedger::Withdraw(m_hQuote);
        ::FreeLibrary(m_hQuote);
        m_hQuote = nullptr;
        m_quote = QuoteEntries();
    }
    if (m_hTrade) {
        CMessageLedger::Withdraw(m_hTrade);
        ::FreeLibrary(m_hTrade);
        m_hTrade = nullptr;
        m_trade = TradeEntries();
    }
}

BOOL CZeloModuleHost::RemoveView(CWnd* pView)
{
    // Only the first entry equal to pView is removed; FALSE means the view was not in the list.
    for (INT_PTR i = 0; i < m_arrViews.GetSize(); ++i) {
        if (m_arrViews[i] == pView) {
            m_arrViews.RemoveAt(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CZeloModuleHost::OfferToWindowProcs(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    // The quote module is asked first and the trade module only when the quote module answers 0.
    // For example, quote 0 and trade 5 give lResult 5 and TRUE.
    int nAnswer = 0;
    if (m_hQuote && m_quote.DefWindowProc)
        nAnswer = m_quote.DefWindowProc(nMessage, wParam, lParam);
    if (nAnswer == 0 && m_hTrade && m_trade.DefWindowProc)
        nAnswer = m_trade.DefWindowProc(nMessage, wParam, lParam);
    lResult = nAnswer;
    return nAnswer != 0;
}

void CZeloModuleHost::PassToWindowProcs(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Both modules always get the message and their answers are discarded, unlike
    // OfferToWindowProcs.
    if (m_hQuote && m_quote.DefWindowProc)
        m_quote.DefWindowProc(nMessage, wParam, lParam);
    if (m_hTrade && m_trade.DefWindowProc)
        m_trade.DefWindowProc(nMessage, wParam, lParam);
}

BOOL CZeloModuleHost::OfferToModules(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult, BOOL bTradeAsked)
{
    int nAnswer = 0;
    // With bTradeAsked TRUE the trade module is skipped, for a message it has already declined.
    // The quote module's CreateDialog is asked only after a 0 from the trade module.
    if (!bTradeAsked && m_hTrade && m_trade.DefWindowProc)
        nAnswer = m_trade.DefWindowProc(nMessage, wParam, lParam);
    if (nAnswer == 0 && m_hQuote && m_quote.CreateDialog)
        nAnswer = m_quote.CreateDialog(nMessage, wParam, lParam);
    // The module's own answer goes back to the sender, not a flat 1.
    lResult = nAnswer;
    return nAnswer != 0;
}
