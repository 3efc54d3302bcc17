#pragma once
// The main window: the dialog of the signed-in user's view mode, created modeless and run
// in the application's modal loop. It hands the window to the modules when it is built
// (ZeloDlg_Init the first time, ZeloDlg_SetAppMainWnd after a rebuild) and tells them of a
// real exit when it goes. Its private window messages are how the modules and the
// program's own timers ask the shell for work: broadcasts to the module views, titles,
// news, the order bar, the layout, quote-detail popups, price steps and message boxes.
#include "app/CZeloDlg.h"
#include <vector>

class CControlBase;
class CControlBaseFont;
class CZeloMainHandler;
class CZeloModuleHost;
struct ZeloOrderRecord;

class CZeloMainDlg : public CZeloDlg
{
public:
    // The exit code of a real exit; 0, 1 and 2 rebuild the window in that view mode.
    enum { ExitProgram = 3 };

    // The main window's private messages: the modules, the main handler and the window
    // itself post or send them here.
    enum : UINT {
        MsgModuleValueA = 0x489,       // module values, offered to both modules
        MsgModuleValueB = 0x4E0,
        MsgAddPatchNode = 0x4A3,       // a progress line for the handlers (the billboard)
        MsgAddPatchNodeEnd = 0x4AA,    // the end of the progress lines
        MsgBroadcastA = 0x46F,         // posted unchanged to every module view
        MsgBroadcastB = 0x481,
        MsgBroadcastC = 0x482,
        MsgBroadcastD = 0x483,
        MsgBroadcastE = 0x4ED,
        MsgBroadcastF = 0x4F0,
        MsgBroadcastG = 0x4F1,
        MsgViewsRefresh = 0x4AD,       // reaches the views as MsgViewRefresh with lParam 1
        MsgViewRefresh = 0x4A9,
        MsgViewsNoticeA = 0x4D3,       // reach the views as MsgViewNotice
        MsgViewsNoticeB = 0x4DE,
        MsgViewNotice = 0x4DB,
        MsgNews = 0x4B2,               // to the news dialog's body view as MsgAddPatchNode
        MsgNothing = 0x4B3,
        MsgTitleA = 0x4BA,             // wParam: text for title target A
        MsgModuleTitle = 0x4C6,        // the title again, for the modules
        MsgOpenOrderBar = 0x4CF,       // wParam: ZeloOrderRecord*; lParam 1 opens even when busy
        MsgCloseOrderBar = 0x4D0,
        MsgOrderRecord = 0x4D1,        // wParam: the ZeloOrderRecord, for the modules
        MsgOrderBusy = 0x4D9,
        MsgOrderIdle = 0x4DA,
        MsgModuleRecord = 0x4DD,
        MsgShowOrderLayout = 0x4EC,
        MsgRestoreFullLayout = 0x4F7,
        MsgChangeFullLayout = 0x4F8,
        MsgMessageBox = 0x4FA,         // wParam: owner dialog or none; lParam: text
        MsgErrorBox = 0x5F6,           // lParam: a heap CStringW that this window frees
        MsgTitleB = 0x5FE,             // wParam: text for title target B
        MsgSetTitleTargetA = 0x5FF,    // wParam: CControlBaseFont*
        MsgSetTitleTargetB = 0x600,
        MsgStockDetail = 0x601,        // wParam: anchor control; lParam: stock id
        MsgFuzzyView = 0x603,          // wParam: CDuiEdit*
        MsgStockProfile = 0x604,
        MsgFuzzyViewFO = 0x605,
        MsgFODetail = 0x606,           // as MsgStockDetail, futures and options
        MsgPriceUp = 0x607,            // wParam: price control; lParam: stock code
        MsgPriceDown = 0x608,
    };

    // construction
    CZeloMainDlg();
    ~CZeloMainDlg() override;
    // Registers the window and its handler with the framework, makes the notification box
    // and creates the window modeless from the template name set before.
    BOOL CreateMainWindow();

    // attributes
    int GetExitCode() const { return m_nExitCode; }
    void SetExitCode(int nExitCode) { m_nExitCode = nExitCode; }
    BOOL IsRebuilt() const { return m_bRebuilt; }
    void SetRebuilt(BOOL bRebuilt) { m_bRebuilt = bRebuilt; }
    CString GetTemplateName() const { return m_strTemplate; }
    void SetTemplateName(const CString& strTemplate) { m_strTemplate = strTemplate; }
    CZeloMainHandler* GetMainHandler() const { return m_pHandler; }
    bool IsOrderBusy() const { return m_bOrderBusy; }
    int GetOrderBusyCount() const { return m_nOrderBusyCount; }
    // Order records this window owns and has not freed yet: no module has been offered them.
    size_t GetPendingOrderRecordCount() const { return m_vecPendingRecords.size(); }
    const std::vector<ZeloOrderRecord*>& GetPendingOrderRecords() const { return m_vecPendingRecords; }
    // The numbers above: taken only from the program and its modules (CMessageLedger).
    static bool IsPrivateMessage(UINT nMessage);
    // Process-wide: true while the order bar is requested open.
    static bool IsOrderBarRequested();
    static void SetOrderBarRequested(bool bRequested);
    // Process-wide: the controls whose titles MsgTitleA and MsgTitleB set; none at start,
    // and none once the dialog holding one has closed.
    static CControlBaseFont* GetTitleTargetA();
    static CControlBaseFont* GetTitleTargetB();

    // operations
    // Who frees an order record (the contract is the record's, ZeloOrderRecord). The shell
    // makes it (the order button) and this window owns it from then on, until a message that
    // carries it (MsgOpenOrderBar, MsgOrderRecord) is offered to a module: from there on it
    // is the modules'. The window frees only a record of its own that
    // no module can have seen: one whose message could not be posted, one that reached the
    // end of its way with no module listening, and those still queued when the window goes.
    // A record the window did not make is never its own. Null is ignored.
    void AdoptOrderRecord(ZeloOrderRecord* pRecord);
    // Frees a record this window owns; any other pointer is left alone.
    void ReleaseOrderRecord(ZeloOrderRecord* pRecord);
    // An order request as the shell may still use it: the record while it is the window's
    // own (null once the modules were offered it, see ZeloOrderRecord) and what was read of
    // it before that.
    struct OrderRequest
    {
        ZeloOrderRecord* pRecord { nullptr };
        bool bChangeLayout { false };   // the record's layout text is not empty
    };
    // Opens (timers for the layout, the record on to the modules) or closes the order bar.
    void OpenOrderBar(BOOL bOpen, const OrderRequest& request);
    void ShowQuotesDetail(const CString& strStockId, const CString& strKind);
    CString GetProductClass(const CString& strCode);
    void StepPrice(const CString& strCode, CControlBase* pPriceControl, bool bUp);
    // The text of a price stepped one tick (ten-thousandths of a price unit) up or down;
    // false for a price too large to step.
    static bool StepPriceText(double dPrice, int nTick, bool bUp, CString& strText);

    // MFC overrides
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    // The quote module's market type of a code; empty without the module.
    static CString GetMarketType(const CString& strCode);
    // The module-message table, after both modules declined; TRUE when consumed.
    BOOL HandleModuleMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, const OrderRequest& request);
    // The control a module posted by its address, while an open dialog still holds it;
    // null (and a log line) for one that has gone.
    static CControlBase* LiveControl(WPARAM wParam, LPCTSTR lpszWhat);
    // The dialog a module posted by its address, while it is open; null (and a log line)
    // for one that has gone, null without a line for none.
    static CDlgBase* LiveDialog(WPARAM wParam, LPCTSTR lpszWhat);
    void PostToViews(UINT nMessage, WPARAM wParam, LPARAM lParam);
    void ShowNews(WPARAM wParam, LPARAM lParam);
    void OnOpenOrderBarRequest(const OrderRequest& request, LPARAM lParam);
    // Reads what the shell needs of a message's record, then offers it to the modules when
    // they listen: from there on the request holds no record.
    OrderRequest TakeOrderRequest(UINT nMessage, WPARAM wParam, CZeloModuleHost* pModules);
    // Posts MsgOrderRecord with the record for the modules; a record of this window's that
    // cannot be posted is freed at once. Null posts nothing.
    void PostOrderRecord(ZeloOrderRecord* pRecord);
    // The modules are offered the record now: this window forgets it without freeing it.
    void HandOverOrderRecord(ZeloOrderRecord* pRecord);
    // A loaded module has a window procedure that is offered the main window's messages.
    static bool ModulesHearMessages(CZeloModuleHost* pModules);
    void ShowOrderLayout();
    BOOL SetFullLayoutPosition(LPCTSTR lpszPosition);
    void CloseQuotesDetail();
    void ShowErrorBox(LPARAM lParam);
    CRect GetQuotesDetailRect(int nWidth, int nHeight) const;

    // message handlers
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

    // state
    CZeloMainHandler* m_pHandler { nullptr };   // owned by the framework once registered
    CControlBase* m_pAnchor { nullptr };        // where the next quote-detail popup opens
    bool m_bOrderBusy { false };
    int m_nOrderBusyCount { 0 };
    int m_nExitCode { ExitProgram };
    BOOL m_bRebuilt { FALSE };
    CString m_strTemplate { L"dlg_main" };
    std::vector<ZeloOrderRecord*> m_vecPendingRecords;   // owned
    HWND m_hGuarded { nullptr };   // the window whose messages the ledger checks
};
