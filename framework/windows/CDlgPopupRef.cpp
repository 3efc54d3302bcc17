/*
 * Keeps a popup pointer paired with its window handle and checks the pair with
 * CDlgPopup::IsLivePopup on every Get, clearing both when the check fails. Open, Keep, Close and
 * ReleaseFrom each forget the previous record, so at most one popup is recorded.
 */
#include "framework/windows/CDlgPopupRef.h"
#include "framework/windows/CDlgPopup.h"

// operations

CDlgPopup* CDlgPopupRef::Get()
{
    if (!CDlgPopup::IsLivePopup(m_pPopup, m_hWnd))
        Forget();
    return m_pPopup;
}

BOOL CDlgPopupRef::Open(CDlgPopup* pPopup, CWnd* pParent, CRect rc, UINT uMessageID, BOOL bShow)
{
    Close();
    // When Create fails, the pointer is never recorded.
    if (!pPopup || !pPopup->Create(pParent, rc, uMessageID))
        return FALSE;
    m_pPopup = pPopup;
    m_hWnd = pPopup->GetSafeHwnd();
    // Get is checked both before showing and for the result, since the popup goes with its window;
    // Open succeeds only if it still lives at the end.
    if (bShow && Get())
        pPopup->ShowWindow(SW_SHOW);
    return Get() != nullptr;
}

void CDlgPopupRef::Keep(CDlgPopup* pPopup)
{
    Forget();
    if (!pPopup || !pPopup->GetSafeHwnd())
        return;
    m_pPopup = pPopup;
    m_hWnd = pPopup->GetSafeHwnd();
}

void CDlgPopupRef::Close()
{
    if (CDlgPopup* pPopup = Get())
        pPopup->CloseWindow();
    Forget();
}

void CDlgPopupRef::ReleaseFrom(CDuiObject* pOpener)
{
    if (CDlgPopup* pPopup = Get()) {
        // The owner link is cut only while it still points at this opener, and the popup closes
        // either way.
        if (pPopup->GetParentObject() == pOpener)
            pPopup->SetParentObject(nullptr);
        pPopup->CloseWindow();
    }
    Forget();
}

void CDlgPopupRef::Forget()
{
    m_pPopup = nullptr;
    m_hWnd = nullptr;
}
