/*
 * Hosts one ActiveX control inside a dialog element. The class comes from a CLSID or ProgID, and
 * the object is made either from a module under the program's or skin folder or from a registered
 * in-process server, then wired to a CActiveXCtrl site. CreateControl runs the OLE set-up in the
 * order the control's misc status asks for, picks a view object for windowless drawing and
 * activates the control in place over the dialog's window. SetControlRect creates the control on
 * its first placement once the dialog window exists, and later only re-places it. ReleaseControl
 * tears everything down and detaches the site, so later calls from the control find no owner.
 * Subclasses hook in through SetDefaultCLSID, SetControlProperties, CreateSite, OnControlCreated
 * and Navigate.
 */
#include "framework/rich/CDuiActiveX.h"
#include "framework/rich/CActiveXCtrl.h"
#include "framework/runtime/DuiSystem.h"
#include <wrl/client.h>
#include <new>

using Microsoft::WRL::ComPtr;

#ifndef LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
// These are defined here when the SDK headers lack them, so the restricted module search below
// still compiles.
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#endif
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// A ProgID longer than this is no name of a class.
const int kMaxProgIdLength = 99;

bool IsNullClsid(const CLSID& clsid)
{
    return ::IsEqualGUID(clsid, GUID_NULL) != FALSE;
}

// Gives empty text when the conversion fails; the result is used in log messages.
CString ClsidText(const CLSID& clsid)
{
    CString strText;
    LPOLESTR pszText = nullptr;
    if (SUCCEEDED(::StringFromCLSID(clsid, &pszText)) && pszText) {
        strText = pszText;
        ::CoTaskMemFree(pszText);
    }
    return strText;
}

// The folder, with a trailing backslash, when strPath lies below it.
bool IsUnderFolder(const CString& strPath, CString strFolder)
{
    // An empty folder matches nothing, so an unset skin path admits no path.
    if (strFolder.IsEmpty())
        return false;
    if (strFolder.Right(1) != L"\\")
        strFolder += L"\\";
    return strPath.GetLength() > strFolder.GetLength() &&
        _wcsnicmp(strPath.GetString(), strFolder.GetString(), strFolder.GetLength()) == 0;
}

} // namespace

CString CDuiActiveX::FullPath(const CString& strPath)
{
    WCHAR szFull[MAX_PATH * 2] = {};
    // GetFullPathNameW returns the size it needs, terminator included, when the buffer is too
    // small, so a result at or above the buffer size means truncation and yields an empty string.
    const DWORD dwLength = ::GetFullPathNameW(strPath, static_cast<DWORD>(std::size(szFull)), szFull, nullptr);
    if (dwLength == 0 || dwLength >= std::size(szFull))
        return CString();
    return CString(szFull);
}

namespace {

// The screen's pixels as HIMETRIC (0.01 mm) for an extent.
SIZEL PixelsToHimetric(int cx, int cy)
{
    HDC hDC = ::GetDC(nullptr);
    // Falls back to 96 dpi when no screen DC is available, and again below if the DC reports zero.
    const int nDpiX = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSX) : 96;
    const int nDpiY = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : 96;
    if (hDC)
        ::ReleaseDC(nullptr, hDC);
    SIZEL size;
    // There are 2540 HIMETRIC units per inch. At 96 dpi, 96 pixels become 2540; at 144 dpi, 100
    // pixels become MulDiv(100, 2540, 144) = 1764.
    size.cx = ::MulDiv(cx, 2540, nDpiX > 0 ? nDpiX : 96);
    size.cy = ::MulDiv(cy, 2540, nDpiY > 0 ? nDpiY : 96);
    return size;
}

} // namespace

// construction

CDuiActiveX::CDuiActiveX(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent)
{
}

CDuiActiveX::~CDuiActiveX()
{
    // Destroying the element also tears down the control and detaches the site, so a site the
    // control still holds no longer points here.
    ReleaseControl();
}

// attributes

HRESULT CDuiActiveX::GetControl(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // E_PENDING until CreateControl has made the object, and again after ReleaseControl.
    if (!m_pOleObject)
        return E_PENDING;
    return m_pOleObject->QueryInterface(riid, ppv);
}

// operations

CString CDuiActiveX::ResolveModulePath(const CString& strModuleName)
{
    if (strModuleName.IsEmpty())
        return CString();
    const CString strExeFolder = DuiSystem::GetExePath();
    // A relative name is taken from the executable's folder. FullPath then folds any .. parts, so
    // a name such as ..\x.dll that climbs out of the folder fails the check.
    CString strPath = ::PathIsRelativeW(strModuleName) ? strExeFolder + strModuleName : strModuleName;
    strPath = FullPath(strPath);
    return IsUnderProgramFolder(strPath) ? strPath : CString();
}

bool CDuiActiveX::IsUnderProgramFolder(const CString& strFullPath)
{
    // A path that GetFullPathNameW would change is not in full, folded form and is refused
    // outright. The comparison is case-sensitive.
    if (strFullPath.IsEmpty() || strFullPath != FullPath(strFullPath))
        return false;
    CString strSkinFolder;
    if (DuiSystem* pSystem = DuiSystem::Instance())
        strSkinFolder = pSystem->GetSkinPath();
    return IsUnderFolder(strFullPath, DuiSystem::GetExePath()) || IsUnderFolder(strFullPath, strSkinFolder);
}

CString CDuiActiveX::ResolveMediaUrl(const CString& strUrl)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    // A skin: name is looked up through the skin. A name with no dot, or one with a colon (a
    // scheme or a drive), is returned as it stands. Any other name, such as media\clip.mp4, is
    // taken relative to the skin path.
    if (strUrl.Left(5) == L"skin:")
        return pSystem ? pSystem->GetSkin(strUrl) : CString();
    if (strUrl.Find(L'.') < 0 || strUrl.Find(L':') >= 0 || !pSystem)
        return strUrl;
    return pSystem->GetSkinPath() + strUrl;
}

void CDuiActiveX::CreateFromModule(IUnknown** ppUnknown)
{
    *ppUnknown = nullptr;
    const CString strPath = ResolveModulePath(m_strModuleName);
    if (strPath.IsEmpty()) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"ActiveX module %s refused: not under the program's folder",
            m_strModuleName.GetString());
        return;
    }
    // Its own folder and the system's only: no current folder, no PATH.
    HMODULE hModule = ::LoadLibraryExW(strPath, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // ERROR_INVALID_PARAMETER is what a system without the LOAD_LIBRARY_SEARCH flags reports; the
    // retry uses the altered search path, which starts from the module's own folder.
    if (!hModule && ::GetLastError() == ERROR_INVALID_PARAMETER)
        hModule = ::LoadLibraryExW(strPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hModule) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"ActiveX module %s not loaded (%lu)", strPath.GetString(),
            ::GetLastError());
        return;
    }
    // The module stays loaded: objects it made may outlive this control.
    typedef HRESULT(STDAPICALLTYPE * PFN_DLLGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
    PFN_DLLGETCLASSOBJECT pfnGetClassObject =
        reinterpret_cast<PFN_DLLGETCLASSOBJECT>(::GetProcAddress(hModule, "DllGetClassObject"));
    if (!pfnGetClassObject) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"ActiveX module %s has no class factory", strPath.GetString());
        return;
    }
    ComPtr<IClassFactory> pFactory;
    // On either failure the out pointer is forced to null, so CreateControl falls back to
    // CoCreateInstance.
    if (FAILED(pfnGetClassObject(m_clsid, IID_PPV_ARGS(&pFactory))) || !pFactory ||
        FAILED(pFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(ppUnknown)))) {
        *ppUnknown = nullptr;
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"ActiveX module %s cannot make %s", strPath.GetString(),
            ClsidText(m_clsid).GetString());
    }
}

bool CDuiActiveX::CreateControl()
{
    // Any earlier object and site are released first, so creation can run again after the class
    // changes.
    ReleaseControl();
    // This is set before any step can fail, so a failed attempt is not repeated on every
    // placement; SetClsid, or a module name given before the object exists, clears it again.
    m_bCreated = TRUE;
    // Lets a subclass set m_clsid; if no class has been set by now, creation stops here.
    SetDefaultCLSID();
    if (IsNullClsid(m_clsid))
        return false;

    DuiSystem::EnsureComInitialised();
    ComPtr<IUnknown> pUnknown;
    if (!m_strModuleName.IsEmpty())
        CreateFromModule(pUnknown.ReleaseAndGetAddressOf());
    // A module that is refused or cannot make the class falls back to the registered in-process
    // server.
    if (!pUnknown) {
        // In-process only: a class served by another program is not hosted.
        const HRESULT hr = ::CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&pUnknown));
        if (FAILED(hr)) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CoCreateInstance %s failed", ClsidText(m_clsid).GetString());
            return false;
        }
    }
    SetControlProperties(pUnknown.Get());
    // Every hosting step below needs IOleObject, so an object without it is dropped along with
    // pUnknown's reference.
    if (FAILED(pUnknown.CopyTo(IID_PPV_ARGS(&m_pOleObject))) || !m_pOleObject)
        return false;
    pUnknown.Reset();

    // The element holds the site's starting reference and gives it up in ReleaseControl.
    m_pSite = CreateSite();
    if (!m_pSite) {
        ReleaseControl();
        return false;
    }
    m_pSite->SetOwner(this);

    DWORD dwMiscStatus = 0;
    if (FAILED(m_pOleObject->GetMiscStatus(DVASPECT_CONTENT, &dwMiscStatus)))
        dwMiscStatus = 0;
    ComPtr<IOleClientSite> pClientSite;
    m_pSite->QueryInterface(IID_PPV_ARGS(&pClientSite));
    // A control flagged OLEMISC_SETCLIENTSITEFIRST gets its client site before InitNew; any other
    // control gets it after.
    const bool bSiteFirst = (dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST) != 0;
    if (bSiteFirst && FAILED(m_pOleObject->SetClientSite(pClientSite.Get()))) {
        ReleaseControl();
        return false;
    }
    ComPtr<IPersistStreamInit> pPersist;
    // A control without IPersistStreamInit skips initialisation; one that has it but fails InitNew
    // is abandoned.
    if (SUCCEEDED(m_pOleObject->QueryInterface(IID_PPV_ARGS(&pPersist))) && FAILED(pPersist->InitNew())) {
        ReleaseControl();
        return false;
    }
    pPersist.Reset();
    if (!bSiteFirst && FAILED(m_pOleObject->SetClientSite(pClientSite.Get()))) {
        ReleaseControl();
        return false;
    }

    ComPtr<IViewObject> pViewObject;
    // Tries IViewObjectEx, then IViewObject2, then IViewObject, and hands whichever answers, or
    // null, to the site; DrawControl draws through it.
    if (FAILED(GetControl(IID_IViewObjectEx, reinterpret_cast<void**>(pViewObject.GetAddressOf()))) &&
        FAILED(GetControl(IID_IViewObject2, reinterpret_cast<void**>(pViewObject.ReleaseAndGetAddressOf()))))
        GetControl(IID_IViewObject, reinterpret_cast<void**>(pViewObject.ReleaseAndGetAddressOf()));
    m_pSite->SetViewObject(pViewObject.Get());

    m_pOleObject->SetHostNames(L"UIActiveX", nullptr);
    HRESULT hr = S_OK;
    // A control invisible at run time is never activated; hr stays S_OK, so creation still counts
    // as a success.
    if (!(dwMiscStatus & OLEMISC_INVISIBLEATRUNTIME)) {
        CRect rc = m_rc;
        hr = m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, pClientSite.Get(), 0, GetParentHWND(), &rc);
        // A failed activation is logged and set-up goes on; its result reaches the caller unless
        // Navigate replaces it.
        if (FAILED(hr))
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"ActiveX %s not activated (0x%08lX)", ClsidText(m_clsid).GetString(),
                static_cast<unsigned long>(hr));
    }
    ComPtr<IObjectWithSite> pWithSite;
    if (SUCCEEDED(GetControl(IID_PPV_ARGS(&pWithSite))))
        pWithSite->SetSite(pClientSite.Get());

    OnControlCreated();
    // A URL set before the site existed is navigated to now; PlaceControl then sizes the new
    // control.
    if (!m_strUrl.IsEmpty())
        hr = Navigate(m_strUrl);
    PlaceControl();
    return SUCCEEDED(hr);
}

void CDuiActiveX::ReleaseControl()
{
    // The event connection is cut first, while the object is still there to take the Unadvise.
    if (m_pCP) {
        m_pCP->Unadvise(m_dwEventCookie);
        m_pCP->Release();
        m_pCP = nullptr;
        m_dwEventCookie = 0;
    }
    // The site pointer is cleared, the object is closed without saving, and its client site is
    // dropped, all before the last reference goes.
    if (m_pOleObject) {
        ComPtr<IObjectWithSite> pWithSite;
        if (SUCCEEDED(m_pOleObject->QueryInterface(IID_PPV_ARGS(&pWithSite))))
            pWithSite->SetSite(nullptr);
        pWithSite.Reset();
        m_pOleObject->Close(OLECLOSE_NOSAVE);
        m_pOleObject->SetClientSite(nullptr);
        m_pOleObject->Release();
        m_pOleObject = nullptr;
    }
    if (m_pSite) {
        // Detach clears the site's owner, so later calls into a site the control still holds reach
        // no element.
        m_pSite->Detach();
        m_pSite->Release();
        m_pSite = nullptr;
    }
    // The native window handle is only forgotten here, not destroyed.
    m_hNativeWnd = nullptr;
}

HRESULT CDuiActiveX::SetClsid(const CString& strValue)
{
    CLSID clsid {};
    HRESULT hr = E_FAIL;
    // A leading brace is read as a CLSID string, and any other name of up to 99 characters as a
    // ProgID. A longer name, or one that resolves to the null class, is refused and the old class
    // is kept.
    if (strValue.Left(1) == L"{")
        hr = ::CLSIDFromString(strValue, &clsid);
    else if (strValue.GetLength() <= kMaxProgIdLength)
        hr = ::CLSIDFromProgID(strValue, &clsid);
    if (FAILED(hr) || IsNullClsid(clsid)) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"ActiveX class %s unknown", strValue.GetString());
        return E_FAIL;
    }
    m_clsid = clsid;
    // Clearing this makes the next placement, or a delaycreate of false, create the control of the
    // new class.
    m_bCreated = FALSE;
    return S_OK;
}

// Extent and in-place rectangles from the control's rectangle; the site window follows it.
void CDuiActiveX::PlaceControl()
{
    if (!m_pOleObject || !m_pSite)
        return;
    SIZEL size = PixelsToHimetric(m_rc.Width(), m_rc.Height());
    m_pOleObject->SetExtent(DVASPECT_CONTENT, &size);
    if (IOleInPlaceObject* pInPlace = m_pSite->GetInPlaceObject()) {
        CRect rc = m_rc;
        // A windowed control sits in its own site window, so its rectangles start at 0,0. For
        // example, m_rc (10,20)-(110,70) becomes (0,0)-(100,50), and the window itself is moved to
        // (10,20) below.
        if (!m_pSite->IsWindowless())
            rc.OffsetRect(-rc.left, -rc.top);
        pInPlace->SetObjectRects(&rc, &rc);
    }
    if (!m_pSite->IsWindowless() && m_hNativeWnd)
        ::MoveWindow(m_hNativeWnd, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), TRUE);
}

// CDuiObject overrides

BOOL CDuiActiveX::IsClass(LPCTSTR lpszName)
{
    return (lpszName && (wcscmp(lpszName, L"activex") == 0 || wcscmp(lpszName, L"control") == 0)) ? TRUE : FALSE;
}

LPCTSTR CDuiActiveX::GetClassName()
{
    return L"activex";
}

LPCTSTR CDuiActiveX::GetBaseClassName()
{
    return L"control";
}

HRESULT CDuiActiveX::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The base control handles the attributes it knows; only names it rejects reach the checks
    // below.
    const HRESULT hrBase = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hrBase))
        return hrBase;

    if (strName == L"clsid") {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Made now only where the dialog's window already exists; else at the first placement.
        // A name of no class leaves the control as it was (logged).
        if (SUCCEEDED(SetClsid(strValue)) && !m_bDelayCreate && GetParentHWND())
            CreateControl();
        return LoadingResult(bLoading);
    }
    if (strName == L"modulename") {
        ParseDuiString(strValue);
        m_strModuleName = strValue;
        // A class named before its module is made again from the module.
        if (!m_pOleObject)
            m_bCreated = FALSE;
        return S_FALSE;
    }
    if (strName == L"url") {
        if (strValue.IsEmpty())
            return E_FAIL;
        m_strUrl = strValue;
        // Before the site exists the URL is only stored; CreateControl navigates to it once the
        // control is made.
        if (m_pSite)
            Navigate(m_strUrl);
        return LoadingResult(bLoading);
    }
    if (strName == L"delaycreate") {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Only the exact text true turns delayed creation on. Turning it off creates a control
        // whose class is known but not yet made, provided the dialog window exists.
        m_bDelayCreate = strValue == L"true" ? TRUE : FALSE;
        if (!m_bDelayCreate && !m_bCreated && !IsNullClsid(m_clsid) && GetParentHWND())
            CreateControl();
        return LoadingResult(bLoading);
    }
    if (strName == L"show-contextmenu") {
        m_bShowContextMenu = ParseBool(strValue);
        return S_FALSE;
    }
    if (strName == L"show-scroll") {
        m_bShowScroll = ParseBool(strValue);
        return S_FALSE;
    }
    // E_FAIL for a name neither the base nor this element knows.
    return E_FAIL;
}

// CControlBase overrides

void CDuiActiveX::DrawControl(CDC& dc, CRect rcUpdate)
{
    CRect rcMeet;
    // Only a windowless control is drawn here, into the dialog's DC; a windowed control paints its
    // own window.
    if (!rcMeet.IntersectRect(&rcUpdate, &m_rc) || !m_pSite || !m_pSite->IsWindowless())
        return;
    IViewObject* pViewObject = m_pSite->GetViewObject();
    if (!pViewObject)
        return;
    RECTL rcBounds = { m_rc.left, m_rc.top, m_rc.right, m_rc.bottom };
    // lindex -1 asks for the whole object, drawn into the full element rectangle.
    pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.GetSafeHdc(), &rcBounds, &rcBounds, nullptr, 0);
}

void CDuiActiveX::SetControlRect(CRect rc)
{
    m_rc = rc;
    // The first placement with a dialog window creates the control, which places itself; later
    // calls only re-place it, and PlaceControl returns early while there is no object.
    if (!m_bCreated && GetParentHWND())
        CreateControl();
    else
        PlaceControl();
}

void CDuiActiveX::SetControlWndVisible(BOOL bIsVisible)
{
    // The native window is shown only when both the requested state and the element's own
    // visibility allow it.
    if (m_hNativeWnd)
        ::ShowWindow(m_hNativeWnd, bIsVisible && IsControlVisible() ? SW_SHOW : SW_HIDE);
}

// overridables

void CDuiActiveX::SetDefaultCLSID()
{
}

void CDuiActiveX::SetControlProperties(IUnknown* /*pUnknown*/)
{
}

CActiveXCtrl* CDuiActiveX::CreateSite()
{
    // nothrow: a failed allocation yields null, which CreateControl treats as failure and answers
    // by releasing the control.
    return new (std::nothrow) CActiveXCtrl;
}

void CDuiActiveX::OnControlCreated()
{
}

HRESULT CDuiActiveX::Navigate(CString /*strUrl*/)
{
    // The base element navigates nowhere and reports success.
    return S_OK;
}
