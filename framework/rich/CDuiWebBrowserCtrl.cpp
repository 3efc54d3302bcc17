#include "framework/rich/CDuiWebBrowserCtrl.h"
#include "framework/rich/CWebBrowserCtrl.h"
#include "framework/runtime/DuiSystem.h"
#include "tools/wke/host/CNavigationPolicy.h"
#include <exdisp.h>
#include <wrl/client.h>
#include <new>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

const CLSID kWebBrowserClsid = { 0x8856F961, 0x340A, 0x11D0, { 0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2 } };
const WCHAR kFilePrefix[] = L"file://";
const int kFilePrefixLength = 7;

bool StartsWithNoCase(const CString& strText, LPCWSTR lpszPrefix)
{
    const size_t nLength = wcslen(lpszPrefix);
    return static_cast<size_t>(strText.GetLength()) >= nLength && _wcsnicmp(strText.GetString(), lpszPrefix, nLength) == 0;
}

} // namespace

// construction

CDuiWebBrowserCtrl::CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent)
{
}

// attributes

bool CDuiWebBrowserCtrl::IsNavigationAllowed(const CString& strUrl)
{
    const CNavigationPolicy policy(std::wstring(DuiSystem::GetExePath().GetString()));
    return policy.Allows(std::wstring(strUrl.GetString()));
}

CString CDuiWebBrowserCtrl::ResolveUrl(const CString& strUrl)
{
    if (!StartsWithNoCase(strUrl, kFilePrefix))
        return strUrl;
    // kFilePrefixLength must equal the length of kFilePrefix, seven characters, or Mid cuts the
    // wrong amount.
    const CString strRest = strUrl.Mid(kFilePrefixLength);
    if (strRest.Find(L':') >= 0)
        return strRest;
    DuiSystem* pSystem = DuiSystem::Instance();
    return pSystem ? pSystem->GetSkinPath() + strRest : DuiSystem::GetExePath() + strRest;
}

// CDuiObject overrides

BOOL CDuiWebBrowserCtrl::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"webbrowser") == 0)
        return TRUE;
    return CDuiActiveX::IsClass(lpszName);
}

LPCTSTR CDuiWebBrowserCtrl::GetClassName()
{
    return L"webbrowser";
}

LPCTSTR CDuiWebBrowserCtrl::GetBaseClassName()
{
    return L"activex";
}

HRESULT CDuiWebBrowserCtrl::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiActiveX::SetAttribute(strName, strValue, bLoading);
    // Every failure from the base becomes E_FAIL, while success codes such as S_FALSE pass
    // through.
    return FAILED(hr) ? E_FAIL : hr;
}

// CControlBase overrides

BOOL CDuiWebBrowserCtrl::GetEventMsgByName(LPCTSTR lpszName)
{
    if (CDuiActiveX::GetEventMsgByName(lpszName))
        return TRUE;
    // Names the base already knows take precedence; only "invoke" turns on forwarding to the
    // parent.
    if (!lpszName || wcscmp(lpszName, L"invoke") != 0)
        return FALSE;
    m_bEventsToParent = TRUE;
    return TRUE;
}

// CDuiActiveX overrides

void CDuiWebBrowserCtrl::SetDefaultCLSID()
{
    if (::IsEqualGUID(m_clsid, GUID_NULL))
        m_clsid = kWebBrowserClsid;
}

CActiveXCtrl* CDuiWebBrowserCtrl::CreateSite()
{
    return new (std::nothrow) CWebBrowserCtrl;
}

void CDuiWebBrowserCtrl::OnControlCreated()
{
    ComPtr<IConnectionPointContainer> pContainer;
    if (FAILED(GetControl(IID_PPV_ARGS(&pContainer))))
        return;
    if (FAILED(pContainer->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_pCP)) || !m_pCP) {
        m_pCP = nullptr;
        return;
    }
    ComPtr<IUnknown> pSink;
    // The sink is the site itself, asked for the event interface; on any failure the connection
    // point is dropped and the cookie cleared, so no advise is left recorded.
    if (!m_pSite || FAILED(m_pSite->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(pSink.GetAddressOf()))) ||
        FAILED(m_pCP->Advise(pSink.Get(), &m_dwEventCookie))) {
        m_pCP->Release();
        m_pCP = nullptr;
        m_dwEventCookie = 0;
    }
}

HRESULT CDuiWebBrowserCtrl::Navigate(CString strUrl)
{
    ComPtr<IWebBrowser2> pBrowser;
    HRESULT hr = GetControl(IID_PPV_ARGS(&pBrowser));
    if (FAILED(hr))
        return hr;
    const CString strTarget = ResolveUrl(strUrl);
    if (!IsNavigationAllowed(strTarget)) {
        // The address is refused only after it has been resolved, so the logged text is the full
        // path that was checked.
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Web browser refused to go to %s", strTarget.GetString());
        return E_ACCESSDENIED;
    }
    BSTR bstrUrl = ::SysAllocString(strTarget);
    if (!bstrUrl)
        return E_OUTOFMEMORY;
    hr = pBrowser->Navigate(bstrUrl, nullptr, nullptr, nullptr, nullptr);
    ::SysFreeString(bstrUrl);
    return hr;
}
