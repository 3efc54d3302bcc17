/*
 * Runs the update dialog as a state machine driven by a step timer, with each tick running the one
 * step that m_nStep names. The steps fetch the service info, retrying while the user asks. When
 * the service enforces a new version, they replace the program and relaunch it. Otherwise they
 * fetch the file list and then the product-tree list, downloading one changed entry per tick after
 * comparing it with the version UpdateNote recorded. Any failure goes through Fail to the finish
 * step, which arms an end timer; its tick stops both timers and ends the dialog with OK, or with
 * kEndNo after a failure box. AddPatchNoteLine keeps the last seven timestamped lines on screen.
 */
#include "app/handlers/CDuiHandlerPatch.h"
#include "app/handlers/HandlerMessageLog.h"
#include "app/handlers/ProgramRelaunch.h"
#include "app/handlers/StartupExitConfirm.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "service/CUpdateHttp.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNFileList.h"
#include "service/QRNInfo.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"
#include <cstdarg>

namespace {

const wchar_t kStepTimerName[] = L"CDuiHandlerPatch";
const wchar_t kEndTimerName[] = L"CDuiHandlerPatch.EndPatch";
const wchar_t kBoxCaption[] = L"訊息通知";
// The note shows at most this many lines; AddPatchNoteLine drops the oldest one beyond it.
const size_t kMaxNotes = 7;
const int kBoxWidth = 480;

// kStepDone has no case in RunStep, so once it is reached every later tick does nothing.
enum PatchStep
{
    kStepServiceInfo = 1,
    kStepProgramFile,
    kStepFileList,
    kStepFile,
    kStepTree,
    kStepTreeFile,
    kStepRestart,
    kStepFinish,
    kStepDone,
};

// These numbers are shown to the user as the error type; the tree steps reuse kErrorList and
// kErrorFile.
enum PatchError
{
    kErrorServiceInfo = 1,
    kErrorProgramFile = 2,
    kErrorList = 3,
    kErrorFile = 4,
};

CStringW Formatted(LPCWSTR lpszFormat, ...)
{
    CStringW strText;
    va_list args;
    va_start(args, lpszFormat);
    strText.FormatV(lpszFormat, args);
    va_end(args);
    return strText;
}

} // namespace

// construction

CDuiHandlerPatch::~CDuiHandlerPatch()
{
    if (m_nStepTimer)
        DuiSystem::Instance()->KillMainTimer(m_nStepTimer);
    if (m_nEndTimer)
        DuiSystem::Instance()->KillMainTimer(m_nEndTimer);
}

// operations

BOOL CDuiHandlerPatch::EndPatch()
{
    // A second call keeps the existing timer, so the end happens once even when StepFinish and an
    // EndPatchNode message both ask for it.
    if (!m_nEndTimer)
        m_nEndTimer = DuiSystem::Instance()->SetMainTimer(1000, kEndTimerName, 1);
    AddPatchNoteLine(L"結束");
    return TRUE;
}

void CDuiHandlerPatch::AddPatchNoteLine(const CStringW& strText)
{
    SYSTEMTIME st {};
    ::GetLocalTime(&st);
    m_vecNotes.push_back(Formatted(L"%4d/%02d/%02d %02d:%02d:%02d %s", st.wYear, st.wMonth, st.wDay, st.wHour,
        st.wMinute, st.wSecond, strText.GetString()));
    // Example: the eighth line pushes out the first, so Line1 shows the oldest kept line and the
    // newest sits at the highest filled index.
    if (m_vecNotes.size() > kMaxNotes)
        m_vecNotes.erase(m_vecNotes.begin());
    for (size_t i = 0; i < m_vecNotes.size(); ++i) {
        if (auto* pLine = dynamic_cast<CControlBaseFont*>(GetControl(Formatted(L"PatchNote.Line%d", int(i + 1)))))
            pLine->SetControlTitle(m_vecNotes[i]);
    }
}

void CDuiHandlerPatch::SplitPath(const CStringW& strPath, CStringW& strFolder, CStringW& strFileName)
{
    const int nSlash = strPath.ReverseFind(L'/');
    if (nSlash < 0) {
        strFileName = strPath;
    } else {
        strFolder = strPath.Left(nSlash);
        strFileName = strPath.Mid(nSlash + 1);
    }
    // Example: a/b/c.dll gives the folder a\b and the file c.dll. A bare c.dll leaves the folder
    // as passed in, which both callers pass empty.
    strFolder.Replace(L'/', L'\\');
}

// overridables

void CDuiHandlerPatch::OnInit()
{
    m_nStepTimer = DuiSystem::Instance()->SetMainTimer(500, kStepTimerName, 1);
    AddPatchNoteLine(L"開始更新");
    // Runs before any step uses the client globals.
    InitClientGlobals();
    AddPatchNoteLine(L"檔案更新伺服器 連線中.....");
    m_nStep = kStepServiceInfo;
}

LONG CDuiHandlerPatch::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LogHandlerMessage(L"CDuiHandlerPatch", uID, strName, uMsg, wParam, lParam);
    if (strName == L"Patch.btn.close" && uMsg == DuiKit::kNotifyClick) {
        ShowExitConfirm(m_pDuiObject);
        return 1;
    }
    if (strName == L"AddPatchNode") {
        // The sender keeps the text and frees it once every handler has seen it.
        if (const auto* pText = reinterpret_cast<const CStringW*>(wParam))
            AddPatchNoteLine(*pText);
        return 0;
    }
    if (strName == L"EndPatchNode")
        return EndPatch();
    return 0;
}

void CDuiHandlerPatch::OnTimer(UINT uTimerID, CString strTimerName)
{
    // A message box of a step runs its own loop, in which the other timer still ticks.
    if (m_bBusy)
        return;
    // The flag covers both dispatches, so a tick from either timer during a box is dropped, not
    // queued.
    m_bBusy = true;
    if (uTimerID == m_nStepTimer && strTimerName == kStepTimerName)
        RunStep();
    if (m_nEndTimer != 0 && uTimerID == m_nEndTimer && strTimerName == kEndTimerName)
        OnEndTick();
    m_bBusy = false;
}

// the steps

void CDuiHandlerPatch::RunStep()
{
    switch (m_nStep) {
    case kStepServiceInfo: StepServiceInfo(); break;
    case kStepProgramFile: StepProgramFile(); break;
    case kStepFileList: StepFileList(); break;
    case kStepFile: StepFile(); break;
    case kStepTree: StepTree(); break;
    case kStepTreeFile: StepTreeFile(); break;
    case kStepRestart: StepRestart(); break;
    case kStepFinish: StepFinish(); break;
    default: break;
    }
}

void CDuiHandlerPatch::StepServiceInfo()
{
    // Example: the first call fails, Fail(1) records the error and moves to kStepFinish, and the
    // box asks whether to retry. OK loops, and a later success clears the error and moves on to
    // kStepProgramFile, replacing the finish step. Cancel returns with the finish step in place.
    for (;;) {
        CStringW strCode;
        if (QRNGetInfo(strCode)) {
            AddPatchNoteLine(L"檔案更新伺服器 連線成功");
            m_nErrorType = 0;
            m_nStep = kStepProgramFile;
            return;
        }
        AddPatchNoteLine(L"檔案更新伺服器 連線失敗");
        Fail(kErrorServiceInfo);
        const CStringW strAsk = Formatted(L"檔案更新伺服器連線發生錯誤 \n錯誤類型(%d) 錯誤代碼(%s) \n您是否要重新連線？",
            m_nErrorType, strCode.GetString());
        if (ShowBox(strAsk, MB_OKCANCEL | MB_ICONHAND) != IDOK)
            return;
    }
}

void CDuiHandlerPatch::StepProgramFile()
{
    CStringW strVersion;
    bool bEnforce = false;
    {
        QRN::CInfoLock lock;
        strVersion = QRN::g_qrnInfo.appVer;
        bEnforce = QRN::g_qrnInfo.appEnforce;
    }
    // Replaced once per service version: the new program would otherwise replace itself
    // and restart at every start.
    if (!bEnforce || UpdateNote::GetVersion() == strVersion) {
        m_nStep = kStepFileList;
        return;
    }
    const CStringW strFile = ProgramFileName();
    CStringW strBase, strUrl;
    {
        QRN::CInfoLock lock;
        strUrl = QRN::g_qrnInfo.appUrl;
    }
    const CStringW strOld = Formatted(L"%s\\%s.old", g_strProgramFolder.GetString(), strFile.GetString());
    // A leftover .old copy of the program is removed before the new download.
    if (::GetFileAttributesW(strOld) != INVALID_FILE_ATTRIBUTES)
        ::DeleteFileW(strOld);
    // With no cdn entry, or when the download fails, the step fails with kErrorProgramFile.
    if (!GetDownloadBase(strBase) || !Download(strBase + strUrl, g_strProgramFolder, strFile)) {
        const CStringW strNote = Formatted(L"%s失敗", strFile.GetString());
        AddPatchNoteLine(strNote);
        Fail(kErrorProgramFile);
        ShowBox(Formatted(L"檔案更新伺服器 %s 錯誤類型(%d)", strNote.GetString(), kErrorProgramFile), MB_ICONHAND, kBoxWidth);
        return;
    }
    UpdateNote::SaveVersion();
    AddPatchNoteLine(strFile);
    AddPatchNoteLine(L"版本成功 重新啟動程式!!!");
    // The relaunch waits for the next tick.
    m_nStep = kStepRestart;
}

void CDuiHandlerPatch::StepFileList()
{
    CStringW strCode;
    if (!QRNGetFileList(strCode)) {
        AddPatchNoteLine(L"檔案更新伺服器 連線失敗");
        Fail(kErrorList);
        ShowBox(Formatted(L"檔案更新伺服器連線發生錯誤 錯誤類型(%d) 錯誤代碼(%s)", kErrorList, strCode.GetString()),
            MB_ICONHAND, kBoxWidth);
        return;
    }
    m_nIndex = 0;
    m_nStep = kStepFile;
}

void CDuiHandlerPatch::StepFile()
{
    const QRN::PatchFileList& fileList = QRN::g_patchFileList;
    // Past the last entry, the list's version is recorded only if the list had entries, and the
    // tree steps begin.
    if (m_nIndex >= fileList.list.GetSize()) {
        if (fileList.list.GetSize() > 0)
            UpdateNote::SetVerTimestamp(fileList.ver);
        m_nIndex = 0;
        m_nStep = kStepTree;
        return;
    }
    // The index moves on before the download, so a failed entry is not tried again at the next
    // tick; Fail has already sent the machine to finish.
    const QRN::PatchFileList::FileInfo entry = fileList.list[m_nIndex++];
    CStringW strStored;
    UpdateNote::GetFileListInfo(entry.name, strStored);
    // Each unchanged entry still costs one tick but downloads nothing.
    if (strStored == entry.ver)
        return;
    CStringW strFolder, strFile;
    SplitPath(entry.name, strFolder, strFile);
    // Example: bin/x.dll goes into the program folder's bin subfolder as x.dll, and a name without
    // '/' goes into the program folder itself.
    const CStringW strTarget = strFolder.IsEmpty() ? g_strProgramFolder : g_strProgramFolder + L"\\" + strFolder;
    CStringW strBase;
    // The whole name is checked: only its last part reaches the writer, and a folder part
    // such as "..\.." would otherwise lead out of the program folder.
    const bool bSafe = CUpdateHttp::IsSafeRelativeName(entry.name);
    if (!bSafe)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiHandlerPatch: refused file name \"%s\"", entry.name.GetString());
    if (!bSafe || !GetDownloadBase(strBase) || !Download(strBase + fileList.path + entry.name, strTarget, strFile)) {
        // A refused name appears whole in the note, while a failed download shows only its file
        // part.
        const CStringW strNote = Formatted(L"更新 %s失敗", (bSafe ? strFile : entry.name).GetString());
        AddPatchNoteLine(strNote);
        Fail(kErrorFile);
        ShowBox(Formatted(L"檔案更新伺服器 %s 錯誤類型(%d)", strNote.GetString(), kErrorFile), MB_ICONHAND, kBoxWidth);
        return;
    }
    AddPatchNoteLine(Formatted(L"更新 %s", strFile.GetString()));
    // The version is recorded only after a successful download, so a failed file keeps its old
    // stored version and still differs on a later run.
    UpdateNote::SetFileListInfo(entry.name, entry.ver);
}

void CDuiHandlerPatch::StepTree()
{
    CStringW strCode;
    if (!QRNGetTree(strCode)) {
        AddPatchNoteLine(L"檔案更新伺服器商品下載 伺服器連線失敗");
        Fail(kErrorList);
        ShowBox(Formatted(L"檔案更新伺服器商品下載發生錯誤 錯誤類型(%d) 錯誤代碼(%s)", kErrorList, strCode.GetString()),
            MB_ICONHAND, kBoxWidth);
        return;
    }
    m_nIndex = 0;
    m_nStep = kStepTreeFile;
}

void CDuiHandlerPatch::StepTreeFile()
{
    const QRN::AATreeList& treeList = QRN::g_treeList;
    if (m_nIndex >= treeList.list.GetSize()) {
        if (treeList.list.GetSize() > 0)
            UpdateNote::SetTreeTimestamp(treeList.ver);
        m_nStep = kStepFinish;
        return;
    }
    const QRN::AATreeList::AATreeInfo entry = treeList.list[m_nIndex++];
    CStringW strStored;
    UpdateNote::GetTreeVerInfo(entry.fileName, strStored);
    if (strStored == entry.ver)
        return;
    CStringW strFolder, strFile;
    SplitPath(entry.fileName, strFolder, strFile);
    CStringW strBase;
    // Tree names are checked the same way, though every tree file is written into DAT\TREE under
    // the program folder using only its last name part.
    const bool bSafe = CUpdateHttp::IsSafeRelativeName(entry.fileName);
    if (!bSafe)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiHandlerPatch: refused tree file name \"%s\"", entry.fileName.GetString());
    if (!bSafe || !GetDownloadBase(strBase)
        || !Download(strBase + treeList.path + entry.fileName, g_strProgramFolder + L"\\DAT\\TREE", strFile)) {
        const CStringW strNote = Formatted(L"更新 %s失敗", (bSafe ? strFile : entry.fileName).GetString());
        AddPatchNoteLine(strNote);
        Fail(kErrorFile);
        ShowBox(Formatted(L"檔案更新伺服器 %s 錯誤類型(%d)", strNote.GetString(), kErrorFile), MB_ICONHAND, kBoxWidth);
        return;
    }
    AddPatchNoteLine(Formatted(L"更新 %s", strFile.GetString()));
    UpdateNote::SetTreeVerInfo(entry.fileName, entry.ver);
}

void CDuiHandlerPatch::StepRestart()
{
    // Set before the relaunch, so any later tick finds kStepDone and does nothing.
    m_nStep = kStepDone;
    ProgramRelaunch::Relaunch(Formatted(L"%s\\%s", g_strProgramFolder.GetString(), ProgramFileName().GetString()));
}

void CDuiHandlerPatch::StepFinish()
{
    // Arms the end timer; the dialog ends at that timer's tick, not here.
    EndPatch();
    AddPatchNoteLine(L"更新結束");
    m_nStep = kStepDone;
}

void CDuiHandlerPatch::OnEndTick()
{
    // One end: the timers stop before a box could let another tick in.
    DuiSystem::Instance()->KillMainTimer(m_nEndTimer);
    m_nEndTimer = 0;
    DuiSystem::Instance()->KillMainTimer(m_nStepTimer);
    m_nStepTimer = 0;
    // Any error type left by Fail ends with a box and kEndNo. StepServiceInfo is the only step
    // that clears the error type on a later success.
    if (m_nErrorType != 0) {
        ShowBox(L"更新失敗 離開程式", MB_ICONHAND);
        PostEnd(DuiKit::kEndNo);
    } else {
        PostEnd(DuiKit::kEndOK);
    }
}

// helpers

void CDuiHandlerPatch::Fail(int nErrorType)
{
    m_nErrorType = nErrorType;
    // Every failure goes straight to the finish step and skips the remaining entries.
    m_nStep = kStepFinish;
}

int CDuiHandlerPatch::ShowBox(const CStringW& strText, UINT uStyle, int nWidth)
{
    return CDlgBase::DuiMessageBox(GetDialog(), strText, kBoxCaption, uStyle, nWidth, 0);
}

BOOL CDuiHandlerPatch::GetDownloadBase(CStringW& strBase) const
{
    QRN::CInfoLock lock;
    if (QRN::g_qrnInfo.cdn.GetSize() == 0) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiHandlerPatch: the service sent no \"cdn\" entry");
        return FALSE;
    }
    // The entry is copied while the lock is held, and only the first entry is used.
    strBase = QRN::g_qrnInfo.cdn[0];
    return TRUE;
}

BOOL CDuiHandlerPatch::Download(const CStringW& strUrl, const CStringW& strFolder, const CStringW& strFileName) const
{
    return CUpdateHttp::Write2FILE(strUrl, strFolder, strFileName);
}

CStringW CDuiHandlerPatch::ProgramFileName() const
{
    CStringW strUrl;
    {
        QRN::CInfoLock lock;
        strUrl = QRN::g_qrnInfo.appUrl;
    }
    const int nSlash = strUrl.ReverseFind(L'/');
    // Example: a URL ending in /files/app.exe gives app.exe. A URL without '/', or with its only
    // '/' at index 0, gives the fixed default name.
    return nSlash > 0 ? strUrl.Mid(nSlash + 1) : CStringW(L"Kestrava.exe");
}

CDlgBase* CDuiHandlerPatch::GetDialog() const
{
    return dynamic_cast<CDlgBase*>(m_pDuiObject);
}

void CDuiHandlerPatch::PostEnd(WPARAM wCode)
{
    CDlgBase* pDialog = GetDialog();
    // Posted rather than sent, so the end is handled after the current handler returns.
    if (pDialog && ::IsWindow(pDialog->GetSafeHwnd()))
        pDialog->PostMessage(DuiKit::kMsgEndDialog, wCode, 0);
}
