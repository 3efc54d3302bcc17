#pragma once
// The main window: the dialog of the signed-in user's view mode, created modeless and run
// in the application's modal loop. It hands the window to the modules when it is built
// (ZeloDlg_Init the first time, ZeloDlg_SetAppMainWnd after a rebuild) and tells them of a
// real exit when it goes. Its private window messages are how the modules and the
// program's own timers ask the shell for work: broadcasts to the module views, titles,
// news, the order bar, the layout, quote-detail popups, price steps and message boxes.
#include "app/CZeloDlg.h"

class CControlBase;
class CControlBaseFont;
class CZeloMainHandler;
struct ZeloOrderRecord;

class CZeloMainDlg : public CZeloDlg
{
public:
    // The exit code of a real exit; 0, 1 and 2 rebuild the window in that view mode.
    enum { ExitProgram = 3 };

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
    // Process-wide: true while the order bar is requested open.
    static bool IsOrderBarRequested();
    static void SetOrderBarRequested(bool bRequested);

    // operations
    void OpenOrderBar(BOOL bOpen, ZeloOrderRecord* pRecord);
    void ShowQuotesDetail(const CString& strStockId, const CString& strKind);
    CString GetProductClass(const CString& strCode);
    void StepPrice(const CString& strCode, CControlBase* pPriceControl, bool bUp);

    // MFC overrides
    BOOL OnInitDialog() override;
    LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    // message handlers
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

    // state
    CZeloMainHandler* m_pHandler { nullptr };   // owned by the framework once registered
    CControlBase* m_pAnchor { nullptr };        // where the next quote-detail popup opens
    bool m_bOrderBusy { false };
    int m_nOrderBusyCount { 0 };
    int m_nExitCode { ExitProgram };
    BOOL m_bRebuilt { FALSE };
    CString m_strTemplate { L"dlg_main" };
};
