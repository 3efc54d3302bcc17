/*
 * Drives the Flash player control through its dual interface, reaching every property and method
 * by name. The class is only made when the player's registry key points at an existing player
 * file. The base ActiveX control is given the Flash class when no other CLSID was set.
 * SetControlProperties, given the new control's IUnknown, fixes its window mode and script access.
 * Navigate needs the control already created, since it reaches the player through GetControl; it
 * sets Movie, then FlashVars, then calls Play, stopping at the first failure.
 */
#include "framework/rich/CDuiFlashCtrl.h"
#include "framework/runtime/DuiSystem.h"
#include <wrl/client.h>
#include <io.h>

using Microsoft::WRL::ComPtr;

namespace {

const CLSID kFlashClsid = { 0xD27CDB6E, 0xAE6D, 0x11CF, { 0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
// The player's dispatch interface: both SetControlProperties and Navigate ask for it, then reach
// its members through IDispatch by name.
const IID kShockwaveFlashIid = { 0xD27CDB6C, 0xAE6D, 0x11CF, { 0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
// Bounds for one enumerated registry value: the name in characters, the data in bytes, so at most
// 512 wide characters of path.
const DWORD kValueNameChars = 1024;
const DWORD kValueDataBytes = 1024;

// A property or method of the player by its name (its interface is a dual one).
HRESULT CallByName(IDispatch* pPlayer, LPCWSTR lpszName, WORD wFlags, const CString* pstrArgument)
{
    // Looks the member's DISPID up from its name, then invokes it with at most one BSTR argument;
    // a put also names its argument DISPID_PROPERTYPUT, which IDispatch::Invoke requires for
    // property puts.
    DISPID dispid = DISPID_UNKNOWN;
    LPOLESTR pszName = const_cast<LPOLESTR>(lpszName);
    HRESULT hr = pPlayer->GetIDsOfNames(IID_NULL, &pszName, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr))
        return hr;
    // VariantInit leaves the variant VT_EMPTY, so the VariantClear below is harmless when no
    // argument was given.
    VARIANT arg;
    ::VariantInit(&arg);
    DISPID dispidNamed = DISPID_PROPERTYPUT;
    DISPPARAMS params {};
    if (pstrArgument) {
        arg.vt = VT_BSTR;
        arg.bstrVal = ::SysAllocString(pstrArgument->GetString());
        // Nothing has been allocated yet, so this early return leaks nothing.
        if (!arg.bstrVal)
            return E_OUTOFMEMORY;
        params.cArgs = 1;
        params.rgvarg = &arg;
        if (wFlags == DISPATCH_PROPERTYPUT) {
            params.cNamedArgs = 1;
            params.rgdispidNamedArgs = &dispidNamed;
        }
    }
    // No result, exception info or argument error index is asked for; only the HRESULT tells
    // success.
    hr = pPlayer->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params, nullptr, nullptr, nullptr);
    ::VariantClear(&arg);
    return hr;
}

// Sets a text property and logs a failure with the property's name and code; the HRESULT still
// goes back for callers that stop on it.
HRESULT PutText(IDispatch* pPlayer, LPCWSTR lpszName, const CString& strValue)
{
    const HRESULT hr = CallByName(pPlayer, lpszName, DISPATCH_PROPERTYPUT, &strValue);
    if (FAILED(hr))
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Flash %s not set (0x%08lX)", lpszName, static_cast<unsigned long>(hr));
    return hr;
}

} // namespace

// construction

CDuiFlashCtrl::CDuiFlashCtrl(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent)
{
}

CDuiFlashCtrl* CDuiFlashCtrl::Create(HWND hWnd, CDuiObject* pParent)
{
    // Null where no player is installed, so callers must check the result before use.
    return IsPlayerInstalled() ? new CDuiFlashCtrl(hWnd, pParent) : nullptr;
}

bool CDuiFlashCtrl::IsPlayerInstalled()
{
    // The lambda runs once per process (static initialisation is thread-safe in C++); later calls
    // return the cached answer even if the player is installed or removed meanwhile.
    static const bool bInstalled = [] {
        HKEY hKey = nullptr;
        // A missing key, or one that cannot be opened for reading, counts as no player.
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Macromedia\\FlashPlayerActiveX", 0, KEY_READ, &hKey) !=
            ERROR_SUCCESS)
            return false;
        const bool bValid = IsPlayerKeyValid(hKey);
        ::RegCloseKey(hKey);
        return bValid;
    }();
    return bInstalled;
}

bool CDuiFlashCtrl::IsPlayerKeyValid(HKEY hKey)
{
    if (!hKey)
        return false;
    // Walks the values in order until it meets PlayerPath; a key without that value ends with
    // ERROR_NO_MORE_ITEMS and counts as valid, while any other enumeration error counts as
    // invalid.
    for (DWORD dwIndex = 0;; ++dwIndex) {
        WCHAR szName[kValueNameChars] = {};
        // One character more than the data read, so text stored without its end still ends.
        WCHAR szData[kValueDataBytes / sizeof(WCHAR) + 1] = {};
        // Both sizes are reset on every pass because RegEnumValueW overwrites them with what it
        // returned.
        DWORD cchName = kValueNameChars;
        DWORD cbData = kValueDataBytes;
        DWORD dwType = 0;
        const LONG lResult = ::RegEnumValueW(hKey, dwIndex, szName, &cchName, nullptr, &dwType,
            reinterpret_cast<BYTE*>(szData), &cbData);
        if (lResult == ERROR_NO_MORE_ITEMS)
            return true;
        // ERROR_MORE_DATA gets past here, so an oversized value under another name is skipped
        // rather than failing the check.
        if (lResult != ERROR_SUCCESS && lResult != ERROR_MORE_DATA)
            return false;
        if (_wcsicmp(szName, L"PlayerPath") != 0)
            continue;
        // A path longer than the buffer, or not text, names no file we could check.
        if (lResult == ERROR_MORE_DATA || (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
            return false;
        // cbData counts the bytes written; clamped to the buffer, it indexes the end. Example: a
        // 20-character path stored with its end gives 42 bytes and clears szData[21]; stored
        // without it, 40 bytes clears szData[20].
        szData[std::min<DWORD>(cbData, kValueDataBytes) / sizeof(WCHAR)] = L'\0';
        // An empty path fails, as does one _waccess cannot find (mode 0 tests existence only).
        return szData[0] != L'\0' && _waccess(szData, 0) == 0;
    }
}

// CDuiObject overrides

BOOL CDuiFlashCtrl::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"flash") == 0)
        return TRUE;
    return CDuiActiveX::IsClass(lpszName);
}

LPCTSTR CDuiFlashCtrl::GetClassName()
{
    return L"flash";
}

LPCTSTR CDuiFlashCtrl::GetBaseClassName()
{
    return L"activex";
}

HRESULT CDuiFlashCtrl::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // Base attributes win; only names the base refuses with a failed HRESULT are tried here, and
    // S_FALSE marks them as taken.
    const HRESULT hr = CDuiActiveX::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"transparent") {
        m_bTransparent = ParseBool(strValue);
        return S_FALSE;
    }
    if (strName == L"vars") {
        ParseDuiString(strValue);
        m_strVars = strValue;
        return S_FALSE;
    }
    return E_FAIL;
}

// CDuiActiveX overrides

void CDuiFlashCtrl::SetDefaultCLSID()
{
    // A CLSID already set by attribute is kept; only an unset one gets the Flash class.
    if (::IsEqualGUID(m_clsid, GUID_NULL))
        m_clsid = kFlashClsid;
}

// A movie never runs with local security off, and its scripts reach no other domain.
void CDuiFlashCtrl::SetControlProperties(IUnknown* pUnknown)
{
    ComPtr<IDispatch> pPlayer;
    // A control without the Flash interface is left exactly as created.
    if (!pUnknown || FAILED(pUnknown->QueryInterface(kShockwaveFlashIid, reinterpret_cast<void**>(pPlayer.GetAddressOf()))))
        return;
    // WMode is only written when transparency was asked for; otherwise the player keeps its own
    // mode.
    if (m_bTransparent)
        PutText(pPlayer.Get(), L"WMode", L"transparent");
    // Set on every control regardless of attributes; a failure is logged, not returned.
    PutText(pPlayer.Get(), L"AllowScriptAccess", L"sameDomain");
}

HRESULT CDuiFlashCtrl::Navigate(CString strUrl)
{
    ComPtr<IDispatch> pPlayer;
    // E_FAIL both for an empty address and while no control exists, since GetControl then fails
    // with E_PENDING.
    if (strUrl.IsEmpty() || FAILED(GetControl(kShockwaveFlashIid, reinterpret_cast<void**>(pPlayer.GetAddressOf()))))
        return E_FAIL;
    // The address is stored before the player accepts it, so GetUrl reports it even when setting
    // Movie fails.
    m_strUrl = strUrl;
    HRESULT hr = PutText(pPlayer.Get(), L"Movie", ResolveMediaUrl(strUrl));
    if (SUCCEEDED(hr) && !m_strVars.IsEmpty())
        hr = PutText(pPlayer.Get(), L"FlashVars", m_strVars);
    if (SUCCEEDED(hr)) {
        // Play is called as a method with no arguments.
        hr = CallByName(pPlayer.Get(), L"Play", DISPATCH_METHOD, nullptr);
        if (FAILED(hr))
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Flash Play failed (0x%08lX)", static_cast<unsigned long>(hr));
    }
    return hr;
}
