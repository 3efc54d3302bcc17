#include "framework/controls/CDuiNativeWnd.h"
#include "platform/CWnd.h"

// construction

CDuiNativeWnd::CDuiNativeWnd(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
}

CDuiNativeWnd::~CDuiNativeWnd()
{
    ReleaseWindow();
}

// operations

bool CDuiNativeWnd::SetNativeWnd(CWnd* pWnd)
{
    if (!pWnd)
        return false;
    // The window already held is kept as it is: destroying it here would destroy the
    // window being attached, and delete the object the caller hands over.
    if (pWnd == m_pNativeWnd)
        return LiveWindow() != nullptr;
    if (!SetNativeHWnd(pWnd->GetSafeHwnd()))
        return false;
    m_pNativeWnd = pWnd;
    return true;
}

bool CDuiNativeWnd::SetNativeHWnd(HWND hWnd)
{
    if (!hWnd)
        return false;
    if (hWnd != m_hNativeWnd || !m_pNativeWnd)
        ReleaseWindow();
    m_hNativeWnd = hWnd;
    if (!::IsWindow(hWnd))
        return false;
    SetControlWndVisible(FALSE);
    if (!m_strPos.IsEmpty())
        OnAttributePosChange(m_strPos, FALSE);
    // A control that keeps its place would not move a newly attached window.
    ::MoveWindow(hWnd, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), TRUE);
    // In place, the window shows and takes input as its control does, and the keyboard goes
    // to it when its control has the focus (a module that makes its view anew).
    SetControlWndVisible(TRUE);
    ::EnableWindow(hWnd, IsControlEnabled());
    PlaceKeyboardLater();
    return true;
}

// A handle whose window was destroyed (by its module, or by the user closing it) is
// neither moved nor destroyed again; when a window object is kept, the window map must
// still give back that very object, so a handle that a new window took over is not ours.
HWND CDuiNativeWnd::LiveWindow() const
{
    if (!m_hNativeWnd || !::IsWindow(m_hNativeWnd))
        return nullptr;
    if (m_pNativeWnd && CWnd::FromHandlePermanent(m_hNativeWnd) != m_pNativeWnd)
        return nullptr;
    return m_hNativeWnd;
}

void CDuiNativeWnd::ReleaseWindow()
{
    HWND hWnd = LiveWindow();
    CWnd* pWnd = m_pNativeWnd;
    m_pNativeWnd = nullptr;
    m_hNativeWnd = nullptr;
    if (hWnd) {
        if (pWnd)
            pWnd->DestroyWindow();
        else
            ::DestroyWindow(hWnd);
    } else if (pWnd && pWnd->GetSafeHwnd()) {
        // Its window went without it (an attached object never sees the window's end):
        // the object forgets the dead handle, so deleting it destroys nothing.
        pWnd->Detach();
    }
    delete pWnd;
}

// CDuiObject overrides

BOOL CDuiNativeWnd::IsClass(LPCTSTR lpszName)
{
    if (lpszName && (wcscmp(lpszName, L"nativewnd") == 0 || wcscmp(lpszName, L"control") == 0))
        return TRUE;
    return FALSE;
}

LPCTSTR CDuiNativeWnd::GetClassName()
{
    return L"nativewnd";
}

HRESULT CDuiNativeWnd::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"title") {
        ParseDuiString(strValue);
        m_strTitle = strValue;
        return S_FALSE;
    }
    if (strName == L"delaycreate") {
        if (strValue.IsEmpty())
            return E_FAIL;
        const BOOL bDelay = strValue == L"true" ? TRUE : FALSE;
        if (bDelay != m_bDelayCreate) {
            m_bDelayCreate = bDelay;
            m_bCreated = FALSE;
        }
        return LoadingResult(bLoading);
    }
    return E_FAIL;
}

// CControlBase overrides

void CDuiNativeWnd::DrawControl(CDC& /*dc*/, CRect /*rcUpdate*/)
{
}

void CDuiNativeWnd::SetControlRect(CRect rc)
{
    if (!m_hNativeWnd || rc == m_rc)
        return;
    m_rc = rc;
    if (HWND hWnd = LiveWindow())
        ::MoveWindow(hWnd, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

// Shown only while the control is visible up through its parents: a window asked to show
// inside a hidden panel (a page not selected, the order bar while closed) would otherwise
// cover the controls in front of it.
void CDuiNativeWnd::SetControlWndVisible(BOOL bIsVisible)
{
    if (HWND hWnd = LiveWindow())
        ::ShowWindow(hWnd, bIsVisible && IsControlVisible() ? SW_SHOW : SW_HIDE);
}

BOOL CDuiNativeWnd::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nModifiers)
{
    // A window the user cannot see or use gets no key handed over either.
    HWND hWnd = LiveWindow();
    if (!hWnd || (nChar != VK_RETURN && nChar != VK_ESCAPE) || !IsShownAndEnabled())
        return FALSE;
    return ::SendMessageW(hWnd, WM_CHAR, nChar, nModifiers) != 0 ? TRUE : FALSE;
}
