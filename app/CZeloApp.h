#pragma once
// The program's application object. InitInstance is the whole life of the program: the
// framework on the update skin package for the single-instance test and the update
// dialog, then on the main skin package for the modules, the agreement note, the login
// and the main window, then the end in order. It always returns FALSE: every loop of the
// program is a dialog's modal loop.
#include "app/CDragCursors.h"
#include "app/CSingleInstance.h"
#include "app/CUseTime.h"
#include "app/CWorkerThread.h"
#include "app/CZeloModuleHost.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "framework/runtime/IDuiLoadCallback.h"
#include "modules/ModuleInterface.h"
#include "platform/CHandle.h"
#include "platform/CWinApp.h"
#include "service/CheckConnect.h"
#include "service/CrashInfo.h"

class CZeloMainDlg;

class CZeloApp : public CWinApp, public IDuiDialogBuilder, public IDuiLoadCallback
{
public:
    enum { AppId = 1116, DialogTemplateId = 102 };

    // construction
    CZeloApp();
    ~CZeloApp() override;

    // attributes
    // The running program's application object, null when there is none.
    static CZeloApp* GetApp();
    CZeloModuleHost& GetModuleHost() { return m_modules; }
    CArray<CWnd*, CWnd*>& GetViews() { return m_modules.GetViews(); }
    CUseTime& GetUseTime() { return m_useTime; }
    // The drag cursors of every dialog, decoded on the first drag.
    CDragCursors& GetDragCursors() { return m_dragCursors; }
    // The program's folder (of the program file, never the current folder), no trailing "\".
    static CString GetProgramFolder();
    // How the dump sender and the probe are asked to stop; their modules set these.
    void SetThreadStopRequests(CWorkerThread::PFN_REQUEST_STOP pfnDumpSender,
        CWorkerThread::PFN_REQUEST_STOP pfnProbe);

    // operations
    BOOL CheckSingleInstance();
    // Lets go of the single-instance mutex, so that a copy started now (the relaunch after
    // a self-update) runs as the only copy.
    void ReleaseSingleInstance();
    BOOL InitDuiSystem();
    BOOL LoadQuoteModule();
    BOOL LoadTradeModule();
    BOOL ShowPatchDialog();
    BOOL ShowLicenseDialog();
    BOOL ShowLoginDialog();
    BOOL ShowBillboardDialog();
    void RunMainDialog();
    void SendSystemInfo(CStringW (&arrVersions)[3]);
    void StartUseTime() { m_useTime.StartUseTime(); }
    void EndUseTime() { m_useTime.EndUseTime(); }
    void StopDumpThread();
    // The end of every run, whichever step it stopped at.
    void EndRun();

    // CWinApp overrides
    BOOL InitInstance() override;
    int ExitInstance() override;

    // IDuiDialogBuilder
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override;
    // IDuiLoadCallback
    void OnLoadValue(CString strName, CString strFile) override;

private:
    void PrepareProcess();
    void RunProgram();
    BOOL HandleRegistrationSwitches();
    BOOL RunCrashReport();
    void FillPlatformDescription();
    void StartProbe();
    template <class THandler>
    BOOL ShowStartupDialog(LPCTSTR lpszTemplate, void (CZeloApp::*pfnBeforeModal)() = nullptr);
    void RestoreSplitLayout(CZeloMainDlg* pMain, int nMode);
    void SaveLayout(CZeloMainDlg* pMain);

    // state
    CZeloModuleHost m_modules;
    CWorkerThread m_dumpThread { L"Dump sender" };
    CWorkerThread m_probeThread { L"Connection probe" };
    CSingleInstance m_singleInstance;
    CrashInfo m_crashInfo;          // read by the dump sender for the whole run
    // The probe's results as the quote module holds them: the application's own copy,
    // written on this thread only.
    checkconnect::_checkConnect m_checkConnect;
    CUseTime m_useTime;
    CDragCursors m_dragCursors;
    CString m_strCommandArgument;
    BOOL m_bUseTimeStarted { FALSE };
};
