// The tests' own ActiveX control. One object serves both classes; the class decides whether
// it activates windowless (drawing into the host's DC) or with a child window of its own.
// Every reference it takes on its host's objects, and every one it hands out, is counted.
#include "TestControlApi.h"
#include <ocidl.h>
#include <olectl.h>
#include <exdisp.h>
#include <string>
#include <vector>

namespace {

// QueryInterface answers this IID with the same IDispatch view as IID_IDispatch, so a host asking
// for it reaches the recording Invoke below.
const IID kShockwaveFlashIid = { 0xD27CDB6C, 0xAE6D, 0x11CF, { 0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
// DllMain registers this class once at process attach, and Activate creates the windowed class's
// child window from it.
const WCHAR kWindowClass[] = L"KestravaAxTestWnd";

// Every control and both factories share these statistics. AxTestGetStats copies them out, and
// AxTestReset clears all of them except the four reference counts.
AxTestStats g_stats {};
// Only LockServer changes this count, and DllCanUnloadNow needs it at zero as well as no live
// controls.
LONG g_nServerLocks = 0;
// Set from DllMain's hInstance and used as the instance for the windowed class's CreateWindowExW.
HMODULE g_hModule = nullptr;
class AxTestControl;
// Live controls in creation order: the constructor appends and the destructor erases. The AxTest*
// exports act on the back entry, which is the newest control still alive, and AxTestGetStats sums
// RefCount over every entry.
std::vector<AxTestControl*> g_controls;
// Set by AxTestOnVerb and called by DoVerb after its own work; while it is null, DoVerb calls
// nothing.
AxTestVerbCallback g_pfnOnVerb = nullptr;
void* g_pOnVerbContext = nullptr;

// A null pointer is ignored and not counted. Otherwise nSiteRefs rises with each host reference
// taken, so it counts the host references still held.
void AddSiteRef(IUnknown* p)
{
    if (p) {
        p->AddRef();
        ++g_stats.nSiteRefs;
    }
}

// Releases the reference, nulls the caller's pointer and lowers nSiteRefs. Because the pointer is
// nulled, a second call does nothing, so no reference is released or uncounted twice. As a
// template it takes any interface pointer, including the IDispatch sinks.
template <class T>
void ReleaseSiteRef(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
        --g_stats.nSiteRefs;
    }
}

class AxTestControl;

// The control's one connection point: its events go to every advised sink.
class AxConnection : public IConnectionPoint
{
public:
    // Keeps a plain back pointer and no count of its own. It is a member of that control, so it
    // lives exactly as long as the control.
    explicit AxConnection(AxTestControl* pControl) : m_pControl(pControl) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // Offers only DWebBrowserEvents2, the same IID that FindConnectionPoint accepts.
    STDMETHOD(GetConnectionInterface)(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override;
    // The cookie is the sink's index plus one: the first Advise returns 1 and the second returns
    // 2. Unadvise nulls a slot instead of erasing it, so later cookies stay valid, no slot is
    // reused and the vector only grows.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pUnkSink || !pdwCookie)
            return E_POINTER;
        IDispatch* pSink = nullptr;
        // Fire reaches sinks only through IDispatch::Invoke, so a sink without IDispatch is
        // refused before anything is counted.
        if (FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pSink))))
            return CONNECT_E_CANNOTCONNECT;
        // The reference QueryInterface just took is counted as a host reference, and Unadvise
        // gives it back through ReleaseSiteRef.
        ++g_stats.nSiteRefs;
        m_sinks.push_back(pSink);
        ++g_stats.nAdvised;
        *pdwCookie = static_cast<DWORD>(m_sinks.size());
        return S_OK;
    }
    STDMETHOD(Unadvise)(DWORD dwCookie) override
    {
        // Refuses cookie 0, any cookie past the end and any already-unadvised (null) slot, so a
        // second Unadvise of the same cookie fails instead of releasing twice.
        if (dwCookie == 0 || dwCookie > m_sinks.size() || !m_sinks[dwCookie - 1])
            return CONNECT_E_NOCONNECTION;
        ReleaseSiteRef(m_sinks[dwCookie - 1]);
        --g_stats.nAdvised;
        return S_OK;
    }
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    // Invokes each live sink in advise order with DISPATCH_METHOD, and every sink gets the same
    // pParams and pResult. The result is the first live sink's HRESULT, and later results are
    // dropped. For example, with sinks [null, A, B], where A fails and B succeeds, Fire returns
    // A's failure. With no live sinks it returns CONNECT_E_NOCONNECTION.
    HRESULT Fire(DISPID dispid, DISPPARAMS* pParams, VARIANT* pResult)
    {
        HRESULT hr = CONNECT_E_NOCONNECTION;
        bool bFirst = true;
        for (IDispatch* pSink : m_sinks) {
            if (!pSink)
                continue;
            const HRESULT hrSink = pSink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, pParams, pResult, nullptr, nullptr);
            if (bFirst)
                hr = hrSink;
            bFirst = false;
        }
        return hr;
    }

    AxTestControl* m_pControl;
    // Index i holds the sink for cookie i + 1, and unadvised slots stay in place as null.
    std::vector<IDispatch*> m_sinks;
};

// The object's identity is its IOleObject base. QueryInterface returns that base for IUnknown, and
// AxConnection and the factory cast to it before counting references.
class AxTestControl : public IOleObject,
                      public IOleInPlaceObjectWindowless,
                      public IViewObject2,
                      public IPersistStreamInit,
                      public IOleControl,
                      public IConnectionPointContainer,
                      public IDispatch
{
public:
    // Starts with one reference, which CreateInstance drops once QueryInterface has taken its own.
    // Joining g_controls makes this control the target of the AxTest* exports.
    explicit AxTestControl(bool bWindowless) : m_bWindowlessClass(bWindowless)
    {
        ++g_stats.nLiveControls;
        g_controls.push_back(this);
    }
    virtual ~AxTestControl()
    {
        // A host that forgot to deactivate: the window goes, the references stay counted.
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
        // Erasing by identity keeps the remaining controls in creation order, so the exports still
        // reach the newest live one.
        for (size_t i = 0; i < g_controls.size(); ++i) {
            if (g_controls[i] == this) {
                g_controls.erase(g_controls.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        --g_stats.nLiveControls;
    }

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Each IID maps to one base. IOleWindow and IOleInPlaceObject go to the windowless
        // in-place base because it derives from both, and IPersist goes through
        // IPersistStreamInit.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject || riid == IID_IOleInPlaceObjectWindowless)
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2)
            *ppv = static_cast<IViewObject2*>(this);
        else if (riid == IID_IPersist || riid == IID_IPersistStreamInit)
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (riid == IID_IOleControl)
            *ppv = static_cast<IOleControl*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (riid == IID_IDispatch || riid == kShockwaveFlashIid)
            *ppv = static_cast<IDispatch*>(this);
        // For an unknown IID, *ppv stays null and no reference is taken.
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_nRef; }
    // At zero the object deletes itself; the destructor destroys any leftover window and leaves
    // g_controls. The return value is the new count, which is 0 after deletion.
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG n = --m_nRef;
        if (n == 0)
            delete this;
        return n;
    }

    // IOleObject
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override
    {
        // Passing null clears the site. After each call the control holds at most one counted
        // reference, on the current site.
        ReleaseSiteRef(m_pClientSite);
        m_pClientSite = pClientSite;
        AddSiteRef(m_pClientSite);
        return S_OK;
    }
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override
    {
        if (!ppClientSite)
            return E_POINTER;
        *ppClientSite = m_pClientSite;
        if (m_pClientSite)
            m_pClientSite->AddRef();
        return S_OK;
    }
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHOD(Close)(DWORD) override
    {
        // Counted whatever save option is passed, and then treated as a plain in-place
        // deactivation.
        ++g_stats.nCloses;
        InPlaceDeactivate();
        return S_OK;
    }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject** ppDataObject) override
    {
        if (ppDataObject)
            *ppDataObject = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND, LPCRECT lprcPosRect) override
    {
        // Any other verb gets OLEOBJ_S_INVALIDVERB, a success code, and neither activates nor
        // reaches the callback.
        if (iVerb != OLEIVERB_INPLACEACTIVATE && iVerb != OLEIVERB_UIACTIVATE && iVerb != OLEIVERB_SHOW)
            return OLEOBJ_S_INVALIDVERB;
        // The active site passed in wins over the stored client site. With neither, Activate
        // returns E_UNEXPECTED.
        HRESULT hr = Activate(pActiveSite ? pActiveSite : m_pClientSite, lprcPosRect);
        // UI activation is reported to the site only after in-place activation has succeeded.
        if (SUCCEEDED(hr) && iVerb == OLEIVERB_UIACTIVATE && m_pInPlaceSite)
            hr = m_pInPlaceSite->OnUIActivate();
        // Last: the container may close and release this control inside the call.
        if (g_pfnOnVerb)
            g_pfnOnVerb(iVerb, g_pOnVerbContext);
        // The callback runs even when activation failed. The caller gets the activation result
        // whatever the callback did.
        return hr;
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) override
    {
        if (ppEnumOleVerb)
            *ppEnumOleVerb = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    // Gives the same CLSID as GetClassID, which depends on the class chosen at construction.
    STDMETHOD(GetUserClassID)(CLSID* pClsid) override { return GetClassID(pClsid); }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR* pszUserType) override
    {
        if (pszUserType)
            *pszUserType = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(SetExtent)(DWORD, SIZEL* psizel) override
    {
        if (!psizel)
            return E_POINTER;
        // The extent is only stored and read back by both GetExtent methods; drawing uses the
        // bounds it is given instead. It starts at 0 by 0.
        m_sizeExtent = *psizel;
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD, SIZEL* psizel) override
    {
        if (!psizel)
            return E_POINTER;
        *psizel = m_sizeExtent;
        return S_OK;
    }
    STDMETHOD(Advise)(IAdviseSink*, DWORD* pdwConnection) override
    {
        if (pdwConnection)
            *pdwConnection = 0;
        return E_NOTIMPL;
    }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) override
    {
        if (ppenumAdvise)
            *ppenumAdvise = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetMiscStatus)(DWORD, DWORD* pdwStatus) override
    {
        if (!pdwStatus)
            return E_POINTER;
        *pdwStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE;
        // The two classes take the two orders of client site and initialisation.
        if (m_bWindowlessClass)
            *pdwStatus |= OLEMISC_SETCLIENTSITEFIRST;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless
    STDMETHOD(GetWindow)(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_hWnd;
        // This fails for the windowless class and for an inactive control, because no window
        // exists then.
        return m_hWnd ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override
    {
        // Without an in-place site this does nothing, so a Close, or a deactivation that is
        // repeated, returns S_OK.
        if (!m_pInPlaceSite)
            return S_OK;
        // The window is destroyed and the active flag cleared before the site hears of it. The
        // site's reference is released last, through the local copy, which ReleaseSiteRef then
        // nulls in the member.
        if (m_hWnd) {
            ::DestroyWindow(m_hWnd);
            m_hWnd = nullptr;
        }
        g_stats.bInPlaceActive = FALSE;
        IOleInPlaceSite* pSite = m_pInPlaceSite;
        pSite->OnInPlaceDeactivate();
        ReleaseSiteRef(m_pInPlaceSite);
        return S_OK;
    }
    STDMETHOD(UIDeactivate)() override
    {
        // Tells the site with FALSE (no undo state) but keeps the control in-place active.
        if (m_pInPlaceSite)
            m_pInPlaceSite->OnUIDeactivate(FALSE);
        return S_OK;
    }
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT) override
    {
        if (!lprcPosRect)
            return E_POINTER;
        // The position is recorded for both classes, and only a windowed control moves. For
        // example, (10,20,110,70) moves the window to x 10, y 20, with width 100 and height 50.
        // The clip rectangle is ignored.
        g_stats.rcPos = *lprcPosRect;
        if (m_hWnd)
            ::MoveWindow(m_hWnd, lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
                lprcPosRect->bottom - lprcPosRect->top, TRUE);
        return S_OK;
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    STDMETHOD(OnWindowMessage)(UINT, WPARAM, LPARAM, LRESULT* plResult) override
    {
        if (plResult)
            *plResult = 0;
        // No windowless message is handled: S_FALSE with a result of 0 leaves the processing to
        // the host.
        return S_FALSE;
    }
    STDMETHOD(GetDropTarget)(IDropTarget** ppDropTarget) override
    {
        if (ppDropTarget)
            *ppDropTarget = nullptr;
        return E_NOTIMPL;
    }

    // IViewObject, IViewObject2
    STDMETHOD(Draw)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL,
        BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        // Aspect, target device, clip and the continue callback are all ignored.
        if (!hdcDraw || !lprcBounds)
            return E_INVALIDARG;
        ++g_stats.nDraws;
        // RECTL is copied field by field into the RECT that FillRect takes, and the bounds are
        // recorded for the tests.
        g_stats.rcDrawBounds = { lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom };
        HBRUSH hBrush = ::CreateSolidBrush(kAxWindowlessColour);
        ::FillRect(hdcDraw, &g_stats.rcDrawBounds, hBrush);
        ::DeleteObject(hBrush);
        return S_OK;
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet) override
    {
        if (ppColorSet)
            *ppColorSet = nullptr;
        // S_FALSE tells the host there is no palette.
        return S_FALSE;
    }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD* pdwFreeze) override
    {
        if (pdwFreeze)
            *pdwFreeze = 0;
        return E_NOTIMPL;
    }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    // The advise sink is accepted and not kept, and GetAdvise reports none.
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override
    {
        if (pAspects)
            *pAspects = 0;
        if (pAdvf)
            *pAdvf = 0;
        if (ppAdvSink)
            *ppAdvSink = nullptr;
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) override
    {
        if (!lpsizel)
            return E_POINTER;
        *lpsizel = m_sizeExtent;
        return S_OK;
    }

    // IPersist, IPersistStreamInit
    STDMETHOD(GetClassID)(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = m_bWindowlessClass ? CLSID_KestravaAxWindowless : CLSID_KestravaAxWindowed;
        return S_OK;
    }
    // Persistence is stateless: the control is never dirty, Load and Save do nothing and the size
    // is 0.
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    STDMETHOD(Load)(LPSTREAM) override { return S_OK; }
    STDMETHOD(Save)(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) override
    {
        if (pCbSize)
            pCbSize->QuadPart = 0;
        return S_OK;
    }
    STDMETHOD(InitNew)() override
    {
        // Counted so tests can see whether, and how often, the host initialised the control.
        ++g_stats.nInitNew;
        return S_OK;
    }

    // IOleControl
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHOD(OnMnemonic)(MSG*) override { return E_NOTIMPL; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
    STDMETHOD(FreezeEvents)(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        // The single connection point is the member m_connection. The control is AddRef'd because
        // the connection point counts on the control.
        if (riid != DIID_DWebBrowserEvents2)
            return CONNECT_E_NOCONNECTION;
        *ppCP = &m_connection;
        AddRef();
        return S_OK;
    }

    // IDispatch: the player's names, as Flash's interface has them, recorded.
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        // A DISPID is this list's position plus one, so WMode is 1 and DisableLocalSecurity is 6.
        // Names match case-insensitively, and this table must stay in step with the one in Invoke.
        static const wchar_t* const names[] = { L"WMode", L"AllowScriptAccess", L"Movie", L"FlashVars", L"Play",
            L"DisableLocalSecurity" };
        HRESULT hr = S_OK;
        for (UINT i = 0; i < cNames; ++i) {
            rgDispId[i] = DISPID_UNKNOWN;
            for (int n = 0; n < 6; ++n) {
                // For example, {"movie", "Foo"} gives {3, DISPID_UNKNOWN}: known names are still
                // filled in, and the call returns DISP_E_UNKNOWNNAME.
                if (_wcsicmp(rgszNames[i], names[n]) == 0)
                    rgDispId[i] = n + 1;
            }
            if (rgDispId[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO*, UINT*) override
    {
        static const wchar_t* const names[] = { L"WMode", L"AllowScriptAccess", L"Movie", L"FlashVars", L"Play",
            L"DisableLocalSecurity" };
        if (pResult)
            ::VariantInit(pResult);
        // wFlags is ignored, so property puts and method calls are recorded alike.
        if (dispid < 1 || dispid > 6)
            return DISP_E_MEMBERNOTFOUND;
        std::wstring strCall = names[dispid - 1];
        strCall += L"=";
        // Only rgvarg[0] is read, and only when it is a non-null BSTR; any other argument records
        // an empty value, as in "Play=;".
        if (pParams && pParams->cArgs > 0 && pParams->rgvarg[0].vt == VT_BSTR && pParams->rgvarg[0].bstrVal)
            strCall += pParams->rgvarg[0].bstrVal;
        strCall += L";";
        // Appends entries such as "Movie=a.swf;". With _TRUNCATE, a full buffer cuts the entry
        // short instead of failing.
        wcsncat_s(g_stats.szPlayerCalls, sizeof(g_stats.szPlayerCalls) / sizeof(WCHAR), strCall.c_str(), _TRUNCATE);
        return S_OK;
    }

    // What the windowed control's window and the tests ask of the control.
    void OnFocusChange(BOOL bFocus)
    {
        // AxWindowProc calls this on WM_SETFOCUS and WM_KILLFOCUS. The site hears of the change
        // through IOleControlSite::OnFocus if it has one, and the focus the windowless site then
        // reports is recorded.
        IOleControlSite* pControlSite = nullptr;
        if (m_pClientSite && SUCCEEDED(m_pClientSite->QueryInterface(IID_IOleControlSite,
                                 reinterpret_cast<void**>(&pControlSite)))) {
            pControlSite->OnFocus(bFocus);
            pControlSite->Release();
        }
        g_stats.hrSiteFocus = AskSiteFocus();
    }
    HRESULT AskSiteFocus()
    {
        IOleInPlaceSiteWindowless* pWindowless = nullptr;
        // Unlike SetSiteFocus and Invalidate, this asks the client site, so it works outside
        // in-place activation. A site without the windowless interface gives E_NOINTERFACE.
        if (!m_pClientSite || FAILED(m_pClientSite->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                  reinterpret_cast<void**>(&pWindowless))))
            return E_NOINTERFACE;
        const HRESULT hr = pWindowless->GetFocus();
        pWindowless->Release();
        return hr;
    }
    HRESULT SetSiteFocus(BOOL bFocus)
    {
        IOleInPlaceSiteWindowless* pWindowless = nullptr;
        // This works only while the control is in-place active, because it goes through the
        // in-place site. The focus is then read back and recorded.
        if (!m_pInPlaceSite || FAILED(m_pInPlaceSite->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                  reinterpret_cast<void**>(&pWindowless))))
            return E_NOINTERFACE;
        HRESULT hr = pWindowless->SetFocus(bFocus);
        pWindowless->Release();
        g_stats.hrSiteFocus = AskSiteFocus();
        return hr;
    }
    HRESULT Invalidate()
    {
        IOleInPlaceSiteWindowless* pWindowless = nullptr;
        if (!m_pInPlaceSite || FAILED(m_pInPlaceSite->QueryInterface(IID_IOleInPlaceSiteWindowless,
                                  reinterpret_cast<void**>(&pWindowless))))
            return E_NOINTERFACE;
        // A null rectangle invalidates the whole control area, and FALSE asks for no erase.
        const HRESULT hr = pWindowless->InvalidateRect(nullptr, FALSE);
        pWindowless->Release();
        return hr;
    }
    // AxTestGetStats sums this count over all live controls.
    ULONG RefCount() const { return m_nRef; }
    HRESULT Fire(DISPID dispid, DISPPARAMS* pParams, VARIANT* pResult) { return m_connection.Fire(dispid, pParams, pResult); }

private:
    HRESULT Activate(IOleClientSite* pSite, LPCRECT lprcPosRect);
    HRESULT ActivateWindowless(IOleInPlaceSiteWindowless* pSite);

    // The creator's reference.
    ULONG m_nRef { 1 };
    bool m_bWindowlessClass { false };
    IOleClientSite* m_pClientSite { nullptr };
    // Non-null exactly while in-place active. Activate reads it as "already active" and
    // InPlaceDeactivate as "nothing to do".
    IOleInPlaceSite* m_pInPlaceSite { nullptr };
    // Set only for the windowed class, and only while in-place active.
    HWND m_hWnd { nullptr };
    SIZEL m_sizeExtent { 0, 0 };
    AxConnection m_connection { this };
};

STDMETHODIMP AxConnection::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

// The connection point forwards its counts to the control, so a host holding the connection point
// keeps the control alive.
STDMETHODIMP_(ULONG) AxConnection::AddRef()
{
    return static_cast<IOleObject*>(m_pControl)->AddRef();
}

STDMETHODIMP_(ULONG) AxConnection::Release()
{
    return static_cast<IOleObject*>(m_pControl)->Release();
}

STDMETHODIMP AxConnection::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    // Returns the owning control as the container, with a reference taken by its QueryInterface.
    return static_cast<IOleObject*>(m_pControl)->QueryInterface(IID_IConnectionPointContainer,
        reinterpret_cast<void**>(ppCPC));
}

LRESULT CALLBACK AxWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The control pointer lives in GWLP_USERDATA from WM_NCCREATE on. Messages before that see
    // null, which is why the focus case checks it.
    AxTestControl* pControl = reinterpret_cast<AxTestControl*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    switch (uMsg) {
    case WM_NCCREATE:
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        HBRUSH hBrush = ::CreateSolidBrush(kAxWindowedColour);
        ::FillRect(hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        ::SetFocus(hWnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The handled messages return 0 and do not reach DefWindowProcW.
        if (pControl)
            pControl->OnFocusChange(uMsg == WM_SETFOCUS);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HRESULT AxTestControl::ActivateWindowless(IOleInPlaceSiteWindowless* pSite)
{
    BOOL bNoRedraw = FALSE;
    // If this fails, the function returns before setting bWindowless, and Activate falls back to
    // ordinary activation. bNoRedraw is ignored.
    HRESULT hr = pSite->OnInPlaceActivateEx(&bNoRedraw, ACTIVATE_WINDOWLESS);
    if (FAILED(hr))
        return hr;
    g_stats.bWindowless = TRUE;
    HDC hDC = nullptr;
    // The window behind the site's DC is recorded, and the DC is handed back at once.
    if (SUCCEEDED(pSite->GetDC(nullptr, 0, &hDC)) && hDC) {
        g_stats.hWndOfSiteDC = ::WindowFromDC(hDC);
        pSite->ReleaseDC(hDC);
    }
    return S_OK;
}

HRESULT AxTestControl::Activate(IOleClientSite* pClientSite, LPCRECT lprcPosRect)
{
    // An active control returns S_OK without asking the site again, so a repeated DoVerb only
    // repeats the UI activation and the callback.
    if (m_pInPlaceSite)
        return S_OK;
    if (!pClientSite)
        return E_UNEXPECTED;
    IOleInPlaceSite* pSite = nullptr;
    if (FAILED(pClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pSite))))
        return E_NOINTERFACE;
    // The reference from QueryInterface is counted here, and each failure path below gives it back
    // through ReleaseSiteRef.
    ++g_stats.nSiteRefs;
    m_pInPlaceSite = pSite;
    // Anything other than S_OK, including S_FALSE, refuses activation.
    if (pSite->CanInPlaceActivate() != S_OK) {
        ReleaseSiteRef(m_pInPlaceSite);
        return E_FAIL;
    }

    HRESULT hr = E_FAIL;
    IOleInPlaceSiteWindowless* pWindowless = nullptr;
    // Windowless activation is tried only by the windowless class, and only when the site offers
    // the interface and agrees; otherwise hr stays E_FAIL.
    if (m_bWindowlessClass &&
        SUCCEEDED(pSite->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&pWindowless)))) {
        if (pWindowless->CanWindowlessActivate() == S_OK)
            hr = ActivateWindowless(pWindowless);
        pWindowless->Release();
    }
    // This path is taken whenever windowless activation did not succeed. bWindowless is reset to
    // FALSE because it is process-wide and may still be TRUE from an earlier control.
    if (!g_stats.bWindowless || FAILED(hr)) {
        g_stats.bWindowless = FALSE;
        hr = pSite->OnInPlaceActivate();
    }
    if (FAILED(hr)) {
        ReleaseSiteRef(m_pInPlaceSite);
        return hr;
    }

    HWND hWndParent = nullptr;
    // The site's window becomes the parent of the windowed control and is recorded for the tests.
    pSite->GetWindow(&hWndParent);
    g_stats.hWndFromSite = hWndParent;
    IOleInPlaceFrame* pFrame = nullptr;
    IOleInPlaceUIWindow* pDoc = nullptr;
    // Starts from the DoVerb rectangle, or an empty one. A successful GetWindowContext overwrites
    // it with the site's rectangle, which then wins.
    RECT rcPos = lprcPosRect ? *lprcPosRect : RECT {};
    RECT rcClip = rcPos;
    OLEINPLACEFRAMEINFO info {};
    info.cb = sizeof(info);
    if (SUCCEEDED(pSite->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info))) {
        g_stats.hAccel = info.haccel;
        g_stats.rcPos = rcPos;
    }
    // The frame and the document window are not kept; only the accelerator table and the position
    // are recorded.
    if (pFrame)
        pFrame->Release();
    if (pDoc)
        pDoc->Release();

    if (!m_bWindowlessClass) {
        // Passing this as the creation parameter lets AxWindowProc find the control. A
        // windowless-class control that fell back to ordinary activation creates no window.
        m_hWnd = ::CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, rcPos.left, rcPos.top,
            rcPos.right - rcPos.left, rcPos.bottom - rcPos.top, hWndParent, nullptr, g_hModule, this);
        g_stats.hWndControl = m_hWnd;
        if (!m_hWnd) {
            // Undoes the in-place activation, telling the site and releasing it, before reporting
            // the failure.
            InPlaceDeactivate();
            return E_FAIL;
        }
    }
    g_stats.bInPlaceActive = TRUE;
    return S_OK;
}

// Serves as a static object that Release never deletes. Its references are counted only in
// nFactoryRefs, so a test can see leaked factory references.
class AxClassFactory : public IClassFactory
{
public:
    explicit AxClassFactory(bool bWindowless) : m_bWindowless(bWindowless) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++g_stats.nFactoryRefs); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--g_stats.nFactoryRefs); }
    STDMETHOD(CreateInstance)(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        // The new control starts at 1, and QueryInterface takes a second reference. Release then
        // drops it back to one, or deletes the control when riid is unsupported, so a failed
        // request leaves no live control.
        AxTestControl* pControl = new AxTestControl(m_bWindowless);
        const HRESULT hr = static_cast<IOleObject*>(pControl)->QueryInterface(riid, ppv);
        static_cast<IOleObject*>(pControl)->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL fLock) override
    {
        if (fLock)
            ++g_nServerLocks;
        else
            --g_nServerLocks;
        return S_OK;
    }

private:
    bool m_bWindowless;
};

// One factory per CLSID, differing only in the class of control they create.
AxClassFactory g_windowlessFactory { true };
AxClassFactory g_windowedFactory { false };

} // namespace

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_hModule = hInstance;
        WNDCLASSW wc {};
        wc.lpfnWndProc = AxWindowProc;
        wc.hInstance = hInstance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        ::RegisterClassW(&wc);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Each CLSID goes to its own factory, and the reference handed out is counted in nFactoryRefs.
    if (rclsid == CLSID_KestravaAxWindowless)
        return g_windowlessFactory.QueryInterface(riid, ppv);
    if (rclsid == CLSID_KestravaAxWindowed)
        return g_windowedFactory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow()
{
    // For example, one live control, or one LockServer(TRUE) without its matching
    // LockServer(FALSE), keeps the DLL loaded.
    return (g_stats.nLiveControls == 0 && g_nServerLocks == 0) ? S_OK : S_FALSE;
}

extern "C" void AxTestGetStats(AxTestStats* pStats)
{
    if (!pStats)
        return;
    *pStats = g_stats;
    // nHeldRefs is computed fresh rather than stored: it is the sum of every live control's count,
    // so it shows references the host still holds.
    pStats->nHeldRefs = 0;
    for (AxTestControl* pControl : g_controls)
        pStats->nHeldRefs += static_cast<LONG>(pControl->RefCount());
}

extern "C" void AxTestReset()
{
    const LONG nLive = g_stats.nLiveControls;
    const LONG nFactory = g_stats.nFactoryRefs;
    const LONG nSite = g_stats.nSiteRefs;
    const LONG nAdvised = g_stats.nAdvised;
    // Everything else is zeroed, including the player-call log, the draw counts and the activation
    // flags.
    g_stats = AxTestStats {};
    // The counts of references carry over: a test that starts with some left sees them.
    g_stats.nLiveControls = nLive;
    g_stats.nFactoryRefs = nFactory;
    g_stats.nSiteRefs = nSite;
    g_stats.nAdvised = nAdvised;
}

extern "C" HRESULT AxTestFireEvent(DISPID dispid, DISPPARAMS* pParams, VARIANT* pResult)
{
    // Acts on the newest live control. With none alive, it returns E_UNEXPECTED.
    return g_controls.empty() ? E_UNEXPECTED : g_controls.back()->Fire(dispid, pParams, pResult);
}

extern "C" HRESULT AxTestSetSiteFocus(BOOL bFocus)
{
    return g_controls.empty() ? E_UNEXPECTED : g_controls.back()->SetSiteFocus(bFocus);
}

extern "C" HRESULT AxTestInvalidate()
{
    return g_controls.empty() ? E_UNEXPECTED : g_controls.back()->Invalidate();
}

extern "C" void AxTestOnVerb(AxTestVerbCallback pfnCallback, void* pContext)
{
    // A null callback turns it off, and the context is passed back unchanged on each call.
    g_pfnOnVerb = pfnCallback;
    g_pOnVerbContext = pContext;
}
