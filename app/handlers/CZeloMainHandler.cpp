#include "app/handlers/CZeloMainHandler.h"
#include "app/CMessageLedger.h"
#include "app/handlers/HandlerMessageLog.h"
#include "app/CUseTime.h"
#include "app/CZeloApp.h"
#include "app/CZeloMainDlg.h"
#include "app/handlers/CToolbarSplit.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CHandOverRecord.h"
#include "modules/common/ZeloOrderRecord.h"
#include "service/UpdateNote.h"

namespace {

// The control id of a second copy's hand-over.
const UINT kHandOverID = CHandOverRecord::kControlID;
// The quote module's periodic work, by the timer that drives it.
const UINT kQuoteTimerSecond = 1148;
const UINT kQuoteTimerNews = 1198;
// Messages to the main window.
const UINT kMsgOrderRecord = 0x4CF;
const UINT kMsgCloseOrderBar = 0x4D0;
const UINT kMsgRestoreFullLayout = 0x4F7;
const UINT kMsgChangeFullLayout = 0x4F8;
const UINT kMsgShowOrderLayout = 0x4EC;
const UINT kLayoutTimerDelay = 5;
// The main menu opens this far left of the menu button's right edge.
const int kMenuOffsetX = 75;

// The "skin.wnd" codes and the kinds of window background.
const UINT kSkinAskKind = 1;
const UINT kSkinAskValue = 2;
const UINT kSkinStore = 3;
const int kSkinPicture = 0;
const int kSkinColour = 1;
const int kSkinFile = 2;

const wchar_t kLoginTime[] = L"LoginTime";
const int kResendLimit = 4;
const WORD kReportHour = 15;

// The most recent 15:00 at or before now: today's once it has struck, else yesterday's.
CStringW LastReportBoundary(SYSTEMTIME now)
{
    SYSTEMTIME boundary = now;
    boundary.wHour = kReportHour;
    boundary.wMinute = boundary.wSecond = boundary.wMilliseconds = 0;
    if (now.wHour < kReportHour) {
        FILETIME ft {};
        ::SystemTimeToFileTime(&boundary, &ft);
        ULARGE_INTEGER value { { ft.dwLowDateTime, ft.dwHighDateTime } };
        value.QuadPart -= 24ULL * 60 * 60 * 10000000;
        ft.dwLowDateTime = value.LowPart;
        ft.dwHighDateTime = value.HighPart;
        ::FileTimeToSystemTime(&ft, &boundary);
    }
    return CUseTime::FormatTime(boundary);
}

} // namespace

// construction

CZeloMainHandler::CZeloMainHandler()
{
    m_strSettingsFile.Format(L"%s\\%s", CZeloApp::GetProgramFolder().GetString(), L"SYS\\SET\\Zelo.ini");
}

CZeloMainHandler::~CZeloMainHandler() = default;

// operations

void CZeloMainHandler::OnSessionEnd(UINT nMessage, WPARAM wParam)
{
    CUseTime* pUseTime = UseTime();
    if (!pUseTime)
        return;
    if (nMessage == WM_QUERYENDSESSION)
        pUseTime->SessionEnding(FALSE);
    else if (nMessage == WM_ENDSESSION && wParam)
        pUseTime->SessionEnding(TRUE);
}

void CZeloMainHandler::SaveLayout()
{
    if (auto* pPanel = dynamic_cast<CDuiPanel*>(GetControl(L"layout_full"))) {
        CZeloApp* pApp = CZeloApp::GetApp();
        if (pApp && pApp->GetModuleHost().Quote().SaveLayoutSetting)
            pApp->GetModuleHost().Quote().SaveLayoutSetting(pPanel);
    }
    if (CControlBase* pToolbar = GetControl(L"toolbar.split"))
        CToolbarSplit::SaveSelectedSplit(pToolbar);
}

// overridables

void CZeloMainHandler::OnInit()
{
    DuiSystem::Instance()->InitTray();
    DuiSystem::RegisterDuiHandler(m_pDuiObject, new CToolbarSplit, L"toolbar.split", TRUE);
}

LONG CZeloMainHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (const LONG lResult = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam))
        return lResult;
    LogHandlerMessage(L"CZeloMainHandler", uID, strName, uMsg, wParam, lParam);
    if (IsHandOver(uID, strName, uMsg, wParam)) {
        OnCommandLine(lParam);
        return 1;
    }
    if (strName == L"skin.wnd")
        return OnSkinWindow(uMsg, wParam, lParam);
    if (uMsg == DuiKit::kNotifyLButtonDown && (strName == L"order.main.close" || strName == L"statusbar_btn_order")) {
        OnOrderBar(strName == L"statusbar_btn_order");
        return 1;
    }
    if (uMsg != DuiKit::kNotifyClick)
        return 0;
    if (strName == L"statusbar_btn_active")
        return 1;
    if (strName == L"button.menu") {
        OpenMainMenu(strName);
        return 1;
    }
    if (strName == L"menuitem_mode.normal.mode" || strName == L"menuitem_mode.single.line.mode"
        || strName == L"menuitem_mode.lite.mode") {
        ChooseViewMode(strName);
        return 1;
    }
    return RunSplitMenuItem(strName);
}

void CZeloMainHandler::OnTimer(UINT /*uTimerID*/, CString strTimerName)
{
    CZeloApp* pApp = CZeloApp::GetApp();
    const ZeloDlg::OnTimer pfnQuoteTimer = pApp ? pApp->GetModuleHost().Quote().OnTimer : nullptr;
    if (strTimerName == L"WM_TIMER_SEC") {
        if (pfnQuoteTimer)
            pfnQuoteTimer(kQuoteTimerSecond);
    } else if (strTimerName == L"WM_TIMER_GET_LAST_NEWS") {
        if (pfnQuoteTimer)
            pfnQuoteTimer(kQuoteTimerNews);
    } else if (strTimerName == L"RESTORE_FULL_LAYOUT") {
        EndLayoutTimer(strTimerName, kMsgRestoreFullLayout);
    } else if (strTimerName == L"CHANGE_FULL_LAYOUT") {
        EndLayoutTimer(strTimerName, kMsgChangeFullLayout);
    } else if (strTimerName == L"SHOW_ORDER_LAYOUT") {
        EndLayoutTimer(strTimerName, kMsgShowOrderLayout);
    } else if (strTimerName == L"WM_TIMER_CHECK_TIME") {
        CheckUseTime();
    } else if (strTimerName == L"WM_TIMER_RESEND_USE_TIME") {
        ResendUseTime();
    }
}

void CZeloMainHandler::OnCloseCheckWindow()
{
    SaveLayout();
}

// control messages

// Only the hand-over's own call names a record by its lParam: a control that happens to
// have the id 100 hands over no address.
bool CZeloMainHandler::IsHandOver(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam)
{
    return uID == kHandOverID && strName.IsEmpty() && uMsg == 0 && wParam == DuiSystem::Instance()->GetAppID();
}

void CZeloMainHandler::OnCommandLine(LPARAM lRecordAddress)
{
    const CString strCommand = CHandOverRecord::CommandAt(lRecordAddress);
    if (!strCommand.IsEmpty()) {
        ShowCommandLineBox(strCommand);
        return;
    }
    CDlgBase* pMain = DuiSystem::Instance()->GetDuiDialogByName(L"dlg_main");
    if (!pMain || !pMain->GetSafeHwnd())
        return;
    pMain->SetForegroundWindow();
    pMain->ShowWindow(SW_SHOWNORMAL);
    pMain->ShowWindow(SW_SHOW);
    pMain->BringWindowToTop();
}

// One box at a time: a program that hands over again and again while the box waits for its
// answer would otherwise nest a box in each box's loop on the user-interface thread's stack.
void CZeloMainHandler::ShowCommandLineBox(const CString& strCommand)
{
    if (m_bCommandBoxOpen) {
        DuiSystem::LogEvent(LOG_LEVEL_INFO, L"CZeloMainHandler: a command line handed over while its box is open is "
            L"not shown");
        return;
    }
    const std::shared_ptr<bool> alive = m_spAlive;
    m_bCommandBoxOpen = true;
    ::MessageBoxW(nullptr, CString(L"執行了Command Line參數:") + strCommand, L"", MB_ICONINFORMATION);
    if (*alive)
        m_bCommandBoxOpen = false;
}

LONG CZeloMainHandler::OnSkinWindow(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const wchar_t kSection[] = L"Skin";
    if (uMsg == kSkinAskKind) {
        auto* pnType = reinterpret_cast<int*>(wParam);
        if (!pnType)
            return 0;
        *pnType = static_cast<int>(::GetPrivateProfileIntW(kSection, L"BkType", 0, m_strSettingsFile));
        return 1;
    }
    if (uMsg == kSkinAskValue) {
        const int nType = static_cast<int>(wParam);
        if (lParam == 0)
            return 0;
        if (nType == kSkinPicture || nType == kSkinColour) {
            *reinterpret_cast<int*>(lParam) = static_cast<int>(::GetPrivateProfileIntW(kSection,
                nType == kSkinPicture ? L"BkPicRes" : L"BkColor", 0, m_strSettingsFile));
            return 1;
        }
        if (nType == kSkinFile) {
            wchar_t szFile[512] {};
            ::GetPrivateProfileStringW(kSection, L"BkPicFile", L"", szFile, 512, m_strSettingsFile);
            *reinterpret_cast<CString*>(lParam) = szFile;
            return 1;
        }
        return 0;
    }
    if (uMsg != kSkinStore)
        return 0;
    const int nType = static_cast<int>(wParam);
    CString strValue;
    strValue.Format(L"%d", nType);
    ::WritePrivateProfileStringW(kSection, L"BkType", strValue, m_strSettingsFile);
    strValue.Format(L"%d", static_cast<int>(lParam));
    if (nType == kSkinPicture)
        ::WritePrivateProfileStringW(kSection, L"BkPicRes", strValue, m_strSettingsFile);
    else if (nType == kSkinColour)
        ::WritePrivateProfileStringW(kSection, L"BkColor", strValue, m_strSettingsFile);
    else if (nType == kSkinFile && lParam != 0)
        ::WritePrivateProfileStringW(kSection, L"BkPicFile", *reinterpret_cast<const CString*>(lParam),
            m_strSettingsFile);
    return 1;
}

void CZeloMainHandler::OnOrderBar(bool bOpenRequest)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    if (CZeloMainDlg::IsOrderBarRequested()) {
        pSystem->SetMainTimer(kLayoutTimerDelay, L"RESTORE_FULL_LAYOUT", 1);
        PostToMainWindow(kMsgCloseOrderBar);
        return;
    }
    if (!bOpenRequest)
        return;
    auto* pRecord = new ZeloOrderRecord;
    pSystem->SetMainTimer(kLayoutTimerDelay, L"CHANGE_FULL_LAYOUT", 1);
    // The main window owns the record before the message is on its way, so that a window
    // rebuilt before the message arrives frees it too; a record that never left is freed
    // at once.
    const HWND hMain = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (!hMain) {
        delete pRecord;
        return;
    }
    m_pMainWnd->AdoptOrderRecord(pRecord);
    if (!CMessageLedger::Post(hMain, kMsgOrderRecord, reinterpret_cast<WPARAM>(pRecord), 1))
        m_pMainWnd->ReleaseOrderRecord(pRecord);
}

void CZeloMainHandler::OpenMainMenu(const CString& strButtonName)
{
    SaveLayout();
    if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd())
        return;
    CPoint point;
    CControlBase* pButton = m_pMainWnd->GetBaseControl(strButtonName);
    if (!pButton)
        pButton = m_pMainWnd->GetControl(strButtonName);
    if (pButton) {
        const CRect rc = pButton->GetRect();
        point = CPoint(rc.right - kMenuOffsetX, rc.bottom);
        pButton->ClientToScreen(&point);
    } else {
        // Not a control of the main window: the menu opens where the user clicked.
        ::GetCursorPos(&point);
    }
    auto* pMenu = new CDuiMenu(DuiSystem::Instance()->GetDefaultFont(CString()), 14);
    pMenu->SetParentObject(m_pMainWnd);
    if (!pMenu->LoadXmlFileAt(L"menu_main", m_pMainWnd, point.x, point.y, CDuiMenu::kMenuMessage, CString())
        || !pMenu->GetSafeHwnd()) {
        delete pMenu;
        return;
    }
    pMenu->ShowWindow(SW_SHOW);
}

void CZeloMainHandler::ChooseViewMode(const CString& strItemName)
{
    if (!m_pMainWnd || m_pDuiObject != static_cast<CDuiObject*>(m_pMainWnd))
        return;
    int nMode = 2;
    if (strItemName == L"menuitem_mode.normal.mode")
        nMode = 0;
    else if (strItemName == L"menuitem_mode.single.line.mode")
        nMode = 1;
    m_pMainWnd->SetExitCode(nMode);
    m_pMainWnd->PostMessage(DuiKit::kMsgEndDialog, IDOK, 0);
}

BOOL CZeloMainHandler::RunSplitMenuItem(const CString& strItemName)
{
    const CString strPrefix = L"menuitem_split.";
    if (strItemName.Find(strPrefix) != 0)
        return FALSE;
    const CString strItem = strItemName.Mid(strPrefix.GetLength());
    CString strButton;
    CString strSkin;
    if (strItem == L"custom" || strItem == L"save" || strItem == L"reset") {
        strButton = L"toolbar.split." + strItem;
    } else {
        const int n = _wtoi(strItem);
        CString strNumber;
        strNumber.Format(L"%d", n);
        if (n < 1 || n > 10 || strNumber != strItem)
            return FALSE;
        strButton.Format(L"toolbar.split.%02d", n);
        strSkin.Format(L"IDB_PC_NAVI_ICON_STYLE%02d", n);
    }
    CControlBase* pSplitButton = GetControl(L"dlg.split.btn");
    if (!strSkin.IsEmpty() && pSplitButton)
        pSplitButton->SetAttribute(L"skin", strSkin, TRUE);
    CToolbarSplit::RunOnPanel(dynamic_cast<CDuiPanel*>(GetControl(L"layout_full")),
        pSplitButton ? pSplitButton->GetID() : 0, strButton);
    return TRUE;
}

// timers

void CZeloMainHandler::PostToMainWindow(UINT uMessage)
{
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        CMessageLedger::Post(m_pMainWnd->GetSafeHwnd(), uMessage, 0, 0);
}

void CZeloMainHandler::EndLayoutTimer(const CString& strTimerName, UINT uMessage)
{
    PostToMainWindow(uMessage);
    DuiSystem::Instance()->KillMainTimerByName(strTimerName);
}

// Every tick keeps the end time, so that a run ended without its end (killed, crashed) loses
// a minute at most. The period is reported once it has passed a 15:00, also by a tick that
// comes late: closing it moves the login time past that 15:00, so it is closed once. Its
// record is sent off the user-interface thread; when it is not taken, the resends start again.
void CZeloMainHandler::CheckUseTime()
{
    CUseTime* pUseTime = UseTime();
    if (!pUseTime)
        return;
    const SYSTEMTIME now = pUseTime->LocalNow();
    const CStringW strNow = CUseTime::FormatTime(now);
    const CStringW strLogin = CUseTime::NormalTime(UpdateNote::GetUseTimeValue(kLoginTime));
    const bool bReportDue = !strLogin.IsEmpty() && strLogin.Compare(LastReportBoundary(now)) < 0;
    pUseTime->KeepEndTime(strNow);
    if (bReportDue) {
        pUseTime->ClosePeriod(strNow);
        const std::weak_ptr<bool> wpAlive = m_spAlive;
        pUseTime->SendWaitingRecords([this, wpAlive](BOOL bAllTaken) {
            if (!wpAlive.expired() && !bAllTaken)
                m_nResendCount = 0;
        });
    } else if (strLogin.IsEmpty() && now.wHour == kReportHour) {
        pUseTime->OpenPeriod(strNow);
    }
}

// A tick while records are being sent neither counts nor sends: the resend waits for the
// next tick. A resend sends every waiting record, not only the oldest.
void CZeloMainHandler::ResendUseTime()
{
    CUseTime* pUseTime = UseTime();
    if (!pUseTime || pUseTime->IsSending())
        return;
    ++m_nResendCount;
    if (m_nResendCount >= kResendLimit)
        return;
    if (!UpdateNote::GetWaitingUseTimeRecords().empty())
        pUseTime->SendWaitingRecords(CUseTime::PassHandler());
}

CUseTime* CZeloMainHandler::UseTime() const
{
    if (m_pUseTime)
        return m_pUseTime;
    CZeloApp* pApp = CZeloApp::GetApp();
    return pApp ? &pApp->GetUseTime() : nullptr;
}
