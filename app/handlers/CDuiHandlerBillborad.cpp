/*
 * Keeps a rolling list of time-stamped progress lines shown in the controls PatchNote.Line1
 * onward, and closes its dialog through one of two main timers. OnInit starts the wait-bound timer
 * and "EndPatchNode" starts the one-second end timer. Whichever fires first, matched by id and
 * name in OnTimer, calls Close. Close kills both timers and posts the end-dialog message; the
 * destructor kills any timer still running.
 */
#include "app/handlers/CDuiHandlerBillborad.h"
#include "app/handlers/HandlerMessageLog.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"

namespace {

// OnTimer checks these names along with the ids, so a tick of another timer that has the same id
// is not taken.
const wchar_t kEndTimerName[] = L"CDuiHandlerBillborad.EndPatch";
const wchar_t kBoundTimerName[] = L"CDuiHandlerBillborad.WaitBound";
const UINT kEndDelay = 1000;

} // namespace

// construction

CDuiHandlerBillborad::CDuiHandlerBillborad(CDlgBase* pDialog) : m_pDialog(pDialog)
{
}

CDuiHandlerBillborad::~CDuiHandlerBillborad()
{
    KillTimers();
}

// operations

void CDuiHandlerBillborad::AddLine(const CStringW& strText)
{
    SYSTEMTIME st {};
    ::GetLocalTime(&st);
    CStringW strLine;
    // Each line starts with the local date and time, zero-padded to fixed width, before the given
    // text.
    strLine.Format(L"%4d/%02d/%02d %02d:%02d:%02d %s", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
        strText.GetString());
    m_vecLines.push_back(strLine);
    // Only one line can be over the limit at a time, so one erase keeps kMaxLines: the eighth line
    // pushes out the oldest.
    if (m_vecLines.size() > kMaxLines)
        m_vecLines.erase(m_vecLines.begin());
    ShowLines();
}

// overridables

void CDuiHandlerBillborad::OnInit()
{
    // The guard keeps a repeated OnInit from starting a second wait-bound timer.
    if (!m_nBoundTimer)
        m_nBoundTimer = DuiSystem::Instance()->SetMainTimer(m_uWaitBound, kBoundTimerName, 1);
}

LONG CDuiHandlerBillborad::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    LogHandlerMessage(L"CDuiHandlerBillborad", uID, strName, uMsg, wParam, lParam);
    if (strName == L"AddPatchNode") {
        // The main window frees the text once every handler has read it.
        if (const auto* pText = reinterpret_cast<const CStringW*>(wParam))
            AddLine(*pText);
        return 0;
    }
    if (strName == L"EndPatchNode") {
        // A repeated end keeps the first timer: one end, one close.
        if (!m_nEndTimer)
            m_nEndTimer = DuiSystem::Instance()->SetMainTimer(kEndDelay, kEndTimerName, 1);
        // The end line is added after the timer starts, and this message returns 1 where the
        // others return 0.
        AddLine(L"結束");
        return 1;
    }
    return 0;
}

void CDuiHandlerBillborad::OnTimer(UINT uTimerID, CString strTimerName)
{
    // A zero id means no timer, so the zero check keeps a tick with id 0 from matching a cleared
    // field.
    if (m_nEndTimer != 0 && uTimerID == m_nEndTimer && strTimerName == kEndTimerName) {
        Close();
        return;
    }
    if (m_nBoundTimer != 0 && uTimerID == m_nBoundTimer && strTimerName == kBoundTimerName) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiHandlerBillborad: no end reported within %u ms, the billboard closes",
            m_uWaitBound);
        Close();
    }
}

// helpers

CDlgBase* CDuiHandlerBillborad::GetDialog() const
{
    return m_pDialog ? m_pDialog : dynamic_cast<CDlgBase*>(m_pDuiObject);
}

void CDuiHandlerBillborad::ShowLines()
{
    CDlgBase* pDialog = GetDialog();
    if (!pDialog)
        return;
    // Line i+1 gets the i-th oldest kept line; a line whose control is missing or not a
    // CControlBaseFont is skipped.
    for (size_t i = 0; i < m_vecLines.size(); ++i) {
        CString strControl;
        strControl.Format(L"PatchNote.Line%d", static_cast<int>(i + 1));
        if (auto* pLine = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(strControl)))
            pLine->SetControlTitle(m_vecLines[i]);
    }
}

void CDuiHandlerBillborad::KillTimers()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    if (m_nEndTimer && pSystem)
        pSystem->KillMainTimer(m_nEndTimer);
    if (m_nBoundTimer && pSystem)
        pSystem->KillMainTimer(m_nBoundTimer);
    // The ids are zeroed even without a DuiSystem instance, so the handler forgets timers it could
    // not kill.
    m_nEndTimer = 0;
    m_nBoundTimer = 0;
}

void CDuiHandlerBillborad::Close()
{
    // Both timers stop at the first close, so a later tick cannot end the dialog twice.
    KillTimers();
    CDlgBase* pDialog = GetDialog();
    // Posting lets the dialog end after the current handler returns; a dialog whose window is
    // already gone is skipped.
    if (pDialog && ::IsWindow(pDialog->GetSafeHwnd()))
        pDialog->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
}
