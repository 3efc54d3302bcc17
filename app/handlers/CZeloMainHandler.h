#pragma once
// The dialog logic of the main window: its own controls (main menu, view-mode and split
// menu items, order bar buttons), the background settings the framework stores through
// it, the command line a second copy hands over, the named timers that drive the quote
// module and report the usage time, and the saving of the layout.
#include "framework/runtime/CDuiHandler.h"
#include <memory>

class CUseTime;
class CZeloMainDlg;

class CZeloMainHandler : public CDuiHandler
{
public:
    // construction
    CZeloMainHandler();
    ~CZeloMainHandler() override;

    // attributes
    void SetMainWindow(CZeloMainDlg* pMainWnd) { m_pMainWnd = pMainWnd; }
    CZeloMainDlg* GetMainWindow() const { return m_pMainWnd; }
    CString GetSettingsFile() const { return m_strSettingsFile; }
    // The usage-time clock and poster the timers use; the application's when not set.
    void SetUseTime(CUseTime* pUseTime) { m_pUseTime = pUseTime; }
    int GetResendCount() const { return m_nResendCount; }

    // operations
    // WM_QUERYENDSESSION and WM_ENDSESSION of the main window: the usage period is kept to
    // the file before the session ends.
    void OnSessionEnd(UINT nMessage, WPARAM wParam);
    // Hands the layout of "layout_full" to the quote module and saves the selected split
    // button of "toolbar.split" (main menu, tray icon, close check).
    void SaveLayout();

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;
    void OnCloseCheckWindow() override;
    LPCTSTR GetClassName() override { return L"class CZeloMainHandler"; }

private:
    // control messages
    static bool IsHandOver(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam);
    void OnCommandLine(LPARAM lRecordAddress);
    void ShowCommandLineBox(const CString& strCommand);
    LONG OnSkinWindow(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnOrderBar(bool bOpenRequest);
    void OpenMainMenu(const CString& strButtonName);
    void ChooseViewMode(const CString& strItemName);
    BOOL RunSplitMenuItem(const CString& strItemName);

    // timers
    void PostToMainWindow(UINT uMessage);
    void EndLayoutTimer(const CString& strTimerName, UINT uMessage);
    void CheckUseTime();
    void ResendUseTime();
    CUseTime* UseTime() const;

    // state
    CZeloMainDlg* m_pMainWnd { nullptr };
    CString m_strSettingsFile;
    int m_nResendCount { 0 };
    CUseTime* m_pUseTime { nullptr };
    bool m_bCommandBoxOpen { false };   // a handed-over command line is shown now
    // Expires with the handler: the end of a sending pass that outlives it finds no one.
    std::shared_ptr<bool> m_spAlive { std::make_shared<bool>(true) };
};
