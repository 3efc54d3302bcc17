#include "framework/rich/CActiveXWnd.h"
#include "framework/rich/CActiveXCtrl.h"
#include "framework/rich/CDuiActiveX.h"
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// operations

HWND CActiveXWnd::Init(HWND hWndParent)
{
    return Create(hWndParent, L"DuiActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

bool CActiveXWnd::DoVerb(LONG iVerb)
{
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    if (!pOwner)
        return true;
    ComPtr<IOleObject> pControl;
    ComPtr<IOleClientSite> pClientSite;
    if (FAILED(pOwner->GetControl(IID_PPV_ARGS(&pControl))) ||
        FAILED(m_pSite->QueryInterface(IID_PPV_ARGS(&pClientSite))))
        return true;
    CRect rc = pOwner->GetRect();
    const std::shared_ptr<bool> pAlive = m_pAlive;
    pControl->DoVerb(iVerb, nullptr, pClientSite.Get(), 0, m_hWnd, &rc);
    return *pAlive;
}

// overridables

LPCTSTR CActiveXWnd::GetWindowClassName() const
{
    return L"ActiveXWnd";
}

void CActiveXWnd::OnFinalMessage(HWND /*hWnd*/)
{
}

LRESULT CActiveXWnd::OnMouseActivate(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, BOOL& bHandled)
{
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    ComPtr<IOleObject> pControl;
    if (!pOwner || FAILED(pOwner->GetControl(IID_PPV_ARGS(&pControl))))
        return 0;
    DWORD dwMiscStatus = 0;
    if (FAILED(pControl->GetMiscStatus(DVASPECT_CONTENT, &dwMiscStatus)))
        dwMiscStatus = 0;
    if (dwMiscStatus & OLEMISC_NOUIACTIVATE)
        return 0;
    // Deleted meanwhile, the window is gone too: nothing of it may be read, not even to pass the
    // message on.
    if (!m_pSite->IsInPlaceActive() && !DoVerb(OLEIVERB_INPLACEACTIVATE))
        return 0;
    bHandled = FALSE;
    return 0;
}

LRESULT CActiveXWnd::OnSetFocus(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, BOOL& bHandled)
{
    bHandled = FALSE;
    if (!m_pSite)
        return 0;
    m_pSite->SetFocused(true);
    if (!m_pSite->IsUIActive() && !DoVerb(OLEIVERB_UIACTIVATE))
    {
        bHandled = TRUE;  // deleted meanwhile: the message is not passed on through it
        return 0;
    }
    PassFocusToControlWindow();
    return 0;
}

// The host window is only a frame: what is typed belongs to the control's own window inside it.
void CActiveXWnd::PassFocusToControlWindow()
{
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    ComPtr<IOleInPlaceObject> pInPlace;
    HWND hControl = nullptr;
    if (!pOwner || FAILED(pOwner->GetControl(IID_PPV_ARGS(&pInPlace))) || FAILED(pInPlace->GetWindow(&hControl)))
        return;
    if (hControl && hControl != m_hWnd && ::IsChild(m_hWnd, hControl) && ::GetFocus() == m_hWnd)
        ::SetFocus(hControl);
}

LRESULT CActiveXWnd::OnKillFocus(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, BOOL& bHandled)
{
    bHandled = FALSE;
    if (m_pSite)
        m_pSite->SetFocused(false);
    return 0;
}

LRESULT CActiveXWnd::OnEraseBkgnd(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, BOOL& bHandled)
{
    if (!m_pSite || !m_pSite->GetViewObject())
        bHandled = FALSE;
    return 1;
}

LRESULT CActiveXWnd::OnPaint(UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/, BOOL& /*bHandled*/)
{
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    return 1;
}
