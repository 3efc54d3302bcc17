#pragma once
// The quote module and the trade module: their file names (from the skin package's "api"
// entries), their module handles and their entry points, resolved by decorated name. The
// host also keeps the list of the module views that "myview" controls took over.
// First: it takes the CreateDialog macro of windows.h away, which the export names share.
#include "framework/runtime/IDuiDialogBuilder.h"
#include "modules/ModuleInterface.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CArray.h"

class CWnd;

class CZeloModuleHost
{
public:
    // The quote module's 18 entry points, in the order they are resolved.
    struct QuoteEntries
    {
        ZeloDlg::SetQRNInfo SetQRNInfo { nullptr };
        ZeloDlg::SetDuiSystem SetDuiSystem { nullptr };
        ZeloDlg::Init Init { nullptr };
        ZeloDlg::Finish Finish { nullptr };
        ZeloDlg::GetView GetView { nullptr };
        ZeloDlg::GetPanelHandler GetPanelHandler { nullptr };
        ZeloDlg::DefWindowProc DefWindowProc { nullptr };
        ZeloDlg::OnTimer OnTimer { nullptr };
        ZeloDlg::SetDlgBuilder SetDlgBuilder { nullptr };
        ZeloDlg::IsMaxGroupNumber IsMaxGroupNumber { nullptr };
        ZeloDlg::SaveLayoutSetting SaveLayoutSetting { nullptr };
        ZeloDlg::LoadLayoutSetting LoadLayoutSetting { nullptr };
        ZeloDlg::ControlFUZZYVIew ControlFUZZYVIew { nullptr };
        ZeloDlg::GetAllStockProfile GetAllStockProfile { nullptr };
        ZeloDlg::GetStockMarketType GetStockMarketType { nullptr };
        ZeloDlg::CreateDialog CreateDialog { nullptr };
        ZeloDlg::SetSystemInfo SetSystemInfo { nullptr };
        ZeloDlg::SetAppMainWnd SetAppMainWnd { nullptr };
    };

    // The trade module's 13 entry points, in the order they are resolved.
    struct TradeEntries
    {
        Harbex::SetQRNInfo SetQRNInfo { nullptr };
        Harbex::SetDuiSystem SetDuiSystem { nullptr };
        Harbex::Init Init { nullptr };
        Harbex::SetDlgWnd SetDlgWnd { nullptr };
        Harbex::Finish Finish { nullptr };
        Harbex::SetDlgBuilder SetDlgBuilder { nullptr };
        Harbex::GetView GetView { nullptr };
        Harbex::GetPanelHandler GetPanelHandler { nullptr };
        Harbex::DefWindowProc DefWindowProc { nullptr };
        Harbex::SetAllStockProfile SetAllStockProfile { nullptr };
        Harbex::GetCAExpired GetCAExpired { nullptr };
        Harbex::GetDecrypt GetDecrypt { nullptr };
        Harbex::GetEncrypt GetEncrypt { nullptr };
    };

    // How a load failure reaches the user (AfxMessageBox unless a test sets another).
    typedef int (*PFN_MESSAGEBOX)(LPCTSTR lpszText, UINT nType, UINT nIDHelp);

    // construction
    CZeloModuleHost() = default;
    ~CZeloModuleHost();
    CZeloModuleHost(const CZeloModuleHost&) = delete;
    CZeloModuleHost& operator=(const CZeloModuleHost&) = delete;

    // attributes
    CString GetQuoteFile() const { return m_strQuoteFile; }
    CString GetTradeFile() const { return m_strTradeFile; }
    void SetQuoteFile(const CString& strFile) { m_strQuoteFile = strFile; }
    void SetTradeFile(const CString& strFile) { m_strTradeFile = strFile; }
    HMODULE GetQuoteModule() const { return m_hQuote; }
    HMODULE GetTradeModule() const { return m_hTrade; }
    BOOL IsQuoteLoaded() const { return m_hQuote != nullptr; }
    BOOL IsTradeLoaded() const { return m_hTrade != nullptr; }
    // Valid while the module is loaded; every entry is null otherwise.
    const QuoteEntries& Quote() const { return m_quote; }
    const TradeEntries& Trade() const { return m_trade; }
    CArray<CWnd*, CWnd*>& GetViews() { return m_arrViews; }
    void SetMessageBox(PFN_MESSAGEBOX pfnMessageBox) { m_pfnMessageBox = pfnMessageBox; }

    // operations
    // The "api" entries of the skin packages: "zeloquote", "harbex" and "ntdll" (exact case).
    void OnLoadValue(const CString& strName, const CString& strFile);
    // Loads the module and resolves every export; on failure the user is told which file
    // failed, nothing stays loaded and FALSE comes back.
    BOOL LoadQuoteModule();
    BOOL LoadTradeModule();
    void UnloadModules();

    // The module views: a view is listed when a "myview" took it (also a null one) and
    // the first equal entry is taken out when that control goes.
    void AddView(CWnd* pView) { m_arrViews.Add(pView); }
    BOOL RemoveView(CWnd* pView);

    // The window messages, each offered to each entry point at most once; TRUE when a
    // module consumed the message, with the module's own answer in lResult.
    // The main window's first offer: the quote module's window procedure, then the trade
    // module's.
    BOOL OfferToWindowProcs(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    // Both window procedures hear the message, whatever they answer.
    void PassToWindowProcs(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The default window procedure of every dialog: the trade module's window procedure
    // (unless the caller has offered it the message already), then the quote module's
    // dialog hook.
    BOOL OfferToModules(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult, BOOL bTradeAsked = FALSE);

private:
    BOOL LoadModule(const CString& strFile, HMODULE& hModule, BOOL (*pfnResolve)(HMODULE, void*), void* pEntries);
    void ShowLoadError(LPCTSTR lpszFormat, const CString& strFile, DWORD dwError);

    // state
    CString m_strQuoteFile;
    CString m_strTradeFile;
    HMODULE m_hQuote { nullptr };
    HMODULE m_hTrade { nullptr };
    QuoteEntries m_quote;
    TradeEntries m_trade;
    CArray<CWnd*, CWnd*> m_arrViews;
    PFN_MESSAGEBOX m_pfnMessageBox { nullptr };
};
