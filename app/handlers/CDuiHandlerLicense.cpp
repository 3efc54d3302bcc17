/*
 * Drives the license agreement dialog. OnInit starts a main timer, then puts the service's
 * disclaimer into the note control and scrolls it to the top; the disclaimer is read under the
 * service-info lock. Each tick of that timer checks the note's scrollbar. It enables the accept
 * button once the whole text fits or the position has reached the maximum range. A click on accept
 * records the license check and its evidence, then posts the dialog's end with OK. A click on exit
 * goes to the shared exit confirmation.
 */
#include "app/handlers/CDuiHandlerLicense.h"
#include "app/handlers/HandlerMessageLog.h"
#include "app/handlers/StartupExitConfirm.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiText.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "service/QRN.h"
#include "service/UpdateNote.h"

// construction

CDuiHandlerLicense::~CDuiHandlerLicense()
{
    // Zero means OnInit never ran, so there is no timer to kill.
    if (m_nCheckTimer)
        DuiSystem::Instance()->KillMainTimer(m_nCheckTimer);
}

// overridables

void CDuiHandlerLicense::OnInit()
{
    m_nCheckTimer = DuiSystem::Instance()->SetMainTimer(500, L"CDuiHandlerLicense", 1);
    auto* pNote = dynamic_cast<CDuiText*>(GetControl(L"license.note"));
    if (!pNote)
        return;
    CStringW strDisclaimer;
    {
        QRN::CInfoLock lock;
        // The text is copied inside the lock's scope and used only after the lock is released.
        strDisclaimer = QRN::g_qrnInfo.disclaimerContent;
    }
    if (!strDisclaimer.IsEmpty())
        pNote->SetControlTitle(strDisclaimer);
    if (CDuiScrollVertical* pScroll = pNote->GetScrollBar())
        pScroll->SetScrollCurrentPos(0);
    pNote->UpdateControl(TRUE);
}

LONG CDuiHandlerLicense::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LogHandlerMessage(L"CDuiHandlerLicense", uID, strName, uMsg, wParam, lParam);
    if (uMsg != DuiKit::kNotifyClick)
        return 0;
    if (strName == L"license.exit") {
        ShowExitConfirm(m_pDuiObject);
        return 1;
    }
    if (strName == L"license.ok") {
        OnAccept();
        return 1;
    }
    return 0;
}

void CDuiHandlerLicense::OnTimer(UINT uTimerID, CString /*strTimerName*/)
{
    if (uTimerID != m_nCheckTimer || !m_pDuiObject)
        return;
    auto* pNote = dynamic_cast<CDuiText*>(GetControl(L"license.note"));
    CControlBase* pAccept = GetControl(L"license.ok");
    CDuiScrollVertical* pScroll = pNote ? pNote->GetScrollBar() : nullptr;
    if (!pScroll || !pAccept)
        return;
    const int nRange = pScroll->GetScrollMaxRange();
    const int nPage = pScroll->GetScrollPageRange();
    // Before its first layout the note has no page size yet: nothing can be said then.
    if (nPage <= 0)
        return;
    // Example: a range of 300 with a page of 400 gives 300 / 400 == 0, so the note fits and the
    // button is enabled at the first tick. A range of 900 with a page of 300 waits until the
    // position equals 900.
    if (nRange / nPage == 0 || pScroll->GetScrollCurrentPos() == nRange) {
        if (pAccept->GetDisable())
            pAccept->SetDisable(FALSE);
    }
}

// helpers

void CDuiHandlerLicense::OnAccept()
{
    UpdateNote::SetLicenseCheck();
    UpdateNote::SetEvidence();
    auto* pDialog = dynamic_cast<CDlgBase*>(m_pDuiObject);
    if (pDialog && ::IsWindow(pDialog->GetSafeHwnd()))
        pDialog->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
}
