/*
 * Keeps a dialog's control registry, its pending values and its lifetime. Each added control goes
 * into an area list or a control list, and each of those comes as a base set and an ordinary set.
 * Lookups on ordinary controls also ask each control's own GetControl. Lookups on base controls
 * check only the top level. Both try non-area controls before areas. Values set before the window
 * exists are queued, and the last one for a name and attribute wins. Destruction stops the timers,
 * destroys the window and then deletes every control the lists own.
 */
#include "framework/CDlgBase.h"
#include "framework/CControlBase.h"
#include "framework/DuiSystem.h"

IMPLEMENT_DYNAMIC(CDlgBase, CDialog)

namespace {

// Depth-first in list order: a control is matched itself, then through its own GetControl, before
// the next sibling is tried, so the first hit in that order wins.
CControlBase* FindIn(const std::vector<CControlBase*>& controls, UINT uID)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            return pControl;
        if (CControlBase* pFound = pControl->GetControl(uID))
            return pFound;
    }
    return nullptr;
}

CControlBase* FindIn(const std::vector<CControlBase*>& controls, const CString& strName)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetName() == strName)
            return pControl;
        if (CControlBase* pFound = pControl->GetControl(strName))
            return pFound;
    }
    return nullptr;
}

// Top level only: children of the listed controls are never searched.
CControlBase* FindDirect(const std::vector<CControlBase*>& controls, UINT uID)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetID() == uID)
            return pControl;
    }
    return nullptr;
}

CControlBase* FindDirect(const std::vector<CControlBase*>& controls, const CString& strName)
{
    for (CControlBase* pControl : controls) {
        if (pControl->GetName() == strName)
            return pControl;
    }
    return nullptr;
}

void DeleteAll(std::vector<CControlBase*>& controls)
{
    std::vector<CControlBase*> owned;
    // The member is emptied before any delete runs, so a lookup reached while a control is being
    // deleted finds an empty list, not pointers already freed.
    owned.swap(controls);
    for (CControlBase* pControl : owned)
        delete pControl;
}

} // namespace

// construction

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent)
{
    // TestMainThread compares the caller's thread against this one.
    m_dwThreadId = ::GetCurrentThreadId();
}

CDlgBase::~CDlgBase()
{
    // No tick may reach a control that is being deleted.
    KillAllTimers();
    if (GetSafeHwnd())
        DestroyWindow();
    // Cleared before the controls are freed so the focus never points at a deleted control.
    m_pFocusControl = nullptr;
    DeleteAll(m_vecControl);
    DeleteAll(m_vecBaseControl);
    DeleteAll(m_vecArea);
    DeleteAll(m_vecBaseArea);
}

BOOL CDlgBase::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return CDialog::Create(nIDTemplate, pParentWnd);
}

// operations

void CDlgBase::SetControlValue(CString strControlName, CString strAttribute, CString strValue)
{
    // Duplicates are appended, not replaced; GetControlValue resolves them.
    m_vecControlValue.push_back(ControlValue { strControlName, strAttribute, strValue });
}

CString CDlgBase::GetControlValue(CString strControlName, CString strAttribute) const
{
    CString strValue;
    // No early exit, so the last match wins: setting ("a","text","1") then ("a","text","2") reads
    // "2"; with no match the result is an empty string.
    for (const ControlValue& value : m_vecControlValue) {
        if (value.strName == strControlName && value.strAttribute == strAttribute)
            strValue = value.strValue;
    }
    return strValue;
}

CControlBase* CDlgBase::GetControl(UINT uID)
{
    if (CControlBase* pControl = FindIn(m_vecControl, uID))
        return pControl;
    return FindIn(m_vecArea, uID);
}

CControlBase* CDlgBase::GetControl(CString strName)
{
    if (CControlBase* pControl = FindIn(m_vecControl, strName))
        return pControl;
    return FindIn(m_vecArea, strName);
}

CControlBase* CDlgBase::GetBaseControl(UINT uID)
{
    if (CControlBase* pControl = FindDirect(m_vecBaseControl, uID))
        return pControl;
    return FindDirect(m_vecBaseArea, uID);
}

CControlBase* CDlgBase::GetBaseControl(CString strName)
{
    if (CControlBase* pControl = FindDirect(m_vecBaseControl, strName))
        return pControl;
    return FindDirect(m_vecBaseArea, strName);
}

void CDlgBase::AddControl(CControlBase* pControl)
{
    // A null control is ignored rather than stored.
    if (!pControl)
        return;
    (pControl->IsClass(L"area") ? m_vecArea : m_vecControl).push_back(pControl);
}

void CDlgBase::AddBaseControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    (pControl->IsClass(L"area") ? m_vecBaseArea : m_vecBaseControl).push_back(pControl);
}

void CDlgBase::TestMainThread()
{
    // Only logs the mismatch; the call goes on.
    if (::GetCurrentThreadId() != m_dwThreadId)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"TestMainThread failed");
}

// overridables

CDuiObject* CDlgBase::GetParentObject()
{
    return m_pParentObject;
}

BOOL CDlgBase::IsClass(LPCTSTR lpszName)
{
    // An exact, case-sensitive match; a null name gives FALSE.
    return (lpszName && wcscmp(lpszName, L"dlg") == 0) ? TRUE : FALSE;
}

void CDlgBase::OnTimer(UINT uTimerID)
{
    // Zero means no animation timer was started, and every other id is ignored here.
    if (uTimerID == 0 || uTimerID != m_uTimerAnimation)
        return;
    // Base controls tick before ordinary ones; the area lists get no tick.
    for (CControlBase* pControl : m_vecBaseControl)
        pControl->OnTimer();
    for (CControlBase* pControl : m_vecControl)
        pControl->OnTimer();
}

void CDlgBase::OnNamedTimer(UINT uTimerID, CString strTimerName)
{
    DuiSystem::Instance()->CallDuiHandlerTimer(uTimerID, strTimerName);
}
