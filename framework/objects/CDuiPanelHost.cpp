/*
 * Gives the plug-in objects a panel loads a host interface. Application strings, settings and the
 * application ID come from the DuiSystem singleton. Window and tooltip requests are passed on to
 * the panel the host was made for. The reference count is kept only as a number and never destroys
 * the object.
 */
#include "framework/objects/CDuiPanelHost.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"

// IUnknown: only the two interfaces this object implements, each answer counted.

HRESULT CDuiPanelHost::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDuiHostWnd)) {
        *ppvObject = static_cast<IDuiHostWnd*>(this);
        // The pointer handed out counts as one reference, so the caller owes one Release for it.
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CDuiPanelHost::AddRef()
{
    return ++m_nRef;
}

// The panel's parent owns the panel, so a count of zero ends nothing; it never goes below.
ULONG CDuiPanelHost::Release()
{
    if (m_nRef > 0)
        --m_nRef;
    return m_nRef;
}

// IDuiHostWnd

CString CDuiPanelHost::GetAppName()
{
    // The application's strings are read from the system by fixed keys; the registry entry comes
    // from its config instead of its strings.
    return DuiSystem::Instance()->GetString(L"APP_NAME");
}

CString CDuiPanelHost::GetRootPath()
{
    return DuiSystem::Instance()->GetRootPath();
}

CString CDuiPanelHost::GetAppVersion()
{
    return DuiSystem::Instance()->GetString(L"APP_VER");
}

IDuiLoadCallback* CDuiPanelHost::GetCallback()
{
    return DuiSystem::GetCallback();
}

CString CDuiPanelHost::GetAppRegistry()
{
    return DuiSystem::Instance()->GetConfig(L"APP_REGISTRY");
}

CString CDuiPanelHost::GetAppCopyright()
{
    return DuiSystem::Instance()->GetString(L"APP_COPYRIGHT");
}

CString CDuiPanelHost::GetAppUrlHome()
{
    return DuiSystem::Instance()->GetString(L"APP_URL_HOME");
}

CString CDuiPanelHost::GetAppUrlDownload()
{
    return DuiSystem::Instance()->GetString(L"APP_URL_DOWNLOAD");
}

UINT CDuiPanelHost::GetDuiSystemParam()
{
    // The system parameter a plug-in asks for is the application's ID.
    return DuiSystem::Instance()->GetAppID();
}

LRESULT CDuiPanelHost::GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr, CString* pstrImgFile)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    // With no system instance there is no skin to report, so 0 is returned and the out parameters
    // are not written.
    return pSystem ? pSystem->GetSkinWindow(pnType, puIDResource, pclr, pstrImgFile) : 0;
}

LRESULT CDuiPanelHost::SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    return pSystem ? pSystem->SetSkinWindow(nType, uIDResource, clr, strImgFile) : 0;
}

void CDuiPanelHost::ClientToScreen(CPoint* pPoint)
{
    m_pPanel->ClientToScreen(pPoint);
}

HWND CDuiPanelHost::GetParentHWND()
{
    return m_pPanel->GetParentHWND();
}

void CDuiPanelHost::SetTooltip(CControlBase* pControl, CString strTooltip, CRect rc, int nTipWidth)
{
    // The panel's SetTooltip takes one more flag than the plug-in interface offers; this path
    // always passes FALSE for it.
    m_pPanel->SetTooltip(pControl, strTooltip, rc, FALSE, nTipWidth);
}

void CDuiPanelHost::ClearTooltip()
{
    m_pPanel->ClearTooltip();
}

void CDuiPanelHost::SetTooltipCtrlID(UINT uID)
{
    m_pPanel->SetTooltipCtrlID(uID);
}

UINT CDuiPanelHost::GetTooltipCtrlID()
{
    return m_pPanel->GetTooltipCtrlID();
}
