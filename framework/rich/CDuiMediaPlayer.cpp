/*
 * Hosts an ActiveX media player through CDuiActiveX under the element name "mediaplayer", with
 * "activex" as its base name. Navigate closes whatever is playing, remembers the url as given,
 * then resolves it and hands it to the player's URL property; an empty url only closes. Showing or
 * hiding the control shows or hides its native window and switches the player's uiMode between
 * "full" and "Invisible". Attributes all go to the base class, and any failure is reported as
 * E_FAIL.
 */
#include "framework/rich/CDuiMediaPlayer.h"
#include "framework/runtime/DuiSystem.h"
#include <wmp.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

// Class id that SetDefaultCLSID falls back to when no other one was set.
const CLSID kMediaPlayerClsid = { 0x6BF52A52, 0x394A, 0x11D3, { 0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6 } };

HRESULT PutUiMode(IWMPPlayer4* pPlayer, LPCWSTR lpszMode)
{
    BSTR bstrMode = ::SysAllocString(lpszMode);
    // A failed BSTR allocation is reported as E_OUTOFMEMORY without calling the player.
    const HRESULT hr = bstrMode ? pPlayer->put_uiMode(bstrMode) : E_OUTOFMEMORY;
    ::SysFreeString(bstrMode);
    if (FAILED(hr))
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Media player mode %s not set (0x%08lX)", lpszMode,
            static_cast<unsigned long>(hr));
    return hr;
}

} // namespace

// construction

CDuiMediaPlayer::CDuiMediaPlayer(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent)
{
}

// CDuiObject overrides

BOOL CDuiMediaPlayer::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"mediaplayer") == 0)
        return TRUE;
    return CDuiActiveX::IsClass(lpszName);
}

LPCTSTR CDuiMediaPlayer::GetClassName()
{
    return L"mediaplayer";
}

LPCTSTR CDuiMediaPlayer::GetBaseClassName()
{
    return L"activex";
}

HRESULT CDuiMediaPlayer::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiActiveX::SetAttribute(strName, strValue, bLoading);
    // Any failure code becomes E_FAIL; success codes such as S_FALSE are passed on unchanged.
    return FAILED(hr) ? E_FAIL : hr;
}

// CControlBase overrides

void CDuiMediaPlayer::SetControlWndVisible(BOOL bIsVisible)
{
    if (!m_hNativeWnd)
        return;
    // The window is shown only when both the caller asks for it and the control itself is visible.
    const BOOL bShow = bIsVisible && IsControlVisible();
    ::ShowWindow(m_hNativeWnd, bShow ? SW_SHOW : SW_HIDE);
    ComPtr<IWMPPlayer4> pPlayer;
    // Without a player interface, only the window's visibility changes.
    if (SUCCEEDED(GetControl(IID_PPV_ARGS(&pPlayer))))
        PutUiMode(pPlayer.Get(), bShow ? L"full" : L"Invisible");
}

// CDuiActiveX overrides

void CDuiMediaPlayer::SetDefaultCLSID()
{
    // A class id set earlier is kept.
    if (::IsEqualGUID(m_clsid, GUID_NULL))
        m_clsid = kMediaPlayerClsid;
}

void CDuiMediaPlayer::SetControlProperties(IUnknown* /*pUnknown*/)
{
}

HRESULT CDuiMediaPlayer::Navigate(CString strUrl)
{
    ComPtr<IWMPPlayer4> pPlayer;
    HRESULT hr = GetControl(IID_PPV_ARGS(&pPlayer));
    if (FAILED(hr))
        return hr;
    // A failed close is logged but does not stop the new url; with an empty url its result is what
    // the caller gets.
    hr = pPlayer->close();
    if (FAILED(hr))
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Media player close failed (0x%08lX)", static_cast<unsigned long>(hr));
    if (strUrl.IsEmpty())
        return hr;
    // The unresolved url is what is remembered; the player gets the resolved one.
    m_strUrl = strUrl;
    BSTR bstrUrl = ::SysAllocString(ResolveMediaUrl(strUrl));
    hr = bstrUrl ? pPlayer->put_URL(bstrUrl) : E_OUTOFMEMORY;
    ::SysFreeString(bstrUrl);
    return hr;
}
