#include "framework/objects/CControlNotifier.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/DuiObjectTree.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"

LRESULT CControlNotifier::Send(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CDuiObject* pParent = m_control.m_pParentDuiObject;
    if (!pParent)
        return 0;
    return pParent->OnMessage(m_control.m_uID, uMsg, wParam, lParam);
}

// The walk passes dialogs and popups on to the objects that opened them, so that a control
// of a popup reaches the handler of the dialog below it; the handler always hears this
// control's id and name.
LRESULT CControlNotifier::CallHandler(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const UINT uID = m_control.m_uID;
    const CString& strName = m_control.m_strName;
    if (CDuiHandler* pHandler = m_control.m_pDuiHandler)
        return pHandler->OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    CDuiObject* pHolder = DuiObjectTree::FindUp(m_control.m_pParentDuiObject,
        [](CDuiObject* pObject) { return pObject->GetDuiHandler() != nullptr; });
    if (pHolder)
        return pHolder->GetDuiHandler()->OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    // A control that reports after the framework's release (its window's last messages)
    // finds no handlers to reach.
    if (DuiSystem* pSystem = DuiSystem::Instance())
        pSystem->CallDuiHandler(uID, strName, uMsg, wParam, lParam);
    return 0;
}

// A queued task, else the action string, else a reserved button ends its dialog, else the
// nearest handler.
LRESULT CControlNotifier::HandleMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CControlBase& control = m_control;
    const DuiControlRareState* pRare = control.PeekRareState();
    if (pRare && pRare->nTaskMsg != 0) {
        if (DuiSystem* pSystem = DuiSystem::Instance()) {
            pSystem->AddDuiActionTask(uID, uMsg, wParam, lParam, control.m_strName, pRare->strAction,
                control.GetParentDialog(TRUE));
        }
        return 0;
    }
    if (RunAction(uMsg))
        return 0;
    static const struct { UINT uID; LPCTSTR lpszName; WPARAM nCode; } reserved[] = {
        { DuiKit::kIdButtonOK, L"button.ok", DuiKit::kEndOK },
        { DuiKit::kIdButtonCancel, L"button.cancel", DuiKit::kEndCancel },
        { DuiKit::kIdButtonYes, L"button.yes", DuiKit::kEndYes },
        { DuiKit::kIdButtonNo, L"button.no", DuiKit::kEndNo },
    };
    for (const auto& button : reserved) {
        if (!control.IsThisObject(button.uID, button.lpszName))
            continue;
        CDlgBase* pDialog = control.GetParentDialog(TRUE);
        if (uMsg == DuiKit::kNotifyClick && pDialog && pDialog->GetSafeHwnd())
            pDialog->PostMessage(DuiKit::kMsgEndDialog, button.nCode, 0);
        return 0;
    }
    return CallHandler(uMsg, wParam, lParam);
}

// Read by the interpreter that queued actions use as well.
BOOL CControlNotifier::RunAction(UINT uMsg)
{
    // Without the rare part the control has no action: nothing to run.
    const DuiControlRareState* pRare = m_control.PeekRareState();
    if (!pRare)
        return FALSE;
    return CDuiActionRunner::Run(pRare->strAction, uMsg, m_control.GetParentDialog(TRUE), &m_control);
}

BOOL CControlNotifier::EnableReport(LPCTSTR lpszName)
{
    static const struct { LPCTSTR lpszName; UINT uBit; } reports[] = {
        { L"mousemove", CControlBase::kReportMouseMove }, { L"mouseldown", CControlBase::kReportMouseLDown },
        { L"mouselup", CControlBase::kReportMouseLUp }, { L"mouseldblclk", CControlBase::kReportMouseLDblClk },
        { L"mouserdown", CControlBase::kReportMouseRDown }, { L"mouserup", CControlBase::kReportMouseRUp },
        { L"mouserdblclk", CControlBase::kReportMouseRDblClk }, { L"keydown", CControlBase::kReportKeyDown },
        { L"keyup", CControlBase::kReportKeyUp }, { L"focuschange", CControlBase::kReportFocusChange },
        { L"controldrag", CControlBase::kReportControlDrag },
    };
    if (!lpszName)
        return FALSE;
    for (const auto& report : reports) {
        if (wcscmp(lpszName, report.lpszName) == 0) {
            m_control.m_uReports |= report.uBit;
            return TRUE;
        }
    }
    return FALSE;
}
