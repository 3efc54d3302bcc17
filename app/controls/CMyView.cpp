#include "app/controls/CMyView.h"
#include "app/CZeloApp.h"
#include "app/CZeloModuleHost.h"
#include "framework/windows/CDlgBase.h"

namespace {

CZeloModuleHost* Modules()
{
    CZeloApp* pApp = CZeloApp::GetApp();
    return pApp ? &pApp->GetModuleHost() : nullptr;
}

} // namespace

CMyView::CMyView(HWND hWnd, CDuiObject* pParent) : CDuiNativeWnd(hWnd, pParent)
{
}

CMyView::~CMyView()
{
    // The entry this control listed goes, also when the window could not be attached: a
    // listed window object that the control never held would be left dangling.
    if (m_bListed) {
        if (CZeloModuleHost* pModules = Modules())
            pModules->RemoveView(m_pListedView);
    }
}

BOOL CMyView::IsClass(LPCTSTR lpszName)
{
    if (lstrcmpW(lpszName, L"myview") == 0)
        return TRUE;
    return CDuiNativeWnd::IsClass(lpszName);
}

LPCTSTR CMyView::GetClassName()
{
    return L"myview";
}

HRESULT CMyView::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiNativeWnd::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"type" || strName == L"param") {
        ParseDuiString(strValue);
        (strName == L"type" ? m_strType : m_strParam) = strValue;
        return S_FALSE;
    }
    return E_FAIL;
}

BOOL CMyView::OnInit()
{
    CZeloModuleHost* pModules = Modules();
    if (!pModules)
        return TRUE;
    CWnd* pParent = GetParentDialog();
    CWnd* pView = nullptr;
    if (pModules->Quote().GetView)
        pView = pModules->Quote().GetView(pParent, m_strType, m_strParam);
    if (!pView && pModules->IsTradeLoaded() && pModules->Trade().GetView)
        pView = pModules->Trade().GetView(pParent, m_strType, m_strParam);
    // Attached, the view shows as the control does: one in a hidden panel (the order bar)
    // waits for its panel. A window object without a live window cannot be attached; it is
    // the control's all the same and goes at once, and the view is listed as none, so that
    // no broadcast reaches the object.
    if (pView && !SetNativeWnd(pView)) {
        DisposeUnattachedView(pView);
        pView = nullptr;
    }
    pModules->AddView(pView);
    m_pListedView = pView;
    m_bListed = TRUE;
    return TRUE;
}

void CMyView::DisposeUnattachedView(CWnd* pView)
{
    const HWND hWnd = pView->GetSafeHwnd();
    if (hWnd && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == pView)
        pView->DestroyWindow();
    else if (hWnd)
        pView->Detach();   // a handle that is dead, or another object's: not ours to destroy
    delete pView;
}

void CMyView::HideControlWnd()
{
    SetControlWndVisible(FALSE);
}

void CMyView::ShowControlWnd()
{
    SetControlWndVisible(TRUE);
}
