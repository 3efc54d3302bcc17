#include "app/CZeloApp.h"
#include "app/CMainSplitLayout.h"
#include "app/CViewModeFile.h"
#include "app/CZeloDlg.h"
#include "app/CZeloMainDlg.h"
#include "app/PlatformDescription.h"
#include "app/controls/AppControlFactories.h"
#include "app/handlers/CDuiHandlerCrashFeedback.h"
#include "app/handlers/CDuiHandlerLicense.h"
#include "app/handlers/CDuiHandlerLogin.h"
#include "app/handlers/CDuiHandlerBillborad.h"
#include "app/handlers/CDuiHandlerPatch.h"
#include "app/handlers/ProgramRelaunch.h"
#include "app/res/resource.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CProgramEnd.h"
#include "platform/CCommandLineInfo.h"
#include "platform/CW2A.h"
#include "service/CheckConnect.h"
#include "service/ClientGlobals.h"
#include "service/ConnectionProbe.h"
#include "service/CrashHandler.h"
#include "service/CrashReportMode.h"
#include "service/DumpSender.h"
#include "service/QRN.h"
#include "service/UpdateNote.h"
#include <commctrl.h>
#include <new>

namespace {

const wchar_t kPatchSkin[] = L".\\SYS\\SET\\Patch.ui";
const wchar_t kMainSkin[] = L".\\SYS\\SET\\Zelo.ui";
const wchar_t kProductCode[] = L"JXQ";
// Bench only: the run ends right after the framework is up on the main skin package.
const wchar_t kBenchExitSwitch[] = L"ZELO_BENCH_EXIT_AFTER_FRAMEWORK";
const DWORD kProbeWait = 5000;
// How long the end waits for the dump sender once it was asked to stop.
const DWORD kDumpSenderWait = 2000;
// How long the whole end waits on the network (the dump sender, then the usage records):
// a usual request takes well under a second, and a start right after finds the program
// gone within seconds. What is not sent by then waits for the next run; nothing else in
// the end waits on a request.
const DWORD kEndNetworkWait = 5000;
// How long a start waits for a run that is ending to be gone: the ending run's bound, with
// room for a loaded machine and the unloading of its modules.
const DWORD kEndingRunWait = 15000;

} // namespace

CZeloApp::CZeloApp() = default;

CZeloApp::~CZeloApp() = default;

CZeloApp* CZeloApp::GetApp()
{
    return dynamic_cast<CZeloApp*>(AfxGetApp());
}

CString CZeloApp::GetProgramFolder()
{
    std::wstring buffer(32768, L'\0');
    const DWORD nLength = ::GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    CString strPath(buffer.c_str(), nLength < buffer.size() ? static_cast<int>(nLength) : 0);
    const int nSlash = strPath.ReverseFind(L'\\');
    return nSlash >= 0 ? strPath.Left(nSlash) : CString();
}

void CZeloApp::SetThreadStopRequests(CWorkerThread::PFN_REQUEST_STOP pfnDumpSender,
    CWorkerThread::PFN_REQUEST_STOP pfnProbe)
{
    m_dumpThread.SetStopRequest(pfnDumpSender);
    m_probeThread.SetStopRequest(pfnProbe);
}

// start-up

BOOL CZeloApp::InitInstance()
{
    PrepareProcess();
    if (HandleRegistrationSwitches() || RunCrashReport())
        return FALSE;
    RunProgram();
    EndRun();
    return FALSE;
}

// Each step that fails ends the run; the end itself is EndRun's, after every step alike.
void CZeloApp::RunProgram()
{
    if (!CheckSingleInstance() || !ShowPatchDialog() || !InitDuiSystem())
        return;
    wchar_t szSwitch[8] {};
    if (::GetEnvironmentVariableW(kBenchExitSwitch, szSwitch, 8) > 0)
        return;
    if (!LoadQuoteModule())
        return;
    if (QRN::g_qrnInfo.pid != kProductCode && !LoadTradeModule())
        return;
    if (!UpdateNote::IsLicenseChecked() && !ShowLicenseDialog())
        return;
    FillPlatformDescription();
    if (!ShowLoginDialog())
        return;
    SetCrashAccount(QRN::CopyInfo().account);
    StartUseTime();
    m_bUseTimeStarted = TRUE;
    RunMainDialog();
}

int CZeloApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

void CZeloApp::PrepareProcess()
{
    // Modules, skins and settings are found from the program file, whatever folder the
    // program was started in.
    CString strDllFolder;
    strDllFolder.Format(L"%s\\SYS\\DLL\\", GetProgramFolder().GetString());
    if (strDllFolder.GetLength() < MAX_PATH)
        ::SetDllDirectoryW(strDllFolder);
    ::SetUnhandledExceptionFilter(OnCrash);
    INITCOMMONCONTROLSEX icc { sizeof(icc), 0xFF };
    ::InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    InitClientGlobals();
    // A self-update starts the new copy while this one still runs: free the
    // single-instance name first, or the new copy would hand over and quit.
    ProgramRelaunch::SetBeforeRelaunchHook([this] { ReleaseSingleInstance(); });
    // The probe ends by itself within its own bounds; the dump sender must be told.
    SetThreadStopRequests(RequestStopSendPendingDumps, nullptr);
}

BOOL CZeloApp::HandleRegistrationSwitches()
{
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_strCommandArgument = cmdInfo.m_strFileName;
    // The program registers no class factories: the registration switches only end the run.
    return cmdInfo.m_nShellCommand == CCommandLineInfo::AppRegister
        || cmdInfo.m_nShellCommand == CCommandLineInfo::AppUnregister;
}

// A run started by the crash path as "/crashreport <dump>": it reports that dump and lets
// the user describe the crash, then ends. It comes before the single-instance test, since
// the crashed copy may still hold the name.
BOOL CZeloApp::RunCrashReport()
{
    const CStringW strCommandLine = ::GetCommandLineW();
    const CStringW strDump = FindCrashReportSwitch(strCommandLine);
    if (strDump.IsEmpty())
        return FALSE;
    new DuiSystem(AfxGetInstanceHandle(), this, 0, kMainSkin, AppId, DialogTemplateId, CString());
    RunCrashReportMode(strDump, FindCrashContextSwitch(strCommandLine), &CDuiHandlerCrashFeedback::ShowFeedbackDialog);
    DuiSystem::Release();
    return TRUE;
}

BOOL CZeloApp::CheckSingleInstance()
{
    new DuiSystem(AfxGetInstanceHandle(), this, 0, kPatchSkin, AppId, DialogTemplateId, CString());
    switch (m_singleInstance.Acquire(kProductCode, kEndingRunWait)) {
    case CSingleInstance::Acquired:
        return TRUE;
    case CSingleInstance::Running:
        if (!m_strCommandArgument.IsEmpty())
            DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"Command line:%s", m_strCommandArgument.GetString());
        DuiSystem::SendToRunningInstance(0, AppId, 1, kProductCode, m_strCommandArgument);
        break;
    case CSingleInstance::StillEnding:
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloApp: the run before has not ended; this start ends");
        ::MessageBoxW(nullptr, L"前一次執行的程式仍在結束中，請稍後再開啟。", DuiSystem::Instance()->GetString(L"APP_NAME"),
            MB_OK | MB_ICONINFORMATION);
        break;
    }
    DuiSystem::Release();
    return FALSE;
}

void CZeloApp::ReleaseSingleInstance()
{
    m_singleInstance.Release();
}

BOOL CZeloApp::InitDuiSystem()
{
    DuiSystem::Release();
    DuiSystem* pSystem = new DuiSystem(CString(QRN::g_qrnInfo.pid), AfxGetInstanceHandle(), this, 0, kMainSkin,
        AppId, DialogTemplateId, CString());
    DuiSystem::SetDialogBuilder(this);
    RegisterAppControlFactories(pSystem);
    return TRUE;
}

BOOL CZeloApp::LoadQuoteModule()
{
    if (!m_modules.LoadQuoteModule())
        return FALSE;
    const CZeloModuleHost::QuoteEntries& quote = m_modules.Quote();
    quote.SetDuiSystem(DuiSystem::Instance(), DuiSystem::GetDialogTemplateId());
    quote.SetDlgBuilder(this);
    return TRUE;
}

BOOL CZeloApp::LoadTradeModule()
{
    if (!m_modules.LoadTradeModule())
        return FALSE;
    const CZeloModuleHost::TradeEntries& trade = m_modules.Trade();
    trade.SetDuiSystem(DuiSystem::Instance(), DuiSystem::GetDialogTemplateId());
    trade.SetDlgBuilder(this);
    return TRUE;
}

// the start-up dialogs

template <class THandler>
BOOL CZeloApp::ShowStartupDialog(LPCTSTR lpszTemplate, void (CZeloApp::*pfnBeforeModal)())
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(lpszTemplate, nullptr, CString(), TRUE, 0, TRUE);
    if (!pDialog) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloApp: the dialog %s cannot be created", lpszTemplate);
        return FALSE;
    }
    THandler* pHandler = new THandler;
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    if (pfnBeforeModal)
        (this->*pfnBeforeModal)();
    const INT_PTR nResult = pDialog->DoModal();
    // The handler goes with its dialog.
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"CZeloApp: the dialog %s ended with %d", lpszTemplate, static_cast<int>(nResult));
    return nResult == IDOK;
}

BOOL CZeloApp::ShowPatchDialog()
{
    return ShowStartupDialog<CDuiHandlerPatch>(L"dlg_patch");
}

BOOL CZeloApp::ShowLicenseDialog()
{
    return ShowStartupDialog<CDuiHandlerLicense>(L"dlg_license");
}

BOOL CZeloApp::ShowBillboardDialog()
{
    return ShowStartupDialog<CDuiHandlerBillborad>(L"dlg_billborad");
}

BOOL CZeloApp::ShowLoginDialog()
{
    return ShowStartupDialog<CDuiHandlerLogin>(L"dlg_login", &CZeloApp::StartProbe);
}

void CZeloApp::StartProbe()
{
    // The login dialog shows at the latest kProbeWait after the probe started. A probe
    // still running then is not read, and no earlier run stands in for it: the module gets
    // this run's results or none.
    bool bEnded = true;
    if (!m_probeThread.IsStarted() && m_probeThread.Start(RunConnectionProbe, nullptr))
        bEnded = m_probeThread.WaitEnd(kProbeWait) != FALSE;
    if (!bEnded || !CopyProbeResults(m_checkConnect)) {
        m_checkConnect = checkconnect::_checkConnect();
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloApp: the connection probe has no results to hand over");
    }
    if (m_modules.Quote().SetQRNInfo)
        m_modules.Quote().SetQRNInfo(QRN::g_qrnInfo, m_checkConnect);
}

// the platform description

void CZeloApp::SendSystemInfo(CStringW (&arrVersions)[3])
{
    arrVersions[0] = GetProductVersion(nullptr);
    arrVersions[1] = m_modules.IsQuoteLoaded() ? GetProductVersion(m_modules.GetQuoteModule()) : CStringW();
    arrVersions[2] = m_modules.IsTradeLoaded() ? GetProductVersion(m_modules.GetTradeModule()) : CStringW();
    if (m_modules.Quote().SetSystemInfo) {
        zelosystem::_systemInfo info;
        info.strAppVersion = arrVersions[0];
        info.strQuoteVersion = arrVersions[1];
        info.strTradeVersion = arrVersions[2];
        m_modules.Quote().SetSystemInfo(info);
    }
}

void CZeloApp::FillPlatformDescription()
{
    CStringW arrVersions[3];
    SendSystemInfo(arrVersions);

    CString strOsName, strServicePack;
    GetOSDisplayName(strOsName, strServicePack);
    // A 64-bit build is an x64 process without WOW64.
    const bool bX64 = IsWow64() || sizeof(void*) == 8;
    CString strOs;
    strOs.Format(L"%s %s %s", strOsName.GetString(), bX64 ? L"x64" : L"x86", strServicePack.GetString());
    CString strCpu, strCpuType;
    DWORD dwCpuCount = 0, dwMHz = 0;
    GetCPUName(strCpu, strCpuType, dwCpuCount, dwMHz);
    MEMORYSTATUSEX memory { sizeof(memory) };
    ::GlobalMemoryStatusEx(&memory);
    CString strMemory, strScreen;
    strMemory.Format(L"%d MB", static_cast<int>(memory.ullTotalPhys >> 20));
    strScreen.Format(L"%d * %d", ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));

    m_crashInfo.strOs = CStringA(CW2A(strOs, CP_UTF8));
    m_crashInfo.strCpu = CStringA(CW2A(strCpu, CP_UTF8));
    m_crashInfo.strMemory = CStringA(CW2A(strMemory, CP_UTF8));
    m_crashInfo.strScreen = CStringA(CW2A(strScreen, CP_UTF8));
    m_crashInfo.strAppVersion = CStringA(CW2A(arrVersions[0]));
    m_crashInfo.strQuoteVersion = CStringA(CW2A(arrVersions[1]));
    m_crashInfo.strTradeVersion = CStringA(CW2A(arrVersions[2]));
    SetCrashInfo(m_crashInfo);
    SetPlatformTexts(strOsName, arrVersions[0]);
    if (!m_dumpThread.IsStarted())
        m_dumpThread.Start(SendPendingDumps, &m_crashInfo);
}

// the main window

void CZeloApp::RunMainDialog()
{
    if (m_modules.Quote().SetQRNInfo)
        m_modules.Quote().SetQRNInfo(QRN::g_qrnInfo, m_checkConnect);
    const CViewModeFile modeFile(GetProgramFolder(), QRN::g_qrnInfo.uid);
    int nMode = modeFile.ReadMode();
    DuiSystem* pSystem = DuiSystem::Instance();
    for (bool bFirst = true;; bFirst = false) {
        auto* pMain = new CZeloMainDlg;
        pMain->SetTemplateName(CViewModeFile::TemplateForMode(nMode));
        pMain->SetRebuilt(!bFirst);
        m_pMainWnd = pMain;
        if (!pMain->CreateMainWindow())
            break;
        if (nMode != CViewModeFile::ModeLite)
            pMain->OnMaximize();
        // The usage time is kept while the billboard waits for the module, however long
        // that takes, and the main window's showing is itself kept as use.
        pSystem->SetMainTimer(60000, L"WM_TIMER_CHECK_TIME", 1);
        pSystem->SetMainTimer(10000, L"WM_TIMER_RESEND_USE_TIME", 1);
        if (bFirst)
            ShowBillboardDialog();
        m_useTime.KeepEndTime(m_useTime.Now());
        if (nMode != CViewModeFile::ModeLite) {
            pSystem->SetMainTimer(1000, L"WM_TIMER_SEC", 1);
            pSystem->SetMainTimer(30000, L"WM_TIMER_GET_LAST_NEWS", 1);
        }
        RestoreSplitLayout(pMain, nMode);
        // A real exit ends whatever box or question is open over the main window with it.
        CProgramEnd::SetMainDialog(pMain, [pMain] { return pMain->GetExitCode() == CZeloMainDlg::ExitProgram; });
        pMain->RunModalLoop(0);
        CProgramEnd::SetMainDialog(nullptr, nullptr);
        SaveLayout(pMain);
        const int nExitCode = pMain->GetExitCode();
        if (nExitCode == CZeloMainDlg::ExitProgram)
            break;
        m_pMainWnd = nullptr;
        pSystem->RemoveDuiDialog(pMain);
        pSystem->DeleteAllDialogsAndHandlers();
        modeFile.WriteMode(nExitCode);
        nMode = nExitCode;
    }
}

void CZeloApp::RestoreSplitLayout(CZeloMainDlg* pMain, int nMode)
{
    CMainSplitLayout::Restore(pMain, nMode);
}

void CZeloApp::SaveLayout(CZeloMainDlg* pMain)
{
    CMainSplitLayout::Save(pMain);
}

// the end

void CZeloApp::StopDumpThread()
{
    m_dumpThread.StopAndWait(kDumpSenderWait);
}

void CZeloApp::EndRun()
{
    // A start from now on waits for this run to be gone instead of handing over to it: its
    // windows no longer answer.
    m_singleInstance.MarkEnding();
    const DWORD dwStart = ::GetTickCount();
    StopDumpThread();
    m_probeThread.StopAndWait(0);
    // Only a run that recorded a login posts usage time: a second copy that handed over,
    // or a run that never reached the login, must not post (and clear) the running copy's.
    if (m_bUseTimeStarted) {
        const DWORD dwSpent = ::GetTickCount() - dwStart;
        m_useTime.SetEndWait(dwSpent < kEndNetworkWait ? kEndNetworkWait - dwSpent : 0);
        EndUseTime();
    }
    DuiSystem::ReleaseForGood();
    m_pMainWnd = nullptr;
    // The dialogs that showed them are gone with the framework.
    m_dragCursors.Release();
    m_modules.UnloadModules();
    m_useTime.CloseRecords();
}

// framework call-backs

CDlgBase* CZeloApp::CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog)
{
    return new (std::nothrow) CZeloDlg(nIDTemplate, pParentDialog);
}

void CZeloApp::OnLoadValue(CString strName, CString strFile)
{
    m_modules.OnLoadValue(strName, strFile);
}
