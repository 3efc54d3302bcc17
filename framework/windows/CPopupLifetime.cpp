/*
 * Carries out a popup's lifetime against its window: the window is created, closed and destroyed
 * here, and messages reach its owner window or owner object. Before any call that can run the
 * popup's handlers, the shared alive flag is copied into a local, so a deletion during the call is
 * seen afterwards without touching the deleted object.
 */
#include "framework/windows/CPopupLifetime.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"

// operations: the window

BOOL CPopupLifetime::CreatePopupWindow(HWND hWndOwner, CPoint ptTopLeft, CSize size, BOOL bTopMost)
{
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!lpszClass)
        return FALSE;
    const DWORD dwExStyle = WS_EX_TOOLWINDOW | (bTopMost ? WS_EX_TOPMOST : 0);
    // A local copy, because the member is only a reference, which may go with the popup while
    // CreateEx runs the window's creation messages; the copy keeps the flag itself readable.
    const std::shared_ptr<bool> alive = m_spAlive;
    const BOOL bCreated = m_popup.CreateEx(dwExStyle, lpszClass, L"", WS_POPUP, ptTopLeft.x, ptTopLeft.y, size.cx,
        size.cy, hWndOwner, nullptr);
    // Deleted during creation: not even the popup's handle may be read now.
    if (!*alive)
        return FALSE;
    return (bCreated && ::IsWindow(m_popup.GetSafeHwnd())) ? TRUE : FALSE;
}

void CPopupLifetime::PostClose()
{
    if (m_popup.GetSafeHwnd())
        m_popup.PostMessage(WM_CLOSE, 0, 0);
}

BOOL CPopupLifetime::OnClose(UINT uMessageID)
{
    // Copied for the same reason: SendMessageW runs the owner's handler at once, and that handler
    // may delete the popup.
    const std::shared_ptr<bool> alive = m_spAlive;
    HWND hWndOwner = GetOwnerWindow();
    if (hWndOwner)
        ::SendMessageW(hWndOwner, uMessageID, 1, 0);
    return (*alive && m_popup.GetSafeHwnd()) ? TRUE : FALSE;
}

// Deleted while its window lives (by an owner, not by the window): the window goes first,
// and the window's end then knows not to delete the object a second time.
void CPopupLifetime::OnObjectDeleted()
{
    *m_spAlive = false;
    // Set before DestroyWindow, so that the window's end sees IsOwnedByWindow as FALSE and leaves
    // the object alone.
    m_bDeleting = TRUE;
    HWND hWnd = m_popup.GetSafeHwnd();
    // Only while the handle still maps to this very object in the permanent map.
    if (hWnd && CWnd::FromHandlePermanent(hWnd) == &m_popup)
        m_popup.DestroyWindow();
}

// operations: the owner

HWND CPopupLifetime::GetOwnerWindow() const
{
    HWND hWnd = m_popup.GetSafeHwnd();
    return hWnd ? ::GetWindow(hWnd, GW_OWNER) : nullptr;
}

BOOL CPopupLifetime::SendToOwnerWindow(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    HWND hWndOwner = GetOwnerWindow();
    if (!hWndOwner)
        return FALSE;
    ::SendMessageW(hWndOwner, uMsg, wParam, lParam);
    return TRUE;
}

BOOL CPopupLifetime::PostToOwnerWindow(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    HWND hWndOwner = GetOwnerWindow();
    if (!hWndOwner)
        return FALSE;
    return ::PostMessageW(hWndOwner, uMsg, wParam, lParam);
}

LRESULT CPopupLifetime::ReportToOwnerObject(CDuiObject* pOwner, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!pOwner)
        return 0;
    if (pOwner->IsClass(L"dlg"))
        return static_cast<CDlgBase*>(pOwner)->DispatchControlMessage(uID, uMsg, wParam, lParam);
    if (pOwner->IsClass(L"popup"))
        return static_cast<CDlgPopup*>(pOwner)->OnControlMessage(uID, uMsg, wParam, lParam);
    if (pOwner->IsClass(L"control"))
        return static_cast<CControlBase*>(pOwner)->OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

BOOL CPopupLifetime::IsLive(const CDlgPopup* pPopup, HWND hWnd)
{
    if (!pPopup || !hWnd || !::IsWindow(hWnd))
        return FALSE;
    // Only the live object of the window is looked at, never the remembered pointer.
    return dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hWnd)) == pPopup ? TRUE : FALSE;
}
